/*
 * Checks what a UserImage of side 60 shows for a user record: the avatar frame scaled to the
 * square, nothing without a frame, and a fetched picture that fades in over it. No scene is
 * running, so Make enters the node by hand and Advance drives the scheduler. A fetch stays open
 * until the test reports its result through ImageBridge, which lets a test look at the sprite
 * before and after.
 */
#include "UserImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "2d/SpriteFrameCache.h"
#include "ImageFetchFixture.h"
#include "game/model/UserData.h"
#include "game/ui/CCUISpriteAsync.h"
#include "game/ui/ImageBridgeFixture.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

namespace gametest {
namespace {

constexpr const char* kAvatarFrame = "avatar_test.png";

class UserImageTest : public ImageFetchTest {
protected:
    void SetUp() override {
        ImageFetchTest::SetUp();
        ImageBridge::Get().Install();
        // The source size equals the frame size, so nothing is trimmed and the sprite measures 6
        // by 6.
        cctest::SheetFrame frame;
        frame.name = kAvatarFrame;
        frame.width = frame.sourceWidth = 6;
        frame.height = frame.sourceHeight = 6;
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            cctest::writeSpriteSheet(sheetFolder, "avatars", cctest::makeSpriteSheet({frame}, 16), 2));
        picture = sheetFolder.write("picture.png", PictureHost::Picture(0, 255, 0));
        user.reset(UserData::create());
    }
    void TearDown() override {
        // A test may end before Make was called. The node has to leave the stage before the last
        // release, as cocos2d asserts that a node being destroyed is no longer running.
        if (image != nullptr) {
            image->onExit();
            image->release();
        }
        ImageBridge::Uninstall();
        ImageFetchTest::TearDown();
        cocos2d::SpriteFrameCache::destroyInstance();
    }

    // A picture of side 60 that runs its actions, as on screen.
    UserImage* Make() {
        image = UserImage::createWithSize(user.get(), 60);
        // Without a parent, this reference alone keeps the image alive; TearDown gives it back.
        image->retain();
        image->onEnter();
        return image;
    }

    // Actions are stepped by the director's scheduler, so time passes for the fade only through
    // this call.
    void Advance(float seconds) { cocos2d::Director::getInstance()->getScheduler()->update(seconds); }

    cctest::TempFolder sheetFolder;
    std::string picture;
    std::unique_ptr<UserData> user;
    UserImage* image = nullptr;
};

TEST_F(UserImageTest, AvatarFrameFillsTheSquare) {
    user->SetAvatarFrameName(kAvatarFrame);
    Make();
    EXPECT_EQ(image->getContentSize(), cocos2d::Size(60, 60));
    ASSERT_NE(image->getFrameSprite(), nullptr);
    EXPECT_EQ(image->getChildrenCount(), 1);
    // Side 60 over a frame of 6 gives scale 10, and the centre lies at 60 / 2 = 30.
    EXPECT_FLOAT_EQ(image->getFrameSprite()->getScale(), 10);
    EXPECT_EQ(image->getFrameSprite()->getPosition(), cocos2d::Vec2(30, 30));
}

TEST_F(UserImageTest, RecordWithoutAFrameGivesAnEmptySquare) {
    Make();
    EXPECT_EQ(image->getContentSize(), cocos2d::Size(60, 60));
    EXPECT_EQ(image->getChildrenCount(), 0);
}

TEST_F(UserImageTest, FetchedPictureFadesInOnceReady) {
    Make()->fetchPicture("http://pictures/me.png");
    CCUISpriteAsync* fetched = image->getPictureSprite();
    ASSERT_NE(fetched, nullptr);
    EXPECT_FALSE(fetched->isVisible());
    EXPECT_EQ(fetched->getPosition(), cocos2d::Vec2(30, 30));

    ImageBridge::Get().Report(ImageBridge::Ready("1", picture));
    EXPECT_TRUE(fetched->isVisible());
    EXPECT_EQ(fetched->getOpacity(), 0);
    // An interval action spends its first step on starting and ignores the time passed, so a step
    // of 0 goes first. Then 0.15 s brings the opacity to about 127 of 255, and another 0.15 s ends
    // the fade.
    Advance(0.0f);
    Advance(0.15f);
    EXPECT_NEAR(fetched->getOpacity(), 127, 3);
    Advance(0.15f);
    EXPECT_EQ(fetched->getOpacity(), 255);
}

TEST_F(UserImageTest, TransparentImageKeepsItsPictureTransparent) {
    Make()->setOpacity(0);
    image->fetchPicture("http://pictures/me.png");
    ImageBridge::Get().Report(ImageBridge::Ready("1", picture));
    Advance(0.0f);
    // Longer than the 0.3 s fade, so a picture that ignored its parent's opacity would be fully
    // visible by now.
    Advance(0.5f);
    EXPECT_EQ(image->getPictureSprite()->getOpacity(), 0);
}

TEST_F(UserImageTest, FailedFetchKeepsASingleFrame) {
    user->SetAvatarFrameName(kAvatarFrame);
    Make()->fetchPicture("http://pictures/me.png");
    // An empty report names no picture, so the fetch ends without one. The two children are the
    // avatar frame and the picture sprite, which stays hidden; a second frame would make three.
    ImageBridge::Get().Report("{}");
    EXPECT_EQ(image->getChildrenCount(), 2);
    EXPECT_FALSE(image->getPictureSprite()->isVisible());
}

}  // namespace
}  // namespace gametest
