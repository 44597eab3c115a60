/*
 * Checks a texture cache that loads image files either at once or through a loader thread.
 * Synchronous tests look at which key a texture is stored under, who holds a reference and what
 * failure leaves behind. Asynchronous tests follow a fixed order: request, step one frame to start
 * the delivery timer, wait until the loader has decoded the images, then step another frame in
 * which the callbacks run. The images are small files written to a temporary folder that is on the
 * search path during a test.
 */
#include "renderer/TextureCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RendererFixture.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "support/GeometryMatchers.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

USING_NS_CC;

namespace {

// Lets the test see the loader's progress, so that it can wait for decoding to finish before it steps a
// frame instead of stepping frames against the clock.
class ProbeCache : public TextureCache {
public:
    // The loader thread fills this queue, so its size is read under the queue's mutex. Delivery
    // takes entries out again, so the number falls once a frame has handed them over.
    size_t decoded() {
        std::lock_guard<std::mutex> lock(_responseMutex);
        return _responseQueue.size();
    }
    // There is no timeout: the count must not exceed the requests that reach the loader, and the
    // wait must come before the frame that delivers them, or it never ends.
    void waitUntilDecoded(size_t count) {
        while (decoded() < count) std::this_thread::yield();
    }
    bool loaderStarted() const { return _loadingThread != nullptr; }
    // Tells whether the timer that hands over finished images is running. A derived class may take
    // the address of a protected member only through its own name, hence ProbeCache in the
    // selector.
    bool delivering() {
        return Director::getInstance()->getScheduler()->isScheduled(
            CC_SCHEDULE_SELECTOR(ProbeCache::addImageAsyncCallBack), this);
    }
};

}  // namespace

class TextureCacheTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        _scope = std::make_unique<cctest::SearchPathScope>(_folder.path());
        _cache = new ProbeCache();
        _mainThread = std::this_thread::get_id();
    }

    void TearDown() override {
        // The scheduler outlives the cache, and a test may stop with the delivery timer still
        // running, so the timer is removed before the cache is released.
        Director::getInstance()->getScheduler()->unscheduleAllForTarget(_cache);
        _cache->release();
        // The lookup dictionary belongs to the shared FileUtils; an alias left in it would reach
        // later tests.
        FileUtils::getInstance()->setFilenameLookupDictionary(ValueMap());
        _scope.reset();
        RendererFixture::TearDown();
    }

    // Returns the full path of the written file, the form under which the cache stores the
    // texture.
    std::string writePng(const std::string& name, int width = 4, int height = 2) {
        return _folder.write(name, cctest::encodePngBytes(cctest::solidImage(width, height, 200, 100, 50)));
    }

    // Steps the scheduler by a sixtieth of a second without drawing; this is the only thing that
    // makes delivery advance.
    static void frame() { Director::getInstance()->getScheduler()->update(1.0f / 60); }

    // Records the order of callbacks and whether each ran on the main thread.
    std::function<void(Texture2D*)> record(const std::string& name) {
        // The name is captured by value because the callback may run frames later. Both lists grow
        // together, so _textures[i] belongs to _delivered[i].
        return [this, name](Texture2D* texture) {
            _delivered.push_back(name + (texture ? "" : " (null)"));
            _textures.push_back(texture);
            EXPECT_EQ(std::this_thread::get_id(), _mainThread);
        };
    }

    cctest::TempFolder _folder;
    std::unique_ptr<cctest::SearchPathScope> _scope;
    ProbeCache* _cache = nullptr;
    std::thread::id _mainThread;
    std::vector<std::string> _delivered;
    // Borrowed pointers: the test takes no reference, so they are good only while the cache keeps
    // the textures.
    std::vector<Texture2D*> _textures;
};

TEST_F(TextureCacheTest, OneTexturePerFullPath) {
    const std::string fullPath = writePng("tc_shared.png");
    ValueMap lookup;
    lookup["tc_alias.png"] = Value("tc_shared.png");
    FileUtils::getInstance()->setFilenameLookupDictionary(lookup);

    Texture2D* texture = _cache->addImage("tc_shared.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(_cache->addImage("tc_alias.png"), texture);
    EXPECT_EQ(_cache->addImage(fullPath), texture);
    // Three requests through three names still leave one reference, the cache's own; a lookup adds
    // none.
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->getPath(), fullPath);
    EXPECT_EQ(_cache->getTextureForKey("tc_shared.png"), texture);
    EXPECT_EQ(_cache->getTextureFilePath(texture), fullPath);
    EXPECT_EQ(_cache->getDescription(), "<TextureCache | Number of textures = 1>");

    // Keeps the texture alive past its removal from the cache, so that its count can be read: 2
    // before, 1 after.
    texture->retain();
    _cache->removeTextureForKey("tc_alias.png");
    EXPECT_EQ(_cache->getTextureForKey(fullPath), nullptr);
    EXPECT_EQ(texture->getReferenceCount(), 1u);  // still held by the test
    texture->release();
}

TEST_F(TextureCacheTest, MissingOrUndecodableFilesGiveNull) {
    // This file exists but cannot be decoded, a different failure from a name that is not found or
    // an empty one. The empty summary below shows that none of them leaves an entry.
    _folder.write("tc_garbage.png", "not an image");
    EXPECT_EQ(_cache->addImage("tc_missing.png"), nullptr);
    EXPECT_EQ(_cache->addImage("tc_garbage.png"), nullptr);
    EXPECT_EQ(_cache->addImage(""), nullptr);
    EXPECT_EQ(_cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
}

TEST_F(TextureCacheTest, ImagesAreCachedUnderTheirKeyUnlessTheUploadFails) {
    Image image;
    const unsigned char pixels[16] = {};
    ASSERT_TRUE(image.initWithRawData(pixels, 16, 2, 2, 8));
    Texture2D* texture = _cache->addImage(&image, "/tc_key");
    ASSERT_NE(texture, nullptr);
    // The key is looked up before the image is needed, so a null image is fine when the key is
    // already cached.
    EXPECT_EQ(_cache->addImage(nullptr, "/tc_key"), texture);
    EXPECT_EQ(_cache->getTextureForKey("/tc_key"), texture);

    // PVRTC data cannot be uploaded here: the failed texture must not be cached.
    ASSERT_FALSE(Configuration::getInstance()->supportsPVRTC());
    // Deriving from Image gives access to its protected fields, so the data can be faked without a
    // real file. At 4 bits per pixel, 8 x 8 pixels take 32 bytes.
    class PvrImage : public Image {
    public:
        PvrImage() {
            _renderFormat = Texture2D::PixelFormat::PVRTC4A;
            _width = _height = 8;
            _dataLen = 32;
            _data = static_cast<unsigned char*>(calloc(32, 1));
        }
    } pvr;
    EXPECT_EQ(_cache->addImage(&pvr, "/tc_pvr"), nullptr);
    EXPECT_EQ(_cache->getTextureForKey("/tc_pvr"), nullptr);
}

TEST_F(TextureCacheTest, DebugInfoListsEveryTexture) {
    writePng("tc_info.png", 64, 32);
    Texture2D* texture = _cache->addImage("tc_info.png");
    ASSERT_NE(texture, nullptr);
    const std::string info = _cache->getCachedTextureInfo();
    char line[512];
    // 64 x 32 pixels of 4 bytes are 8,192 bytes, or 8 KB; 8 / 1024 is 0.0078, printed as 0.01 MB.
    snprintf(line, sizeof(line), "\"%s\" rc=1 id=%u 64 x 32 @ 32 bpp => 8 KB\n",
             _cache->getTextureFilePath(texture).c_str(), texture->getName());
    EXPECT_EQ(info, std::string(line) + "TextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n");
}

TEST_F(TextureCacheTest, AsynchronousLoadsArriveInRequestOrderOnTheMainThread) {
    writePng("tc_a.png");
    writePng("tc_b.png", 8, 8);
    writePng("tc_c.png", 2, 2);
    _cache->addImageAsync("tc_a.png", record("a"));
    _cache->addImageAsync("tc_b.png", record("b"));
    _cache->addImageAsync("tc_c.png", record("c"));
    EXPECT_TRUE(_cache->delivering());
    frame();  // the delivery timer starts counting with its first step
    EXPECT_TRUE(_delivered.empty());

    // With the three images decoded first, a single frame delivers them together, and the order no
    // longer depends on the loader's speed.
    _cache->waitUntilDecoded(3);
    frame();
    EXPECT_EQ(_delivered, (std::vector<std::string>{"a", "b", "c"}));
    // The timer stops itself once no request is outstanding.
    EXPECT_FALSE(_cache->delivering());
    EXPECT_EQ(_textures[1], _cache->getTextureForKey("tc_b.png"));
    // Only b is 8 pixels wide, so a mix-up between requests and textures would show here.
    EXPECT_EQ(_textures[1]->getPixelsWide(), 8);
}

TEST_F(TextureCacheTest, CachedAndMissingFilesAnswerAtOnce) {
    writePng("tc_ready.png");
    Texture2D* texture = _cache->addImage("tc_ready.png");
    _cache->addImageAsync("tc_ready.png", record("ready"));
    _cache->addImageAsync("tc_nowhere.png", record("nowhere"));
    // No frame has been stepped: both callbacks ran inside addImageAsync itself, and neither
    // request started the loader thread or the timer.
    EXPECT_EQ(_delivered, (std::vector<std::string>{"ready", "nowhere (null)"}));
    EXPECT_EQ(_textures[0], texture);
    EXPECT_FALSE(_cache->loaderStarted());
    EXPECT_FALSE(_cache->delivering());
}

TEST_F(TextureCacheTest, UnboundRequestStillFillsTheCache) {
    writePng("tc_unbound.png");
    writePng("tc_bound.png");
    _cache->addImageAsync("tc_unbound.png", record("unbound"));
    _cache->addImageAsync("tc_bound.png", record("bound"));
    // Unbinding drops the callback but not the load, so the wait below still counts two images.
    _cache->unbindImageAsync("tc_unbound.png");
    frame();
    _cache->waitUntilDecoded(2);
    frame();
    EXPECT_EQ(_delivered, (std::vector<std::string>{"bound"}));
    EXPECT_NE(_cache->getTextureForKey("tc_unbound.png"), nullptr);
}

TEST_F(TextureCacheTest, SynchronousLoadBeforeDeliveryWins) {
    writePng("tc_race.png");
    _cache->addImageAsync("tc_race.png", record("race"));
    // Loads the file while the asynchronous request is outstanding. Delivery must then hand over
    // this texture instead of making a second one from its own decoded copy.
    Texture2D* texture = _cache->addImage("tc_race.png");
    frame();
    _cache->waitUntilDecoded(1);
    frame();
    ASSERT_EQ(_textures.size(), 1u);
    EXPECT_EQ(_textures[0], texture);
}

TEST_F(TextureCacheTest, UndecodableAsynchronousFileGivesNull) {
    _folder.write("tc_broken.png", "garbage");
    _cache->addImageAsync("tc_broken.png", record("broken"));
    frame();
    // Unlike a missing file, this one exists, so the request goes to the loader. The failure
    // passes through the queue like a success and arrives as null in the next frame.
    _cache->waitUntilDecoded(1);
    frame();
    EXPECT_EQ(_delivered, (std::vector<std::string>{"broken (null)"}));
    EXPECT_EQ(_cache->getTextureForKey("tc_broken.png"), nullptr);
}

TEST_F(TextureCacheTest, NinePatchFilesGetTheirOwnInsets) {
    // A 10 x 6 image whose top border is opaque from 3 to 6 and left border from 1 to 3.
    cctest::RgbaImage image = cctest::solidImage(10, 6, 255, 255, 255, 0);
    // Byte 3 of a pixel is its alpha. The top row starts at pixel 0, and the left column in row y
    // is pixel y * 10.
    for (int x = 3; x <= 6; ++x) image.pixels[x * 4 + 3] = 255;
    for (int y = 1; y <= 3; ++y) image.pixels[(y * 10) * 4 + 3] = 255;
    _folder.write("tc_button.9.png", cctest::encodePngBytes(image));
    writePng("tc_plain.png");

    Texture2D* texture = _cache->addImage("tc_button.9.png");
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(texture->isContain9PatchInfo());
    // Both ends count: x from 3 to 6 gives width 4, y from 1 to 3 gives height 3. The null frame
    // asks for the insets of the texture itself.
    EXPECT_EQ(texture->getSpriteFrameCapInset(nullptr), Rect(3, 1, 4, 3));
    EXPECT_FALSE(_cache->addImage("tc_plain.png")->isContain9PatchInfo());
}
