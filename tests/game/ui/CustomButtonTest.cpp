/*
 * Drives a button with simulated touches and checks its tint, sounds, hit area and click
 * callbacks, then checks the sound manager on its own. A hook in the sound manager records the
 * tracks that would be played, and a click listener counts the clicks, so a test acts and then
 * compares both records. The hook and the sound setting are static and outlast a test, which is
 * why they are put back at the end.
 */
#include "game/ui/CustomButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppWillEnterForegroundEvent.h"
#include "EventManager.h"
#include "GameSettings.h"
#include "SoundManager.h"
#include "2d/SpriteFrameCache.h"
#include "engine/ui/UIFixture.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

// A 100 x 40 button at (100, 100) in the 480 x 320 scene; every played sound is recorded.
class CustomButtonTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // The hook captures the fixture, so TearDown has to clear it before the fixture goes away.
        SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
        const cctest::SpriteSheet sheet = cctest::makeSpriteSheet({{"button.png", 100, 40, false, 0, 0, 100, 40, {}}});
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(cctest::writeSpriteSheet(_folder, "button", sheet, 1));
        // With PLIST the name is looked up among the cached sprite frames, so the sheet must be
        // loaded first.
        button = CustomButton::create("button.png", "", "", ui::Widget::TextureResType::PLIST);
        ASSERT_NE(button, nullptr);
        // With the anchor at zero the position is the lower left corner: the button covers x 100
        // to 200 and y 100 to 140.
        button->setAnchorPoint(Vec2::ZERO);
        button->setPosition(Vec2(100, 100));
        button->addClickEventListener([this](Ref*) { ++clicks; });
        scene()->addChild(button);
        stepFrame();
    }
    void TearDown() override {
        SoundManager::SetPlayHook(nullptr);
        GameSettings::SetSoundEnabled(true);
        UIFixture::TearDown();
    }

    bool tinted() const { return button->getColor() == CustomButton::kDefaultPressedTint; }

    cctest::TempFolder _folder;
    CustomButton* button = nullptr;
    std::vector<SoundTrack> sounds;
    int clicks = 0;
};

TEST_F(CustomButtonTest, ATapTintsWhilePressedPlaysBothSoundsAndClicks) {
    down(150, 120);
    EXPECT_TRUE(tinted());
    up(150, 120);
    EXPECT_FALSE(tinted());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
}

TEST_F(CustomButtonTest, AReleaseOutsidePlaysTheReleaseSoundAndRestoresWhiteWithoutAClick) {
    down(150, 120);
    // (300, 250) is outside the button on both axes; the release is still heard but does not count
    // as a click.
    move(300, 250);
    up(300, 250);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(tinted());
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrackButtonPressed, SoundTrackButtonReleased}));
}

TEST_F(CustomButtonTest, TheHitAreaShrinksTowardsTheLowerLeftCorner) {
    // The 100 x 40 area becomes 90 x 36, measured from the lower left corner. So 95 across misses,
    // 85 hits, and 38 up misses.
    button->setHitAreaMultiplier(0.9f);
    tap(100 + 95, 110);
    EXPECT_EQ(clicks, 0);
    tap(100 + 85, 110);
    EXPECT_EQ(clicks, 1);
    tap(110, 100 + 38);  // 95 % of the height
    EXPECT_EQ(clicks, 1);
}

TEST_F(CustomButtonTest, ADisabledButtonCarriesTheTintEvenWithoutColourChange) {
    // This switches off only the tint of a press; the one that marks a disabled button stays.
    button->setButtonColorChange(false);
    down(150, 120);
    EXPECT_FALSE(tinted());
    up(150, 120);
    button->setEnabled(false);
    EXPECT_TRUE(tinted());
    button->setEnabled(true);
    EXPECT_FALSE(tinted());
}

TEST_F(CustomButtonTest, ReturningToTheForegroundClearsATintLeftByACancelledTouch) {
    down(150, 120);
    // A cancelled touch leaves the tint in place, which gives the foreground event something to
    // clear.
    cancel(150, 120);
    EXPECT_TRUE(tinted());
    AppWillEnterForegroundEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    EXPECT_FALSE(tinted());
}

TEST_F(CustomButtonTest, AClickListenerMayRemoveTheButtonItWasCalledFor) {
    // The scene is the button's only owner once the fixture lets go of it.
    button->addClickEventListener([this](Ref* sender) {
        ++clicks;
        static_cast<Node*>(sender)->removeFromParent();
    });
    // The count is taken from the scene because the button may no longer exist after the tap and
    // must not be read.
    const ssize_t children = scene()->getChildrenCount();
    tap(150, 120);
    // One, not two: the new listener takes the place of the one set in SetUp, which counts into
    // the same variable.
    EXPECT_EQ(clicks, 1);
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), SoundTrackButtonReleased);
    EXPECT_EQ(scene()->getChildrenCount(), children - 1);
}

TEST_F(CustomButtonTest, ARepeatedMoveToTheSamePlaceIsDropped) {
    int moves = 0;
    button->addTouchEventListener([&moves](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::MOVED) ++moves;
    });
    down(150, 120);
    move(160, 120);
    // The same point again must not raise a second MOVED.
    move(160, 120);
    up(160, 120);
    EXPECT_EQ(moves, 1);
}

TEST_F(CustomButtonTest, AForegroundEventAfterTheButtonIsGoneReachesNothing) {
    button->removeFromParent();
    AppWillEnterForegroundEvent event;
    EventManager::GetInstance()->FireEvent(&event);  // a freed button would be called here
    // Getting this far is the check itself.
    SUCCEED();
}

TEST(SoundManagerTest, PlaysNothingWithSoundOffOrOutsideTheTable) {
    std::vector<SoundTrack> played;
    // The hook refers to a local vector, so it has to be cleared before the test returns.
    SoundManager::SetPlayHook([&played](SoundTrack track) { played.push_back(track); });
    GameSettings::SetSoundEnabled(false);
    for (int track = 0; track < SoundManager::kTrackCount; ++track)
        SoundManager::GetInstance()->PlaySound(static_cast<SoundTrack>(track));
    EXPECT_TRUE(played.empty());
    GameSettings::SetSoundEnabled(true);
    // Neither 11 nor -1 is an entry of the table, so both must be dropped before the hook; the
    // fanfare after them proves that playing works again.
    SoundManager::GetInstance()->PlaySound(static_cast<SoundTrack>(11));
    SoundManager::GetInstance()->PlaySound(static_cast<SoundTrack>(-1));
    SoundManager::GetInstance()->PlaySound(SoundTrackFanfare);
    EXPECT_EQ(played, std::vector<SoundTrack>{SoundTrackFanfare});
    EXPECT_STREQ(SoundManager::FileForTrack(SoundTrackFanfare), "fanfare.wav");
    SoundManager::SetPlayHook(nullptr);
}

}  // namespace
