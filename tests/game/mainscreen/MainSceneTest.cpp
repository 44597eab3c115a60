#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BadgesMenu.h"
#include "ChallengeMenu.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "GameListManager.h"
#include "GameRefreshStartEvent.h"
#include "GameStuffMenu.h"
#include "LayoutMainScreenEvent.h"
#include "MainScene.h"
#include "MainScreenUIRefreshEvent.h"
#include "MainScreenFixture.h"
#include "StartGameMenu.h"
#include "TheirTurnsMenu.h"
#include "UserManager.h"
#include "YourTurnsMenu.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/RefreshableScrollView.h"
#include "support/InjectedInput.h"
#include "ui/Widget.h"

namespace gametest {
namespace {

constexpr char kQueueRead[] = "mobile_controller/blob/car";

class MainSceneTest : public MainScreenFixture {
protected:
    // The game ids of the your-turn rows, top row first.
    std::vector<std::string> YourRows() const {
        std::vector<std::string> ids;
        for (const auto& [tag, id] : Main()->getYourTurnsMenu()->getRowGames()) ids.push_back(id);
        return ids;
    }
    static int CountOf(const std::vector<std::string>& ids, const std::string& id) {
        return static_cast<int>(std::count(ids.begin(), ids.end(), id));
    }
    int QueueReads() { return Received(kQueueRead); }
    // The pull-to-refresh gesture: the list dragged 51 points down (past the 48-point threshold, short
    // of the spring-back) and let go.
    void Pull() {
        // The player is at the top of the list.
        Main()->getScrollView()->scrollToTop(0.1f, false);
        for (int i = 0; i < 10; ++i) stepFrame();
        down(240, 200);
        move(240, 150);
        move(240, 149);
        up(240, 149);
        stepFrame();
    }
};

// --- Refresh under faults ---

struct QueueFault {
    const char* name;
    bool restart;
    gameserver::FaultKind kind;
};

// Counts the refreshes that pulls ask for.
struct PullCounter {
    void OnStart(GameRefreshStartEvent*) { ++count; }
    int count = 0;
};

class MainSceneRefreshFault : public MainSceneTest, public ::testing::WithParamInterface<QueueFault> {
protected:
    void SetUp() override {
        MainSceneTest::SetUp();
        EventManager::GetInstance()->RegisterForEvent(&pulls, &PullCounter::OnStart);
    }
    void TearDown() override {
        EventManager::GetInstance()->UnRegisterForEvent(&pulls, &PullCounter::OnStart);
        MainSceneTest::TearDown();
    }
    PullCounter pulls;
};

TEST_P(MainSceneRefreshFault, RowsStayTheHeaderClosesAndTheNextMinuteShowsTheNewGame) {
    LogIn();
    const Account b = MakeAccount("b@example.test");
    const Account c = MakeAccount("c@example.test");
    const Account d = MakeAccount("d@example.test");
    const std::string first = ServerGameFrom(b, "first");
    server->ClearReceived();
    Pull();
    EXPECT_EQ(pulls.count, 1);
    ASSERT_TRUE(AwaitIdle());
    ASSERT_TRUE(PumpUntil([&] { return CountOf(YourRows(), first) == 1; }, 600))
        << QueueReads() << " reads; queue " << QueueOf(a.userId) << "; list "
        << GameListManager::GetInstance()->FindLocalGameListState()->ToJson();
    ASSERT_TRUE(AwaitIdle());
    ASSERT_TRUE(PumpUntil([&] { return !Main()->getScrollView()->isWindowOpen(); }, 600));

    const std::string second = ServerGameFrom(c, "second");
    if (GetParam().restart) {
        RestartWithExperiments();
    } else {
        server->GetFaults().Add(
            {GetParam().kind, 0, nullptr, kQueueRead, std::to_string(a.userId) + ":commandqueue"}, 1);
    }
    server->ClearReceived();
    Pull();
    ASSERT_EQ(pulls.count, 2) << "the pull asked for a refresh";
    // The end event closes the header before the scroll view's own limit (15 s after the first pull).
    int frames = 0;
    EXPECT_TRUE(PumpUntil([&] { return ++frames, !Main()->getScrollView()->isWindowOpen(); }, 1200));
    EXPECT_LT(frames, RefreshableScrollView::kLaterWindowSeconds * 60) << "closed by its own time limit";
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(YourRows(), first), 1);
    EXPECT_LE(CountOf(YourRows(), second), 1);

    // A game made meanwhile shows after the next minute of scripted time, every game once.
    const std::string third = ServerGameFrom(d, "third");
    Tick(MainScene::kRefreshInterval);
    ASSERT_TRUE(AwaitIdle());
    ASSERT_TRUE(PumpUntil([&] { return CountOf(YourRows(), third) == 1; }, 600));
    const std::vector<std::string> rows = YourRows();
    EXPECT_EQ(CountOf(rows, first), 1);
    EXPECT_EQ(CountOf(rows, second), 1);
    EXPECT_EQ(CountOf(rows, third), 1);
    EXPECT_EQ(rows.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    QueueRead, MainSceneRefreshFault,
    ::testing::Values(QueueFault{"DropReply", false, gameserver::FaultKind::DropReply},
                      QueueFault{"ServerError", false, gameserver::FaultKind::ServerError},
                      QueueFault{"TruncateBody", false, gameserver::FaultKind::TruncateBody},
                      QueueFault{"ServerRestart", true, gameserver::FaultKind::DropReply}),
    [](const ::testing::TestParamInfo<QueueFault>& info) { return std::string(info.param.name); });

// --- Layout ---

TEST_F(MainSceneTest, WithNoGamesTheTheirTurnSectionTakesNoRoomAndTheContentFillsTheView) {
    LogIn();
    ASSERT_NE(Main()->getBadgesMenu(), nullptr) << "the locale is en_us";
    MainScene* main = Main();
    ASSERT_TRUE(main->getTheirTurnsMenu()->isEmpty());
    EXPECT_TRUE(Texts(main->getTheirTurnsMenu()).empty());
    const float s = main->getStartGameMenu()->getContentSize().height;
    const float y = main->getYourTurnsMenu()->getContentSize().height;
    const float g = main->getGameStuffMenu()->getContentSize().height;
    ASSERT_GT(g, 0) << "the game-stuff card has its rows";
    const float c = main->getChallengeMenu()->getContentSize().height;
    EXPECT_GT(c, 0);
    const float b = main->getBadgesMenu()->getContentSize().height;
    EXPECT_GT(b, 0) << "the badges card has its row";
    const float view = main->getScrollView()->getContentSize().height;
    const float total = main->getScrollView()->getInnerContainerSize().height;
    // The stand-in sections have no height; the badges section keeps its gap; the challenge section
    // counts twice, as the layout's sum has it.
    EXPECT_FLOAT_EQ(total,
                    std::max(view, s + y + 2 * c + g + b + 5 * DisplaySettings::DoubleMarginY + 10 + 40));
    EXPECT_GE(total, view);
    // Start game, your turn, challenge and badges follow each other; the game stuff takes the next
    // place, with nothing kept for the their-turn section.
    EXPECT_FLOAT_EQ(main->getStartGameMenu()->getPositionY(), total - 20);
    EXPECT_FLOAT_EQ(main->getYourTurnsMenu()->getPositionY(), total - 20 - (s + 10));
    EXPECT_FLOAT_EQ(main->getChallengeMenu()->getPositionY(), total - 20 - (s + 10) - (y + 10));
    EXPECT_FLOAT_EQ(main->getBadgesMenu()->getPositionY(), total - 20 - (s + 10) - (y + 10) - (c + 10));
    EXPECT_FLOAT_EQ(main->getGameStuffMenu()->getPositionY(),
                    total - 20 - (s + 10) - (y + 10) - (c + 10) - (b + 10));
}

TEST_F(MainSceneTest, TenLayoutRequestsWithinAFifthOfASecondLayOutOnce) {
    LogIn();
    MainScene* main = Main();
    const int before = main->getLayoutCount();
    for (int i = 0; i < 10; ++i) {
        LayoutMainScreenEvent event;
        EventManager::GetInstance()->FireEvent<LayoutMainScreenEvent>(&event);
        Tick(0.015f);
    }
    EXPECT_EQ(main->getLayoutCount(), before);
    Tick(0.1f);
    EXPECT_EQ(main->getLayoutCount(), before + 1);
    Tick(1.0f);
    EXPECT_EQ(main->getLayoutCount(), before + 1);
}

TEST_F(MainSceneTest, ASavedScrollPositionIsRestoredOnce) {
    LogIn();
    // Enough games that the list scrolls well past the window.
    for (uint64_t opponent = 11; opponent < 31; ++opponent)
        MakeGame(opponent, true, static_cast<int32_t>(kServerNow), static_cast<int32_t>(kServerNow));
    MainScreenUIRefreshEvent refresh;
    EventManager::GetInstance()->FireEvent<MainScreenUIRefreshEvent>(&refresh);
    // The first appearance's scroll to the top runs out first.
    PumpFrames(30);
    RefreshableScrollView* view = Main()->getScrollView();
    const cocos2d::Vec2 scrolled(0, -300);
    view->setInnerContainerPosition(scrolled);

    Board()->setState(GameboardModel::STATE_GAME_START, false, true);
    ASSERT_TRUE(Settled());
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    ASSERT_TRUE(Settled());
    ASSERT_EQ(Main()->getScrollView(), view);
    EXPECT_EQ(view->getInnerContainerPosition(), scrolled);

    // The player scrolls on; later layouts leave the offset alone.
    const cocos2d::Vec2 later(0, -500);
    view->setInnerContainerPosition(later);
    LayoutMainScreenEvent event;
    EventManager::GetInstance()->FireEvent<LayoutMainScreenEvent>(&event);
    Tick(0.3f);
    EXPECT_EQ(view->getInnerContainerPosition(), later);
}

TEST_F(MainSceneTest, TheMinuteRefreshStopsOnAnotherScreenAndRestartsWithAFullMinute) {
    LogIn();
    server->ClearReceived();
    Tick(30);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(QueueReads(), 0);
    Tick(30.2f);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(QueueReads(), 1);

    // Half a minute into the next wait the player leaves; away, no refresh runs.
    Tick(30);
    Board()->setState(GameboardModel::STATE_GAME_START, false, true);
    ASSERT_TRUE(Settled());
    server->ClearReceived();
    for (int i = 0; i < 4; ++i) Tick(30);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(QueueReads(), 0);

    // Back on the main screen the wait starts over: nothing after 59 s, one read after 60.
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    ASSERT_TRUE(Settled());
    Tick(59);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(QueueReads(), 0);
    Tick(1.2f);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(QueueReads(), 1);
}

}  // namespace
}  // namespace gametest
