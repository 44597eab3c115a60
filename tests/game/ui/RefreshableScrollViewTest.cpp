/*
 * Drives a pull-to-refresh list with simulated touches and checks where its content rests, what
 * its header shows and how often it asks the game to refresh. A pull is a touch down, a move and
 * an up; a long enough one fires GameRefreshStartEvent through EventManager, where StartListener
 * counts it, and the content is then held until GameRefreshEndEvent arrives or a wait runs out.
 * Tests advance time by stepping frames, so spring-backs and waits need enough of them before a
 * result is read. The last test drives the header, RefreshMenu, on its own.
 */
#include "game/ui/RefreshableScrollView.h"

#include <gtest/gtest.h>

#include <functional>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "EventManager.h"
#include "GameRefreshEndEvent.h"
#include "GameRefreshStartEvent.h"
#include "LocalizationManager.h"
#include "game/ui/ArtFixture.h"
#include "game/ui/RefreshMenu.h"

using namespace cocos2d;

namespace {

// Counts the refresh requests of the view.
class StartListener {
public:
    StartListener() { EventManager::GetInstance()->RegisterForEvent(this, &StartListener::on); }
    // Registration hands EventManager a bare pointer, so the same pair must be unregistered before
    // the listener dies, or a later event would reach a destroyed object.
    ~StartListener() { EventManager::GetInstance()->UnRegisterForEvent(this, &StartListener::on); }
    void on(GameRefreshStartEvent*) {
        // Counted before the callback runs, so the request is on record even if the callback drops
        // the view.
        ++starts;
        if (then) then();
    }
    int starts = 0;
    // What the game does next, inside its handler.
    std::function<void()> then;
};

// A 300 x 200 view at (90, 60) (top edge at y 260) over 300 x 400 of red content. The header's
// background is blue (0, 141, 207) and half the visible height tall.
class RefreshableScrollViewTest : public gametest::ArtFixture {
protected:
    static constexpr float kTop = 260;

    // The art and the font are registered before make(), so they are there when the view is built.
    // The arrow is yellow and the spinner green, so neither can pass for the blue that headerShows
    // looks for.
    void SetUp() override {
        ArtFixture::SetUp();
        frame("fill_rect.png", 10, 10);
        frame("arrow.png", 10, 10, 255, 255, 0);
        frame("loading_spinner.png", 10, 10, 0, 255, 0);
        file("left_stretcher.png", 10, 10);
        font("Gotham-Black.ttf");
        view = make();
        scene()->addChild(view);
        stepFrame();
    }

    RefreshableScrollView* make() {
        RefreshableScrollView* v = RefreshableScrollView::create(0);
        EXPECT_NE(v, nullptr);
        v->setDirection(ui::ScrollView::Direction::VERTICAL);
        v->setBounceEnabled(true);
        v->setContentSize(Size(300, 200));
        v->setPosition(Vec2(90, 60));
        v->setInnerContainerSize(Size(300, 400));
        v->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 300, 400));
        // Comes last because the top position follows from both sizes: 200 - 400 puts the inner
        // container at y = -200.
        v->jumpToTop();
        return v;
    }

    // Distance from the view's top edge down to the content's top edge. At rest the container is
    // at -200, so 260 - (-200 + 400 + 60) = 0; pulled down by 40 it is at -240 and the result is
    // 40. The 400 is the content height from make(), so the result holds for that height only.
    float pulled() const { return kTop - (view->getInnerContainerPosition().y + 400 + 60); }
    void frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) stepFrame(dt);
    }
    // One drag step of the given length downwards, from the middle of the view.
    void pull(float by) {
        down(240, 200);
        move(240, 200 - by);
    }
    // Takes the whole distance dragged so far, so that the finger lifts where the last move left
    // it.
    void release(float by) { up(240, 200 - by); }
    // Steps a frame first, so the pixel shows the current state and any running movement advances
    // by that frame. The column x = 380 lies just inside the view's right edge at 390.
    bool headerShows(int y) {
        stepFrame();
        return isColor(readFrame(), 380, y, 0, 141, 207);
    }
    std::string headerText() const { return view->getHeader()->getTextLabel()->getString(); }
    // Whatever language an earlier test loaded: the text of the key, or the key itself.
    static std::string text(const char* key) {
        return LocalizationManager::GetInstance()->GetLanguageString(key);
    }

    // Not an owning pointer: the scene keeps the view alive, so it must not be used once the view
    // is removed.
    RefreshableScrollView* view = nullptr;
    StartListener listener;
};

TEST_F(RefreshableScrollViewTest, APullShorterThanTheThresholdSpringsBackWithoutARefresh) {
    pull(40);
    EXPECT_FLOAT_EQ(pulled(), 40);
    EXPECT_TRUE(headerShows(static_cast<int>(kTop) - 20)) << "the header shows above the content";
    release(40);
    // 120 frames of 1/60 s give the spring-back two seconds.
    frames(120);
    EXPECT_EQ(listener.starts, 0);
    EXPECT_NEAR(pulled(), 0, 0.5f);
    EXPECT_FALSE(headerShows(static_cast<int>(kTop) - 20));
    EXPECT_TRUE(view->getHeader()->getArrow()->isVisible());
}

TEST_F(RefreshableScrollViewTest, APullPastTheThresholdAsksOnceAndHoldsUntilTheEndEvent) {
    pull(50);
    move(240, 149);  // past 48 the arrow turns up and the content holds
    EXPECT_FLOAT_EQ(view->getHeader()->getArrow()->getRotation(), 180);
    EXPECT_EQ(headerText(), text("refresh_slider.release"));
    EXPECT_FLOAT_EQ(pulled(), 50);
    // 200 - 51 = 149, the point of the last move, although the content stayed at 50.
    release(51);
    EXPECT_EQ(listener.starts, 1);
    frames(120);
    EXPECT_EQ(listener.starts, 1);
    EXPECT_FLOAT_EQ(pulled(), 50) << "held while the refresh runs";
    EXPECT_TRUE(view->getHeader()->getSpinner()->isVisible());
    EXPECT_FALSE(view->getHeader()->getArrow()->isVisible());
    EXPECT_EQ(headerText(), text("refresh_slider.updating"));
    EXPECT_TRUE(headerShows(static_cast<int>(kTop) - 30));

    GameRefreshEndEvent end;
    EventManager::GetInstance()->FireEvent(&end);
    frames(120);
    EXPECT_NEAR(pulled(), 0, 0.5f);
    EXPECT_FALSE(view->getHeader()->getSpinner()->isVisible());
    EXPECT_TRUE(view->getHeader()->getArrow()->isVisible());
    EXPECT_FLOAT_EQ(view->getHeader()->getArrow()->getRotation(), 0);
    EXPECT_EQ(headerText(), text("refresh_slider.pull"));
    EXPECT_FALSE(view->isWindowOpen());
    EXPECT_EQ(listener.starts, 1);
}

TEST_F(RefreshableScrollViewTest, TapsAndDragsOnAListHeldForARefreshAskForNoMore) {
    pull(50);
    release(50);
    ASSERT_EQ(listener.starts, 1);
    // Every touch here ends in an up, the same event that asked for the refresh, so the count
    // shows that a held list ignores it.
    down(240, 180);  // taps on the held list
    up(240, 180);
    down(200, 120);
    up(200, 120);
    down(240, 200);  // a short drag downwards, lifted
    move(240, 195);
    up(240, 195);
    frames(30);
    EXPECT_EQ(listener.starts, 1);
    EXPECT_TRUE(view->getHeader()->getSpinner()->isVisible());

    GameRefreshEndEvent end;
    EventManager::GetInstance()->FireEvent(&end);
    frames(120);
    pull(50);
    release(50);
    EXPECT_EQ(listener.starts, 2) << "once the refresh has ended a new pull asks again";
}

TEST_F(RefreshableScrollViewTest, PullingPast57Point6WhileHoldingStartsTheSpringBack) {
    pull(60);
    EXPECT_FLOAT_EQ(pulled(), 60);
    // One move to 60 is still applied in full; it is the next move, to 61, that sets off the
    // spring-back while the finger is down.
    move(240, 139);
    frames(60);
    EXPECT_LT(pulled(), RefreshableScrollView::kPullThreshold) << "springing back under the finger";
    release(61);
    EXPECT_EQ(listener.starts, 0);
}

TEST_F(RefreshableScrollViewTest, WithoutAnEndEventTheContentSpringsBackAfter5SecondsThen15) {
    pull(50);
    release(50);
    ASSERT_EQ(listener.starts, 1);
    frames(49, 0.1f);  // 4.9 s after the drag
    EXPECT_FLOAT_EQ(pulled(), 50);
    // Two more seconds cross the 5-second mark and leave time for the spring-back to finish.
    frames(20, 0.1f);
    EXPECT_NEAR(pulled(), 0, 0.5f);
    EXPECT_FALSE(view->isWindowOpen());

    pull(50);
    release(50);
    ASSERT_EQ(listener.starts, 2);
    // The wait grows on the same view after the first one ran out, so this pull must follow the
    // other in one test.
    frames(149, 0.1f);  // 14.9 s
    EXPECT_FLOAT_EQ(pulled(), 50);
    frames(20, 0.1f);
    EXPECT_NEAR(pulled(), 0, 0.5f);
}

TEST_F(RefreshableScrollViewTest, TheHeaderSitsFivePointsAboveTheContent) {
    EXPECT_FLOAT_EQ(view->getHeader()->getPositionY(), 405);
    // Setting the same size again must not add the 5 points twice: 400 + 5 stays 405, and 250 + 5
    // gives 255 below.
    view->setInnerContainerSize(Size(300, 400));
    EXPECT_FLOAT_EQ(view->getHeader()->getPositionY(), 405);
    view->setInnerContainerSize(Size(300, 250));
    EXPECT_FLOAT_EQ(view->getHeader()->getPositionY(), 255);
    EXPECT_EQ(view->getInnerContainerSize(), Size(300, 250));
}

// The main screen is built again after a language change: its new list has the size of the old one.
TEST_F(RefreshableScrollViewTest, ASecondViewOfTheSameSizeStillSizesItsContent) {
    view->removeFromParent();
    RefreshableScrollView* rebuilt = make();
    EXPECT_EQ(rebuilt->getInnerContainerSize(), Size(300, 400));
    scene()->addChild(rebuilt);
    const cctest::RgbaImage f = [&] {
        stepFrame();
        return readFrame();
    }();
    EXPECT_TRUE(isColor(f, 240, 100, 255, 0, 0));
}

// The game may answer a refresh at once and rebuild its screen inside the handlers: the scene held the
// view's only reference, and the release that asked must still finish.
TEST_F(RefreshableScrollViewTest, AGameThatDropsTheViewInsideTheRefreshHandlersEndsTheReleaseCleanly) {
    listener.then = [this] {
        GameRefreshEndEvent end;
        EventManager::GetInstance()->FireEvent(&end);
        view->removeFromParent();
        // From here pulled() and headerShows() have no view to work on; the rest of the test uses
        // only screen touches and the counter.
        view = nullptr;
    };
    pull(50);
    release(50);
    EXPECT_EQ(listener.starts, 1);
    // Cleared after the release has returned, not inside the handler, where it would destroy the
    // function being run.
    listener.then = nullptr;
    // 40 seconds, longer than the 5 and 15 second waits, so a timer left over from the dropped
    // view would have fired by now.
    frames(400, 0.1f);
    pull(50);
    release(50);
    EXPECT_EQ(listener.starts, 1) << "a dropped view asks no more";
}

class RefreshMenuArt : public gametest::ArtFixture {};

TEST_F(RefreshMenuArt, TheArrowTurnsOnceEachWayAndHidingTheSpinnerStopsEveryTurn) {
    frame("fill_rect.png", 10, 10);
    frame("arrow.png", 10, 10);
    frame("loading_spinner.png", 10, 10);
    RefreshMenu* menu = RefreshMenu::create();
    ASSERT_NE(menu, nullptr);
    scene()->addChild(menu);
    EXPECT_EQ(menu->getContentSize(), Size(480, 160));
    EXPECT_EQ(menu->getArrow()->getPosition(), Vec2(96, 160.0f / 7));
    // The second call must leave the arrow at 180 rather than add another half turn.
    menu->RotateArrowUp();
    menu->RotateArrowUp();
    EXPECT_FLOAT_EQ(menu->getArrow()->getRotation(), 180);
    menu->RotateArrowDown();
    menu->RotateArrowDown();
    EXPECT_FLOAT_EQ(menu->getArrow()->getRotation(), 0);
    menu->ShowSpinner();
    menu->ShowSpinner();
    // An action's first tick only starts its clock, so an empty frame is spent on it and the next
    // 0.4 s count in full: 180 x 0.4 / 0.8 = 90.
    stepFrame(0.0f);
    stepFrame(0.4f);
    EXPECT_FLOAT_EQ(menu->getSpinner()->getRotation(), 90);  // half a turn per 0.8 s
    menu->HideSpinner();
    stepFrame(0.4f);
    EXPECT_FLOAT_EQ(menu->getSpinner()->getRotation(), 90) << "both turns stopped";
    EXPECT_FALSE(menu->getSpinner()->isVisible());
}

}  // namespace
