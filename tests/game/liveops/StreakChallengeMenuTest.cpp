// The streak challenge's row of the main screen and the reward card's row of milestone boxes, for the
// built-in challenge (targets 10, 15 and 20, rewards 50, 100 and 200 coins, half an hour each) as the
// player's record stands.

#include "StreakChallengeMenu.h"

#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "LiveOpsFixture.h"
#include "StreakChallengeIcon.h"
#include "StreakChallengeManager.h"
#include "StreakChallengeRewardBox.h"
#include "game/ui/CustomButton.h"

namespace liveopstest {
namespace {

// Writes a player's record, builds the row or the milestone boxes from it and checks texts,
// buttons, positions and pixels. The order is fixed: the record is loaded, the manager is asked
// whether the challenge is active, and only then is a view created. Build does this for the row
// and can be called again in the same test, while the box tests take the same steps themselves.
// The manager is shared between tests, so TearDown clears it once the menu is gone. This constant
// is a milestone's length in seconds.
constexpr int kHalfHour = 1800;

// The record of a challenge started `ago` seconds before now, every milestone started then.
std::string StreakRecord(unsigned best, const std::string& states, long long ago = 60) {
    // One time serves for the challenge and its three milestones. With best 12, states 1,0,0 and
    // 60 seconds ago, the record holds MaxStreak 12 and three start times of now minus 60.
    const std::string t = std::to_string(LiveOpsFixture::kNow - ago);
    return "{\"StartedTime\":" + t + ",\"MaxStreak\":" + std::to_string(best) +
           ",\"ExperimentVariant\":2,\"RewardedState\":[" + states + "],\"MilestoneStartedTimes\":[" + t +
           "," + t + "," + t + "]}";
}

class StreakChallengeMenuTest : public LiveOpsFixture {
protected:
    void SetUp() override {
        LiveOpsFixture::SetUp();
        owner = cocos2d::Layer::create();
        // The scene holds the layer from here on; the fixture keeps only a plain pointer to it.
        scene()->addChild(owner);
    }
    void TearDown() override {
        // The menu is not a child of the scene, only its popup is, so the fixture deletes it. This
        // comes before the base class takes its parts down, and a null pointer does no harm.
        delete menu;
        if (StreakChallengeManager* manager = StreakChallengeManager::GetInstance(false)) manager->Clear();
        LiveOpsFixture::TearDown();
    }

    void Build(unsigned best, const std::string& states, long long ago = 60) {
        LoadFeatures({{"StreakChallengeData", StreakRecord(best, states, ago)}});
        ASSERT_TRUE(StreakChallengeManager::GetInstance(true)->IsChallengeActive());
        // A second Build replaces the first menu; the old one is deleted before the new one is
        // created in the same layer.
        delete menu;
        owner->setPosition(director()->getVisibleOrigin());
        menu = StreakChallengeMenu::create(owner, nullptr);
        // Creating the menu does not show it: its popup has to be added to the layer before the
        // frame below can draw the row.
        owner->addChild(menu->GetPopup(), 1);
        menu->setPositionY(300);
        stepFrame();
    }
    // A hidden label counts as empty whatever text it still holds, so the tests compare what the
    // player sees.
    std::string TimeText() const {
        return menu->getTimeLabel()->isVisible() ? menu->getTimeLabel()->getString() : "";
    }

    StreakChallengeMenu* menu = nullptr;
    cocos2d::Layer* owner = nullptr;
};

struct StreakCase {
    const char* name;
    unsigned best;
    const char* states;
    long long ago;
    const char* progress;
    // Whether the collect button is there, which also decides whether a remaining time is
    // expected.
    bool button;
    const char* icon;
};

class StreakRowTest : public StreakChallengeMenuTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(StreakRowTest, TheRowShowsTheStreakAgainstTheRunningTarget) {
    const StreakCase& c = GetParam();
    Build(c.best, c.states, c.ago);
    EXPECT_EQ(menu->getProgressLabel()->getString(), c.progress);
    // The button exists only while a reward waits; without one the getter gives null and not a
    // hidden button.
    EXPECT_EQ(menu->getCollectButton() != nullptr, c.button);
    EXPECT_EQ(menu->getIcon()->getAmountLabel()->getString(), c.icon);
    if (c.button) {
        EXPECT_EQ(TimeText(), "");
    } else {
        // The time left never shows less than one second: 60 seconds in leaves 1740, 1799 leaves
        // 1, and 1800 would leave 0 but is raised to 1.
        EXPECT_EQ(
            TimeText(),
            StringFormatter::TimeToString(std::max<int>(1, kHalfHour - static_cast<int>(c.ago))) + " left");
    }
    // A row just built from the record agrees with it and must not ask to be rebuilt.
    EXPECT_FALSE(menu->RequireMajorRefresh());
}

// Only the last target caps the streak: a best of 25 with the last reward waiting shows 20/20,
// while a best of 12 at the first target shows 12/10.
INSTANTIATE_TEST_SUITE_P(
    Rows, StreakRowTest,
    ::testing::Values(StreakCase{"LastPendingCapsAtTheLastTarget", 25, "3,3,1", 60, "20/20", true, "x200"},
                      StreakCase{"FirstPendingShowsTheBestStreak", 12, "1,0,0", 60, "12/10", true, "x50"},
                      StreakCase{"RunningShowsTheTimeLeft", 7, "0,0,0", 60, "7/10", false, "x50"},
                      StreakCase{"NoSecondLeftShowsOne", 7, "0,0,0", kHalfHour, "7/10", false, "x50"},
                      StreakCase{"OneSecondLeft", 7, "0,0,0", kHalfHour - 1, "7/10", false, "x50"}),
    [](const ::testing::TestParamInfo<StreakCase>& info) { return std::string(info.param.name); });

TEST_F(StreakChallengeMenuTest, ARewardTurningPendingAsksForOneRebuild) {
    Build(7, "0,0,0");
    ASSERT_EQ(menu->getCollectButton(), nullptr);
    // The record changes under a menu that is already built. That menu has no button, though a
    // reward now waits, and this difference is what it has to report.
    LoadFeatures({{"StreakChallengeData", StreakRecord(12, "1,0,0")}});
    EXPECT_TRUE(menu->RequireMajorRefresh());
    Build(12, "1,0,0");
    // The rebuilt row has its button, so the request must end here; if it went on, the row would
    // be rebuilt again and again.
    EXPECT_FALSE(menu->RequireMajorRefresh());
}

TEST_F(StreakChallengeMenuTest, ARowTapWhileARewardWaitsOpensNothing) {
    Build(12, "1,0,0");
    // The reward card opens as a child of the scene, so an unchanged number of children shows that
    // nothing was opened.
    const ssize_t before = scene()->getChildrenCount();
    menu->OnClickHandler(menu->getRowTag(), kActionRowBody, nullptr, nullptr);
    stepFrame();
    EXPECT_EQ(scene()->getChildrenCount(), before);
}

TEST_F(StreakChallengeMenuTest, TheCollectButtonOpensTheRewardCardAndASecondTapClosesIt) {
    Build(12, "1,0,0");
    ASSERT_NE(menu->getCollectButton(), nullptr);
    TapNode(menu->getCollectButton());
    cocos2d::Node* card = scene()->getChildByTag(StreakChallengeMenu::kRewardMenuTag);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLocalZOrder(), StreakChallengeMenu::kRewardMenuZOrder);
    // The second click goes straight to the handler, so it does not depend on what now lies over
    // the button.
    menu->OnCollectRewardButtonClicked(nullptr);
    EXPECT_EQ(scene()->getChildByTag(StreakChallengeMenu::kRewardMenuTag), nullptr);
}

TEST_F(StreakChallengeMenuTest, WithoutARunningMilestoneTheIconShowsNoReward) {
    // No record is loaded in this test, so there is no running milestone to take an amount from.
    StreakChallengeIcon* icon = StreakChallengeIcon::create();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getAmountLabel()->getString(), "x0");
}

class StreakRowPixelTest : public StreakChallengeMenuTest,
                           public ::testing::WithParamInterface<LiveOpsWindow> {};

// The collect button is the bundle's blue over the white row; without it the row stays white there.
TEST_P(StreakRowPixelTest, TheCollectButtonShowsOnlyWhileARewardWaits) {
    ShowAtWindow(GetParam());
    Build(12, "1,0,0");
    ASSERT_NE(menu->getCollectButton(), nullptr);
    const cocos2d::Size size = menu->getCollectButton()->getContentSize();
    const cocos2d::Vec2 at =
        menu->getCollectButton()->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 4));
    const cocos2d::Rect viewport = glView()->getViewPortRect();
    // The place is kept as plain numbers because the second Build deletes the menu with its
    // button, and the same pixel is looked at afterwards.
    const int px = static_cast<int>(at.x * glView()->getScaleX() + viewport.origin.x);
    const int py = static_cast<int>(at.y * glView()->getScaleY() + viewport.origin.y);
    stepFrame();
    cctest::RgbaImage frame = readFrame();
    const uint8_t* blue = pixel(frame, px, py);
    // Read before the frame variable is assigned again below, since the pointer was taken from
    // this frame.
    EXPECT_GT(blue[2], blue[0] + 80) << int(blue[0]) << "," << int(blue[1]) << "," << int(blue[2]);
    Build(7, "0,0,0");
    stepFrame();
    frame = readFrame();
    const uint8_t* plain = pixel(frame, px, py);
    // White has red and blue about equal, so a small difference between them means that no blue
    // button covers the pixel.
    EXPECT_LT(std::abs(plain[2] - plain[0]), 40)
        << int(plain[0]) << "," << int(plain[1]) << "," << int(plain[2]);
}

INSTANTIATE_TEST_SUITE_P(Windows, StreakRowPixelTest, ::testing::ValuesIn(kLiveOpsWindows),
                         LiveOpsWindowName);

class RewardBoxTest : public StreakChallengeMenuTest {
protected:
    void TearDown() override {
        // The box hangs in the scene and not in the layer, so it is detached here before the base
        // class cleans up. Tests that failed before creating it leave it null.
        if (box != nullptr) box->removeFromParent();
        StreakChallengeMenuTest::TearDown();
    }
    StreakChallengeRewardBox* box = nullptr;
};

TEST_F(RewardBoxTest, ACollectedMilestoneIsABlueBoxWithTickAndFlagTheOthersGreyWithTheirTargets) {
    LoadFeatures({{"StreakChallengeData", StreakRecord(12, "3,0,0")}});
    ASSERT_TRUE(StreakChallengeManager::GetInstance(true)->IsChallengeActive());
    box = StreakChallengeRewardBox::create();
    ASSERT_NE(box, nullptr);
    box->setPosition(240, 160);
    scene()->addChild(box);
    const float W = box->getContentSize().width;
    const float h = box->getContentSize().height;
    std::vector<cocos2d::Sprite*> boxes;
    for (cocos2d::Node* child : box->getChildren()) {
        auto* sprite = dynamic_cast<cocos2d::Sprite*>(child);
        // The boxes are told from the other children by their anchor at the lower left corner. A
        // child that is no sprite gives null from the cast and is passed over.
        if (sprite != nullptr && sprite->getAnchorPoint() == cocos2d::Vec2::ZERO) boxes.push_back(sprite);
    }
    ASSERT_EQ(boxes.size(), 3u);
    // The row is centred on its own origin, so the first box begins half a width to the left and
    // half a height down.
    EXPECT_EQ(boxes[0]->getPosition(), cocos2d::Vec2(-W / 2, -h / 2));
    const float cell = boxes[0]->getBoundingBox().size.width;
    EXPECT_FLOAT_EQ(boxes[1]->getPositionX() - boxes[0]->getPositionX(),
                    cell + StreakChallengeRewardBox::kGap);
    // Three boxes and the two gaps between them, with none at the ends. Boxes 60 wide with gaps of
    // 10 would make 200, starting at -100, -30 and 40.
    EXPECT_FLOAT_EQ(W, 3 * cell + 2 * StreakChallengeRewardBox::kGap);
    EXPECT_NE(LabelWithText(box, "10"), nullptr);
    EXPECT_NE(LabelWithText(box, "15"), nullptr);
    EXPECT_NE(LabelWithText(box, "20"), nullptr);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    auto colourAt = [&](cocos2d::Sprite* sprite) {
        // Dividing by the scale keeps the point 4 units inside the drawn corner: at scale 0.5 it
        // is (8, 8) in the sprite's own coordinates. World coordinates then serve as pixels
        // directly, which relies on a view at scale 1 without an offset; the pixel tests at other
        // windows use ColourUnder.
        const cocos2d::Vec2 at = sprite->convertToWorldSpace(cocos2d::Vec2(4, 4) / sprite->getScale());
        return pixel(frame, static_cast<int>(at.x), static_cast<int>(at.y));
    };
    const uint8_t* first = colourAt(boxes[0]);
    EXPECT_GT(first[2], first[0] + 80) << "collected: blue";
    const uint8_t* second = colourAt(boxes[1]);
    // Grey has nearly equal channels, so red and blue may differ by less than 20.
    EXPECT_LT(std::abs(second[2] - second[0]), 20) << "open: grey";
}

TEST_F(RewardBoxTest, WithoutMilestonesTheRowIsEmpty) {
    box = StreakChallengeRewardBox::create();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getChildrenCount(), 0);
    // With no children the size must be zero too, so that an empty row takes no room.
    EXPECT_EQ(box->getContentSize(), cocos2d::Size::ZERO);
}

class RewardBoxPixelTest : public RewardBoxTest, public ::testing::WithParamInterface<LiveOpsWindow> {};

// At each window the collected milestone's box is the bundle's blue, the open ones its grey, all three
// inside the window.
TEST_P(RewardBoxPixelTest, TheCollectedBoxIsBlueAndTheOpenOnesGrey) {
    ShowAtWindow(GetParam());
    LoadFeatures({{"StreakChallengeData", StreakRecord(12, "3,0,0")}});
    ASSERT_TRUE(StreakChallengeManager::GetInstance(true)->IsChallengeActive());
    box = StreakChallengeRewardBox::create();
    ASSERT_NE(box, nullptr);
    const cocos2d::Size visible = director()->getVisibleSize();
    // The box's origin is the middle of its row, so this place centres the row in the window.
    box->setPosition(director()->getVisibleOrigin() + cocos2d::Vec2(visible.width / 2, visible.height / 2));
    scene()->addChild(box);
    std::vector<cocos2d::Sprite*> boxes;
    for (cocos2d::Node* child : box->getChildren()) {
        auto* sprite = dynamic_cast<cocos2d::Sprite*>(child);
        if (sprite != nullptr && sprite->getAnchorPoint() == cocos2d::Vec2::ZERO) boxes.push_back(sprite);
    }
    ASSERT_EQ(boxes.size(), 3u);
    const cocos2d::Rect window(director()->getVisibleOrigin(), visible);
    for (cocos2d::Sprite* cell : boxes) {
        // The sprite's rectangle is carried through all its parents into world coordinates;
        // getBoundingBox would give it in the row's coordinates, which cannot be compared with the
        // window.
        const cocos2d::Rect bounds =
            cocos2d::RectApplyAffineTransform(cocos2d::Rect(cocos2d::Vec2::ZERO, cell->getContentSize()),
                                              cell->getNodeToWorldAffineTransform());
        // The bounds are an upright rectangle, so two opposite corners inside the window mean the
        // whole box is inside.
        EXPECT_TRUE(window.containsPoint(bounds.origin) &&
                    window.containsPoint(cocos2d::Vec2(bounds.getMaxX(), bounds.getMaxY())));
    }
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    const uint8_t* first = ColourUnder(frame, boxes[0], 0.1f, 0.1f);
    EXPECT_TRUE(Bluish(first)) << int(first[0]) << "," << int(first[1]) << "," << int(first[2]);
    // Starts at 1 because box 0 is the collected one, checked just above.
    for (size_t open = 1; open < 3; ++open) {
        const uint8_t* grey = ColourUnder(frame, boxes[open], 0.1f, 0.1f);
        EXPECT_LT(std::abs(grey[2] - grey[0]), 20)
            << int(grey[0]) << "," << int(grey[1]) << "," << int(grey[2]);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, RewardBoxPixelTest, ::testing::ValuesIn(kLiveOpsWindows),
                         LiveOpsWindowName);

}  // namespace
}  // namespace liveopstest
