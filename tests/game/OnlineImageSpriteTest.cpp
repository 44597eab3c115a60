/*
 * Tests a sprite that turns a spinner until its picture has come from a host under the test's
 * control, together with the image cache behind it. Holding back replies lets a test look at the
 * sprite while it waits. The texture and the rotation tell what the sprite is doing; the count of
 * requests and the entries of the cache folder tell whether a picture came from the network,
 * memory or disk. The last tests look at the file names under which pictures are kept.
 */
#include "OnlineImageSprite.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <regex>
#include <string>
#include <vector>

#include "ImageFetchFixture.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "renderer/Texture2D.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

namespace gametest {
namespace {

// A folder that cannot be opened gives an empty list, just like an empty one, so a check for no
// entries also holds when the folder was not made. The order is that of readdir.
std::vector<std::string> FolderEntries(const std::string& path) {
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

class OnlineImageSpriteTest : public ImageFetchTest {
protected:
    void SetUp() override {
        ImageFetchTest::SetUp();
        // The spinner frame on a sheet of its own, so that the test can tell it from a downloaded image.
        cctest::SheetFrame frame;
        frame.name = OnlineImageSprite::kSpinnerFrame;
        frame.width = frame.sourceWidth = 6;
        frame.height = frame.sourceHeight = 6;
        // The frame has to be registered before a sprite is made, since the sprite looks for it by
        // name. The check below stops the test if it is missing, as a null spinner texture would
        // make the comparisons meaningless.
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            cctest::writeSpriteSheet(sheetFolder, "spinner", cctest::makeSpriteSheet({frame}, 16), 2));
        ASSERT_NE(spinner(), nullptr);
    }
    // The sprites leave first, while the fixture they were running under still stands. The frame
    // cache goes last, so that the spinner sheet does not carry over into the next test.
    void TearDown() override {
        sprites.clear();
        ImageFetchTest::TearDown();
        cocos2d::SpriteFrameCache::destroyInstance();
    }

    std::string Url(const std::string& path) const { return server->BaseURL() + "images/" + path; }

    // A sprite that lives for the test, asked to show the URL.
    OnlineImageSprite* Show(const std::string& url, bool keep) {
        OnlineImageSprite* sprite = OnlineImageSprite::create();
        // The created sprite is autoreleased, so this reference keeps it through the frames the
        // test pumps. The deleter below gives it back after onExit.
        sprite->retain();
        // As on screen: actions of a node that is not running wait.
        sprite->onEnter();
        sprites.emplace_back(sprite, [](OnlineImageSprite* s) {
            s->onExit();
            s->release();
        });
        sprite->loadImage(url, keep);
        return sprite;
    }

    static bool ShowsSpinner(OnlineImageSprite* sprite) { return sprite->getTexture() == spinner(); }
    static cocos2d::Texture2D* spinner() {
        cocos2d::SpriteFrame* frame =
            cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(OnlineImageSprite::kSpinnerFrame);
        return frame != nullptr ? frame->getTexture() : nullptr;
    }
    // Waits for both signs of a finished load: another texture than the spinner's, and the
    // rotation back at 0. A failed download meets just the second, so it cannot pass for a
    // picture.
    bool PumpUntilShown(OnlineImageSprite* sprite) {
        return cctest::pumpUntil([&] { return sprite->getTexture() != spinner() && sprite->getRotation() == 0; });
    }

    cctest::TempFolder sheetFolder;
    std::vector<std::unique_ptr<OnlineImageSprite, void (*)(OnlineImageSprite*)>> sprites;
};

TEST_F(OnlineImageSpriteTest, SpinsUntilTheImageArrivesThenSharesIt) {
    // Held before the sprite asks, so that the reply cannot arrive before the spinner has been
    // looked at.
    host->HoldAll(true);
    OnlineImageSprite* sprite = Show(Url("badge.png"), false);
    EXPECT_TRUE(ShowsSpinner(sprite));
    cctest::pumpFrames(12);
    EXPECT_GT(sprite->getRotation(), 0);

    host->HoldAll(false);
    ASSERT_TRUE(PumpUntilShown(sprite));
    // The picture is 4 wide and the spinner 6, so the size also tells them apart.
    EXPECT_EQ(sprite->getContentSize().width, 4);
    EXPECT_EQ(sprite->getRotation(), 0);
    // Not kept: nothing written.
    EXPECT_TRUE(FolderEntries(cache()->GetCacheFolder()).empty());

    // Another sprite for the same address shows it from memory at once.
    OnlineImageSprite* again = Show(Url("badge.png"), false);
    EXPECT_FALSE(ShowsSpinner(again));
    EXPECT_EQ(again->getContentSize().width, 4);
    cctest::pumpFrames(5);
    // One request for two sprites: the second made no call of its own.
    EXPECT_EQ(Requests("/images/"), 1);
}

TEST_F(OnlineImageSpriteTest, KeptImagesAreFoundOnDiskByALaterRun) {
    host->Set("photo.jpg", {200, PictureHost::Picture(250, 0, 0)});
    OnlineImageSprite* sprite = Show(Url("photo.jpg"), true);
    ASSERT_TRUE(PumpUntilShown(sprite));
    const std::string name = ImageCache::GetSafeFileName(Url("photo.jpg"));
    EXPECT_EQ(FolderEntries(cache()->GetCacheFolder()), std::vector<std::string>{name});
    // Its extension names the format: a JPEG here, so the colour comes back only nearly.
    const std::vector<int> pixel = FirstPixel(cache()->GetCacheFolder() + name);
    ASSERT_EQ(pixel.size(), 3u);
    EXPECT_NEAR(pixel[0], 250, 8);

    // With the cache reset, the later sprite shows its picture at once and the count of requests
    // stays at 1, so the picture was read from the file.
    cache()->Reset();
    OnlineImageSprite* later = Show(Url("photo.jpg"), true);
    EXPECT_FALSE(ShowsSpinner(later));
    EXPECT_EQ(Requests("/images/"), 1);
}

TEST_F(OnlineImageSpriteTest, FailedDownloadLeavesTheSpinnerStill) {
    host->Set("gone.png", {404, "missing"});
    // The failure is held back until the spinner has been seen turning; otherwise a rotation of 0
    // could also mean that it had not started.
    host->Hold("gone.png");
    OnlineImageSprite* sprite = Show(Url("gone.png"), true);
    cctest::pumpFrames(6);
    EXPECT_GT(sprite->getRotation(), 0);
    host->ReleaseAll();
    ASSERT_TRUE(cctest::pumpUntil([&] { return sprite->getRotation() == 0; }));
    // A few more frames show that the spinner stays at rest and does not start again.
    cctest::pumpFrames(6);
    EXPECT_EQ(sprite->getRotation(), 0);
    EXPECT_TRUE(ShowsSpinner(sprite));
    EXPECT_EQ(sprite->getRotation(), 0);
    // The sprite was asked to keep its picture, yet a failed reply leaves no file behind.
    EXPECT_TRUE(FolderEntries(cache()->GetCacheFolder()).empty());
}

// Sharing begins when a picture has arrived. While the first request is still open, the second
// sprite sends its own, hence two requests.
TEST_F(OnlineImageSpriteTest, TwoSpritesBeforeTheFirstReplyBothDownload) {
    host->HoldAll(true);
    OnlineImageSprite* first = Show(Url("same.png"), false);
    OnlineImageSprite* second = Show(Url("same.png"), false);
    host->HoldAll(false);
    ASSERT_TRUE(PumpUntilShown(first));
    ASSERT_TRUE(PumpUntilShown(second));
    EXPECT_EQ(Requests("/images/"), 2);
}

// Addresses whose last part would make a dangerous or clashing file name: each image is kept as one
// plain file directly in the cache folder, under a name made from the whole address.
struct HostileAddress {
    const char* name;
    std::string path;
};

class OnlineImageSpriteHostileTest : public OnlineImageSpriteTest,
                                     public ::testing::WithParamInterface<HostileAddress> {};

TEST_P(OnlineImageSpriteHostileTest, KeepsTheImageInsideTheCacheFolder) {
    // Taken before the download, so that a file written beside the cache folder instead of in it
    // would show up in the comparison below.
    const std::vector<std::string> before = FolderEntries(writable.path());
    OnlineImageSprite* sprite = Show(Url(GetParam().path), true);
    ASSERT_TRUE(PumpUntilShown(sprite));

    const std::vector<std::string> kept = FolderEntries(cache()->GetCacheFolder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(std::regex_match(kept[0], std::regex("[0-9a-f]{32}\\.(png|jpg|jpeg)"))) << kept[0];
    EXPECT_EQ(FolderEntries(writable.path()), before);
    // A profile picture of the same number is not overwritten by an image that claims its name.
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isFileExist(cache()->GetCacheFolder() + "42.png"));
}

// In percent encoding %2F is a slash and %2E a dot, so two of these paths climb out of the folder
// once decoded. The 4004 characters of the long one exceed the 255 bytes that common file systems
// allow for a name.
INSTANTIATE_TEST_SUITE_P(
    Addresses, OnlineImageSpriteHostileTest,
    ::testing::Values(HostileAddress{"ClaimsAProfilePicture", "42.png"},
                      HostileAddress{"EscapedDotDot", "..%2F..%2Fescape.png"},
                      HostileAddress{"EndsInDotDot", "a/%2E%2E"},
                      HostileAddress{"SlashesInTheQuery", "a.png?next=/../../escape.png"},
                      HostileAddress{"VeryLong", std::string(4000, 'x') + ".png"},
                      HostileAddress{"DeepSlashes", "a/b//c/d.png"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two addresses ending in the same pic.png get different names, and the same address gets the same
// name again. The extension is taken without the query and in lower case, so P.JPG?v=1 gives jpg;
// without one it is png.
TEST(ImageCacheSafeFileNameTest, DependsOnTheWholeAddress) {
    EXPECT_NE(ImageCache::GetSafeFileName("http://a/x/pic.png"), ImageCache::GetSafeFileName("http://b/y/pic.png"));
    EXPECT_EQ(ImageCache::GetSafeFileName("http://a/x/pic.png"), ImageCache::GetSafeFileName("http://a/x/pic.png"));
    EXPECT_TRUE(std::regex_match(ImageCache::GetSafeFileName("no-slash"), std::regex("[0-9a-f]{32}\\.png")));
    EXPECT_TRUE(std::regex_match(ImageCache::GetSafeFileName("http://a/P.JPG?v=1"), std::regex("[0-9a-f]{32}\\.jpg")));
}

}  // namespace
}  // namespace gametest
