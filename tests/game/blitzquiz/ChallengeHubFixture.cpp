#include "ChallengeHubFixture.h"

#include "2d/Menu.h"
#include "BlitzquizMenu.h"
#include "BlitzquizResultsController.h"
#include "BlitzquizStartController.h"
#include "BlitzquizStartScreen.h"
#include "ChallengeDashboardController.h"
#include "ChallengeDashboardScreen.h"
#include "ConfigDocuments.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"

namespace gametest {

int ChallengeHubFixture::runsStarted = 0;

namespace {

// The timed board: counts the runs that reach it.
class HubBoardStandIn : public AbstractGameboardController {
public:
    // Counts after the base class has started, so a run is counted when the board's state is
    // entered, without a real game board behind it.
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        ++ChallengeHubFixture::runsStarted;
    }
};

}  // namespace

void ChallengeHubFixture::Configure(gameserver::Options& options) {
    BlitzquizFixture::Configure(options);
    // The hub as it stands without a special event; the tests of the event's place on it set one up.
    options.eventsJson = gameserver::kNoEventsDocument;
    if (options.challenge) options.challenge->minTurnCount = MinTurns();
}

void ChallengeHubFixture::SetUp() {
    BlitzquizFixture::SetUp();
    // A failed assertion in the base SetUp returns from that function alone, so it is checked here
    // before the board is used.
    if (HasFatalFailure()) return;
    const HubWindow& window = GetParam();
    ShowAtWindowSize(window.width, window.height, window.tablet);
    // The counter is static and keeps its value from one test to the next.
    runsStarted = 0;
    Board()->setController(GameboardModel::STATE_BLITZQUIZ, new HubBoardStandIn());
    Board()->setController(GameboardModel::STATE_BLITZQUIZ_START, new BlitzquizStartController());
    Board()->setController(GameboardModel::STATE_BLITZQUIZ_RESULTS, new BlitzquizResultsController());
    Board()->setController(GameboardModel::STATE_CHALLENGE_DASHBOARD, new ChallengeDashboardController());
    ScreenManager::sharedManager()->registerScreen(ScreenID::CHALLENGE_DASHBOARD,
                                                   &ChallengeDashboardScreen::createScreen);
    ScreenManager::sharedManager()->registerScreen(ScreenID::BLITZQUIZ_START,
                                                   &BlitzquizStartScreen::createScreen);
}

void ChallengeHubFixture::TearDown() {
    // Puts the clock back to the fixed time, so a test that moved it does not pass its time on.
    YondelServer::SetClock([] { return kServerNow; });
    BlitzquizFixture::TearDown();
}

ChallengeDashboardScreen* ChallengeHubFixture::Hub() {
    INavigationController* stack = ScreenManager::sharedManager()->getNavController();
    // Null while there is no navigation stack or another screen is on top, so callers can poll it
    // from PumpUntil.
    return stack != nullptr ? dynamic_cast<ChallengeDashboardScreen*>(stack->getCurrentNode()) : nullptr;
}

BlitzquizStartScreen* ChallengeHubFixture::Start() {
    INavigationController* stack = ScreenManager::sharedManager()->getNavController();
    return stack != nullptr ? dynamic_cast<BlitzquizStartScreen*>(stack->getCurrentNode()) : nullptr;
}

BlitzquizStartScreen* ChallengeHubFixture::EnterStart() {
    ChallengeDashboardScreen* hub = EnterHub();
    if (hub == nullptr) return nullptr;
    const cocos2d::Rect row = RowBox(hub->getMenu()->getPopup());
    TapAt(cocos2d::Vec2(row.getMidX(), row.getMidY()));
    // EXPECT, as ASSERT cannot be used in a function that returns a value; on a timeout the caller
    // gets null and must check for it.
    EXPECT_TRUE(PumpUntil([] { return Start() != nullptr; }, 120));
    PumpFrames(30);
    return Start();
}

ChallengeDashboardScreen* ChallengeHubFixture::EnterHub() {
    Board()->setState(GameboardModel::STATE_CHALLENGE_DASHBOARD, false, true);
    EXPECT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
    return Hub();
}

void ChallengeHubFixture::TapAt(cocos2d::Vec2 at) {
    const cocos2d::Rect viewport = glView()->getViewPortRect();
    intptr_t id = 0;
    // With a scale of 2, a 320 high design and the viewport at the origin, the world point (100,
    // 80) becomes x = 200 and y = (320 - 80) * 2 = 480.
    float x = at.x * glView()->getScaleX() + viewport.origin.x;
    // The window's y runs down from the top of the design rectangle.
    float y = (glView()->getDesignResolutionSize().height - at.y) * glView()->getScaleY() + viewport.origin.y;
    glView()->handleTouchesBegin(1, &id, &x, &y);
    glView()->handleTouchesEnd(1, &id, &x, &y);
    PumpFrames(1);
}

cocos2d::Rect ChallengeHubFixture::RowBox(MenuPopup* popup) {
    // Needs at least one row, and a child in it: back() and front() are undefined on an empty
    // list.
    const cocos2d::Node* item = popup->GetPopup()->getChildren().back();
    return WorldBox(item->getChildren().front());
}

void ChallengeHubFixture::SetMetric(const char* name, int value) {
    UserManager::GetInstance()->GetLocalUserData()->SetBlitzquizMetric(Manager()->GetCurrentChallengeId(),
                                                                       name, value);
}

cocos2d::Rect ChallengeHubFixture::WorldBox(const cocos2d::Node* node) {
    // The transform carries the node's position, anchor and scale and those of its parents; a
    // rotated node gives the upright box around it.
    return cocos2d::RectApplyAffineTransform(
        cocos2d::Rect(0, 0, node->getContentSize().width, node->getContentSize().height),
        node->getNodeToWorldAffineTransform());
}

cocos2d::Vec2 ChallengeHubFixture::WorldCentre(const cocos2d::Node* node) {
    const cocos2d::Rect box = WorldBox(node);
    return cocos2d::Vec2(box.getMidX(), box.getMidY());
}

cocos2d::Rect ChallengeHubFixture::Window() const {
    return glView()->getVisibleRect();
}

}  // namespace gametest
