// The guessing control bar on the game's windows with their sprite sheets: where its buttons sit over
// the drawing area, and when a fast-forward tap speeds the replay up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DisplaySettings.h"
#include "RackFixture.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CCUIControlButton.h"
#include "game/view/screens/gameboard/GuessingControls.h"
#include "support/ScopedEnv.h"

using cocos2d::Rect;
using cocos2d::Vec2;

namespace {

Rect worldBox(const cocos2d::Node* node) {
    const cocos2d::Size size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

class GuessingControlsTest : public racktest::RackFixture {
protected:
    void SetUp() override {
        RackFixture::SetUp();
        savedIPad = DisplaySettings::isIPad;
        // The factory has to be registered before the get on the next line, which asks the model
        // for the board under the same key.
        Model::sharedModel()->addFactory(Model::GAMEBOARD, &GameboardModel::create);
        board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
        fake = new gameboard_test::FakeGameboardController(GameboardModel::STATE_BLITZQUIZ, &trace);
        board->setController(GameboardModel::STATE_BLITZQUIZ, fake);
        // The fake is registered for this state first, so it is already the state's controller
        // when the board enters it.
        board->setState(GameboardModel::STATE_BLITZQUIZ, false, false);
        // A canvas across the visible part between the rack's place and the title bar, as the guessing
        // board lays it out.
        const Rect visible = visibleRect();
        // 100 units stay free below and 40 above (140 - 100): a visible part 320 high gives a
        // canvas from y = 100 to y = 280.
        drawing =
            Rect(visible.getMinX(), visible.getMinY() + 100, visible.size.width, visible.size.height - 140);
        area = cocos2d::Node::create();
        area->setPosition(drawing.origin);
        area->setContentSize(drawing.size);
        scene()->addChild(area);
        controls = GuessingControls::create();
        scene()->addChild(controls, 1);
        // The area already has its position, size and parent here, as the bar is aligned to it
        // once and the tests then compare against the same rectangle in `drawing`.
        controls->alignToDrawingArea(area);
        stepFrame();
    }
    void TearDown() override {
        DisplaySettings::isIPad = savedIPad;
        cctest::unsetEnv("CC_DEVICE_MODEL");
        // The board leaves the faked state while `trace`, whose address the fake was given, still
        // exists.
        board->setState(GameboardModel::STATE_NONE, false, false);
        RackFixture::TearDown();
    }

    // Frames of 1/60 s for the given time.
    void frames(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.2 s runs 12 frames; zero or a
        // negative time runs none.
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) stepFrame();
    }

    bool savedIPad = false;
    std::vector<std::string> trace;
    GameboardModel* board = nullptr;
    gameboard_test::FakeGameboardController* fake = nullptr;
    // `area` and `controls` are plain pointers to nodes that the scene retains, so they must not
    // be used after the scene is torn down.
    cocos2d::Node* area = nullptr;
    Rect drawing;
    GuessingControls* controls = nullptr;
};

// The getter is stored as a pointer to member because the case table is built before any bar
// exists; the test applies it to its own `controls`.
struct CornerCase {
    const char* name;
    CCUIControlButton* (GuessingControls::*button)() const;
    // The corner: 0 left or bottom, 1 right or top.
    int right;
    int top;
};

class BarCorners : public GuessingControlsTest, public ::testing::WithParamInterface<CornerCase> {};

// m = 0.025 W of the drawing area; the button's own (unscaled) size sets the centre's inset.
TEST_P(BarCorners, EachButtonIsATwentiethOfTheWindowWideAtItsCorner) {
    CCUIControlButton* button = (controls->*GetParam().button)();
    button->setVisible(true);
    const float window = cocos2d::Director::getInstance()->getWinSize().width;
    const Rect box = worldBox(button);
    EXPECT_NEAR(box.size.width, window / 20, 0.01f);
    const float m = 0.025f * drawing.size.width;
    const cocos2d::Size own = button->getContentSize();
    // The centre is inset by half the unscaled width although the button is drawn scaled. With a
    // window and canvas 480 wide, m is 12 and the drawn width 24; a button of own width 60 is
    // centred at 12 + 30 = 42 and covers 30 to 54, not 12 to 36.
    const float x =
        GetParam().right ? drawing.getMaxX() - m - own.width / 2 : drawing.getMinX() + m + own.width / 2;
    const float y =
        GetParam().top ? drawing.getMaxY() - m - own.height / 2 : drawing.getMinY() + m + own.height / 2;
    EXPECT_NEAR(box.getMidX(), x, 0.01f);
    EXPECT_NEAR(box.getMidY(), y, 0.01f);
}

// Later and fast-forward are both expected in the top left corner, so they must not be shown
// together; the later-button test below checks that one hides the other.
INSTANTIATE_TEST_SUITE_P(Buttons, BarCorners,
                         ::testing::Values(CornerCase{"RecallBottomLeft", &GuessingControls::getRecallButton, 0, 0},
                                           CornerCase{"PassTopRight", &GuessingControls::getPassButton, 1, 1},
                                           CornerCase{"LaterTopLeft", &GuessingControls::getLaterButton, 0, 1},
                                           CornerCase{"FastForwardTopLeft", &GuessingControls::getFastForwardButton,
                                                      0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeviceCase {
    const char* name;
    bool tablet;
    const char* model;
    // Seconds after the tap by which the replay is fast; 0 inside the tap.
    float after;
};

class FastForwardDelay : public GuessingControlsTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(FastForwardDelay, TheReplayTurnsFastWhenTheDeviceAllows) {
    // The device kind and model are in place before the controls are shown and tapped, so
    // whichever step reads them sees this case's values.
    DisplaySettings::isIPad = GetParam().tablet;
    cctest::setEnv("CC_DEVICE_MODEL", GetParam().model);
    controls->setShowFFButton(true);
    controls->showPlaybackControls();
    frames(0.2f);
    // The box is taken in world space after the frames have run, and the tap lands 4 units inside
    // its lower left corner.
    tap(worldBox(controls->getFastForwardButton()).origin + Vec2(4, 4));
    // The phone case must already be fast when the tap returns, so there is no slow phase to
    // check.
    if (GetParam().after == 0) {
        EXPECT_TRUE(fake->isFastPlay());
        return;
    }
    EXPECT_FALSE(fake->isFastPlay());
    // The delay is bracketed. For 1.0 s, 57 frames (0.95 s) must leave the replay slow and 6 more
    // (1.05 s in all) must make it fast. For 0.05 s the first wait is zero frames, so the change
    // has to come within the 6 frames that follow.
    frames(GetParam().after - 0.05f);
    EXPECT_FALSE(fake->isFastPlay());
    frames(0.1f);
    EXPECT_TRUE(fake->isFastPlay());
    EXPECT_FALSE(controls->getFastForwardButton()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Devices, FastForwardDelay,
                         ::testing::Values(DeviceCase{"Phone", false, "iPhone9,1", 0},
                                           DeviceCase{"IPad3WaitsASecond", true, "iPad3", 1.0f},
                                           DeviceCase{"OtherTabletNextTick", true, "iPad4,1", 0.05f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the guess-later requests of the bar.
class LaterRequests : public cocos2d::Ref {
public:
    LaterRequests() {
        // The null sender accepts the notification from any sender. The centre does not retain its
        // observer, so the destructor has to unregister this object before it goes out of scope.
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, callfuncO_selector(LaterRequests::onLater), "GameboardNotification_ShowGuessLaterPopup", nullptr);
    }
    ~LaterRequests() override {
        cocos2d::__NotificationCenter::getInstance()->removeObserver(this, "GameboardNotification_ShowGuessLaterPopup");
    }
    void onLater(cocos2d::Ref*) { ++count; }
    int count = 0;
};

TEST_F(GuessingControlsTest, OnTheGuessingBoardTheLaterButtonTakesTheCornerAndAsksForItsPopup) {
    LaterRequests requests;
    // Unlike the fast-forward test, this one does not call setShowFFButton(true) first, and the
    // later button is then the one expected in the shared corner.
    controls->showPlaybackControls();
    stepFrame();
    EXPECT_TRUE(controls->getLaterButton()->isVisible());
    EXPECT_FALSE(controls->getFastForwardButton()->isVisible());
    tap(worldBox(controls->getLaterButton()).origin + Vec2(4, 4));
    // Exactly one request is expected, so a tap that posted twice would fail as well.
    EXPECT_EQ(requests.count, 1);
    EXPECT_FALSE(fake->isFastPlay());
}

}  // namespace
