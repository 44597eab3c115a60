/*
 * Exercises a render texture against a live GL context: how big it may be, deferred clears,
 * drawing into it, reading pixels back, showing it on screen and saving it to disk. Clears,
 * drawing and saves are queued, so a test issues them, calls renderQueued() and then looks at
 * newImage(), readFrame() or the file that was written. The fixture redirects the writable path to
 * a temporary folder for the length of each test, and saves report through a callback into a
 * SaveReport on the test's stack.
 */
#include "2d/RenderTexture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "DrawingFixture.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

// A callback that never ran and one that reported failure both leave succeeded false; calls tells
// them apart.
struct SaveReport {
    int calls = 0;
    std::string path;
    bool succeeded = false;
};

class RenderTextureTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        // FileUtils is a singleton shared with other tests, so the old path is kept for TearDown
        // to put back.
        _oldWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(_folder.path());
    }
    // Group commands hand their render queue back to the director's renderer, so the nodes go
    // before the director does.
    void TearDown() override {
        FileUtils::getInstance()->setWritablePath(_oldWritable);
        PoolManager::getInstance()->getCurrentPool()->clear();
        DrawingFixture::TearDown();
    }

    // Runs the render commands queued outside a visit (clears, saves).
    void renderQueued() { renderer()->render(); }

    // The callback holds the raw pointer, so the report must still exist when the renderer runs
    // the save. Tests keep it on the stack and call renderQueued() before returning.
    RenderTexture::SaveCallback recordInto(SaveReport* report) {
        return [report](RenderTexture*, const std::string& path, bool succeeded) {
            ++report->calls;
            report->path = path;
            report->succeeded = succeeded;
        };
    }

    // Rows count from the first one stored, whichever way up the image is. Pixels are packed
    // without padding: in a 40 wide RGBA image, pixel (9, 15) starts at byte (15 * 40 + 9) * 4 =
    // 2436. The result has three or four entries, so comparing it with a colour of the other
    // length fails. Nothing checks the range of x and row.
    static std::vector<int> pixel(Image* image, int x, int row) {
        const int channels = image->hasAlpha() ? 4 : 3;
        const unsigned char* p = image->getData() + (static_cast<size_t>(row) * image->getWidth() + x) * channels;
        std::vector<int> out(p, p + channels);
        return out;
    }

    // A folder counts as well as a file, and a path that runs through a regular file gives false.
    static bool fileExists(const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0;
    }

    // Tests append file names straight to path(), so it has to end with a separator.
    cctest::TempFolder _folder;
    std::string _oldWritable;
};

TEST_F(RenderTextureTest, CreateMakesAFlippedSpriteOverATextureOfThatSize) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    Sprite* sprite = rt->getSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), rt);
    EXPECT_TRUE(sprite->isFlippedY());
    EXPECT_EQ(sprite->getContentSize(), Size(64, 32));
    // Colours in the texture are already multiplied by alpha, so the sprite must not multiply them
    // again when blending, and its opacity has to scale RGB too.
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 64);
    EXPECT_EQ(sprite->getTexture()->getPixelsHigh(), 32);
    EXPECT_FALSE(rt->isAutoDraw());
}

TEST_F(RenderTextureTest, SizesArePointsAndTheTextureIsInPixels) {
    // At scale 2, 100 by 50 points become 200 by 100 pixels. The factor is the director's state,
    // hence the reset at the end.
    director()->setContentScaleFactor(2);
    RenderTexture* rt = RenderTexture::create(100, 50);
    ASSERT_NE(rt, nullptr);
    Texture2D* texture = rt->getSprite()->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 200);
    EXPECT_EQ(texture->getPixelsHigh(), 100);
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(100, 50));
    // The caller owns the returned image and must release it, unlike the nodes, which are
    // autoreleased.
    Image* image = rt->newImage();
    EXPECT_EQ(image->getWidth(), 200);
    EXPECT_EQ(image->getHeight(), 100);
    image->release();
    director()->setContentScaleFactor(1);
}

// Covers zero, a negative, one past the driver's own limit, and 2^30 each way, whose 2^60 pixels
// would overflow 32-bit arithmetic.
TEST_F(RenderTextureTest, SizesGLCannotHoldAreRefusedBeforeAnyAllocation) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(RenderTexture::create(10, -1), nullptr);
    EXPECT_EQ(RenderTexture::create(maxSize + 1, 4), nullptr);
    EXPECT_EQ(RenderTexture::create(1 << 30, 1 << 30), nullptr);
}

TEST_F(RenderTextureTest, ClearFillsTheTextureAndLeavesTheGLClearColourAlone) {
    // An unusual colour, so that a clear which left its own red in the GL state would show up in
    // the check at the end.
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    RenderTexture* rt = RenderTexture::create(8, 4);
    rt->clear(1, 0, 0, 1);
    // Deferred: nothing happens until the renderer runs.
    Image* before = rt->newImage();
    EXPECT_EQ(pixel(before, 3, 2), (std::vector<int>{0, 0, 0, 0}));
    before->release();
    renderQueued();

    Image* image = rt->newImage();
    // These stop the test on a wrong size, because the loops below index pixels on the strength of
    // it.
    ASSERT_EQ(image->getWidth(), 8);
    ASSERT_EQ(image->getHeight(), 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(image, x, y), (std::vector<int>{255, 0, 0, 255}));
    }
    image->release();
    GLfloat clearColor[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    EXPECT_FLOAT_EQ(clearColor[0], 0.25f);
    EXPECT_FLOAT_EQ(clearColor[2], 0.75f);
    glClearColor(0, 0, 0, 0);
}

// A green square drawn at the bottom left of the texture: read flipped, it is in the last rows.
TEST_F(RenderTextureTest, DrawingBetweenBeginAndEndLandsInTheTextureAndNewImageFlipsTheRows) {
    RenderTexture* rt = RenderTexture::create(40, 20);
    LayerColor* square = LayerColor::create(Color4B(0, 255, 0, 255), 10, 5);
    rt->beginWithClear(0, 0, 1, 1);
    // The square belongs to no scene, so it is visited by hand, with an identity parent transform
    // and the dirty flag to make it compute its own.
    square->visit(renderer(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    rt->end();
    renderQueued();

    const std::vector<int> green{0, 255, 0, 255};
    const std::vector<int> blue{0, 0, 255, 255};
    // The square covers x 0..9 and the lowest five rows. With the top row first, those are rows
    // 15..19 of 20, so (9, 15) is its far corner while column 10 and row 14 are just outside.
    Image* topFirst = rt->newImage(true);
    EXPECT_EQ(pixel(topFirst, 0, 19), green);
    EXPECT_EQ(pixel(topFirst, 9, 15), green);
    EXPECT_EQ(pixel(topFirst, 10, 19), blue);
    EXPECT_EQ(pixel(topFirst, 0, 14), blue);
    EXPECT_EQ(pixel(topFirst, 0, 0), blue);
    topFirst->release();

    // Unflipped, row 0 is the bottom one: green runs through row 4 and blue starts at row 5.
    Image* bottomFirst = rt->newImage(false);
    EXPECT_EQ(pixel(bottomFirst, 0, 0), green);
    EXPECT_EQ(pixel(bottomFirst, 9, 4), green);
    EXPECT_EQ(pixel(bottomFirst, 0, 5), blue);
    EXPECT_EQ(pixel(bottomFirst, 0, 19), blue);
    bottomFirst->release();

    // The screen was not touched.
    const cctest::RgbaImage frame = readFrame();
    // The frame's last row is the bottom of the screen, where the square would have shown had it
    // missed the texture.
    EXPECT_EQ(frame.at(0, frame.height - 1)[1], 0);
}

TEST_F(RenderTextureTest, TheSpriteShowsTheTextureTheRightWayUp) {
    RenderTexture* rt = RenderTexture::create(40, 20);
    rt->setPosition(100, 100);  // centred: covers x 80..119, y 90..109
    LayerColor* square = LayerColor::create(Color4B(0, 255, 0, 255), 10, 5);
    rt->beginWithClear(0, 0, 1, 1);
    square->visit(renderer(), Mat4::IDENTITY, Node::FLAGS_TRANSFORM_DIRTY);
    rt->end();
    // Fills the texture before the frame whose sprite samples it.
    renderQueued();
    drawFrame(rt);

    const cctest::RgbaImage frame = readFrame();
    // Takes y upwards from the bottom, like node positions, and converts it to the frame's
    // top-first rows.
    auto at = [&](int x, int y) {
        const uint8_t* p = frame.at(x, frame.height - 1 - y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // On screen the square covers x 80..89, y 90..94. An upside-down sprite would swap this colour
    // with the next one, a mirrored one would turn (118, 91) green, and (79, 91) lies just left of
    // the sprite.
    EXPECT_EQ(at(81, 91), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(at(81, 107), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(118, 91), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(79, 91), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(RenderTextureTest, WithoutAutoDrawOtherChildrenAreNotDrawnAnywhere) {
    RenderTexture* rt = RenderTexture::create(40, 20);
    // Left at the origin, this child would cover (5, 5) both in the texture and on the screen if
    // it were drawn.
    rt->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 40, 20));
    drawFrame(rt);
    Image* image = rt->newImage();
    EXPECT_EQ(pixel(image, 5, 5), (std::vector<int>{0, 0, 0, 0}));
    image->release();
    const cctest::RgbaImage frame = readFrame();
    EXPECT_EQ(frame.at(5, frame.height - 6)[1], 0);

    // Now the same child goes into the texture as part of drawing the frame, with no begin or end
    // call from the test.
    rt->setAutoDraw(true);
    rt->setClearFlags(GL_COLOR_BUFFER_BIT);
    drawFrame(rt);
    image = rt->newImage();
    EXPECT_EQ(pixel(image, 5, 5), (std::vector<int>{0, 255, 0, 255}));
    image->release();
}

// --- Saving ---

struct SaveCase {
    // Becomes the last part of the test's name, so it must be unique and made of characters
    // GoogleTest accepts there.
    const char* name;
    const char* fileName;
    bool isRGBA;
    bool accepted;
    // What the file ends up with, as opposed to isRGBA, which is what the caller asks for; the JPG
    // rows ask for alpha and lose it.
    bool keepsAlpha;
    // Not compared for refused rows, since the test returns before loading a file.
    Image::Format fileType;
};

class RenderTextureSaveTest : public RenderTextureTest, public ::testing::WithParamInterface<SaveCase> {};

// The texture holds premultiplied half-transparent blue, (0, 0, 128, 128).
TEST_P(RenderTextureSaveTest, TheExtensionPicksTheFileTypeAndOthersAreRefused) {
    const SaveCase& c = GetParam();
    RenderTexture* rt = RenderTexture::create(6, 4);
    rt->clear(0, 0, 128 / 255.0f, 128 / 255.0f);
    SaveReport report;
    // The return value says only that the request was accepted. Whether the file was written is
    // known once the renderer has run, through the callback.
    EXPECT_EQ(rt->saveToFile(c.fileName, c.isRGBA, recordInto(&report)), c.accepted);
    EXPECT_EQ(report.calls, 0);
    renderQueued();

    const std::string path = _folder.path() + c.fileName;
    // A refused save queues nothing, so even after rendering there is neither a callback nor a
    // file.
    if (!c.accepted) {
        EXPECT_EQ(report.calls, 0);
        EXPECT_FALSE(fileExists(path));
        return;
    }
    ASSERT_EQ(report.calls, 1);
    EXPECT_EQ(report.path, path);
    EXPECT_TRUE(report.succeeded);

    Image* saved = new Image();
    ASSERT_TRUE(saved->initWithImageFile(path));
    EXPECT_EQ(saved->getWidth(), 6);
    EXPECT_EQ(saved->getHeight(), 4);
    EXPECT_EQ(saved->getFileType(), c.fileType);
    EXPECT_EQ(saved->hasAlpha(), c.keepsAlpha);
    const std::vector<int> p = pixel(saved, 2, 1);
    if (c.keepsAlpha) {
        EXPECT_NEAR(p[3], 128, 1);
    }
    // The tolerance is wider than for alpha because JPG compression is lossy.
    EXPECT_NEAR(p[2], 128, 3);  // premultiplied again on load, or the stored colour without alpha
    saved->release();
}

// The text after the last dot of the file name decides, in either letter case. In "g.png.txt" that
// is txt, and in "h.png/name" the dot belongs to the folder, leaving the file without an
// extension.
const SaveCase kSaveCases[] = {
    {"PngKeepsAlpha", "a.png", true, true, true, Image::Format::PNG},
    {"CapitalPngKeepsAlpha", "b.PNG", true, true, true, Image::Format::PNG},
    {"PngWithoutAlphaWhenNotAsked", "c.png", false, true, false, Image::Format::PNG},
    {"JpgDropsAlphaEvenWhenAsked", "d.jpg", true, true, false, Image::Format::JPG},
    {"CapitalJpg", "e.JPG", true, true, false, Image::Format::JPG},
    {"NoExtensionRefused", "plain", true, false, false, Image::Format::UNKNOWN},
    {"OtherExtensionRefused", "f.bmp", true, false, false, Image::Format::UNKNOWN},
    {"PngOnlyInTheMiddleRefused", "g.png.txt", true, false, false, Image::Format::UNKNOWN},
    {"DotInAFolderNameRefused", "h.png/name", true, false, false, Image::Format::UNKNOWN},
};

INSTANTIATE_TEST_SUITE_P(Names, RenderTextureSaveTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return info.param.name; });

TEST_F(RenderTextureTest, ASaveIntoAFolderThatCannotBeWrittenReportsFailure) {
    // A regular file where the folder should be: not writable even for the superuser.
    const std::string blocker = _folder.write("blocker", "x");
    FileUtils::getInstance()->setWritablePath(blocker + "/");
    RenderTexture* rt = RenderTexture::create(4, 4);
    SaveReport report;
    // The extension is fine, so the request is accepted; the failure appears only when the file is
    // written.
    EXPECT_TRUE(rt->saveToFile("lost.png", true, recordInto(&report)));
    renderQueued();
    ASSERT_EQ(report.calls, 1);
    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.path, blocker + "/lost.png");
    EXPECT_FALSE(fileExists(report.path));
}

// Both saves are pending at once, so each must keep its own file name, format and callback. A
// single shared slot would lose the first.
TEST_F(RenderTextureTest, TwoSavesInOneFrameWriteBothFiles) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    SaveReport first;
    SaveReport second;
    ASSERT_TRUE(rt->saveToFile("first.png", true, recordInto(&first)));
    ASSERT_TRUE(rt->saveToFile("second.jpg", false, recordInto(&second)));
    renderQueued();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_TRUE(fileExists(_folder.path() + "first.png"));
    EXPECT_TRUE(fileExists(_folder.path() + "second.jpg"));
    // Later frames neither repeat nor lose saves.
    SaveReport third;
    ASSERT_TRUE(rt->saveToFile("third.png", true, recordInto(&third)));
    renderQueued();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(third.calls, 1);
}

TEST_F(RenderTextureTest, TheSaveSeesWhatWasDrawnEarlierInTheSameFrame) {
    RenderTexture* rt = RenderTexture::create(4, 4);
    rt->clear(0, 1, 0, 1);
    SaveReport report;
    // The clear is queued ahead of the save and both run in one renderQueued(), so the save must
    // read the texture at its own place in the queue.
    ASSERT_TRUE(rt->saveToFile("green.png", Image::Format::PNG, false, recordInto(&report)));
    renderQueued();
    ASSERT_TRUE(report.succeeded);
    Image* saved = new Image();
    ASSERT_TRUE(saved->initWithImageFile(report.path));
    // Three entries, because alpha was not asked for; PNG is lossless, so the match is exact.
    EXPECT_EQ(pixel(saved, 1, 1), (std::vector<int>{0, 255, 0}));
    saved->release();
}

}  // namespace
