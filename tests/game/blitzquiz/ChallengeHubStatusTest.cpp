// The hub, its trophy and the main screen's challenge row through the challenge's statuses, the "New"
// tag and the special event, on the real screens, logged in on the loopback server whose challenge has
// ten drawings with milestones at 5 and 10, three bonus drawings and three "New" showings.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "BlitzquizMenu.h"
#include "BlitzquizProgressMenu.h"
#include "BlitzquizStartScreen.h"
#include "ChallengeDashboardScreen.h"
#include "ChallengeHubFixture.h"
#include "ChallengeMenu.h"
#include "ChallengeRestrictionPopup.h"
#include "DisplaySettings.h"
#include "ExperimentManager.h"
#include "Fonts.h"
#include "Game.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "KDEventsManager.h"
#include "KDQuestEventsData.h"
#include "LocalizationManager.h"
#include "ServerBlobOps.h"
#include "SpecialEventMenu.h"
#include "StringTable.h"
#include "TitleBar.h"
#include "TrophyIcon.h"
#include "UserManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/ProgressBarV2.h"
#include "game/view/screens/ScreenManager.h"
#include "ui/ScrollView.h"

namespace gametest {
namespace {

int StatusGifts(const cocos2d::Node* root) {
    int gifts = 0;
    cocos2d::SpriteFrame* gift =
        cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("Gift_Green.png");
    for (const cocos2d::Node* child : root->getChildren()) {
        const auto* sprite = dynamic_cast<const cocos2d::Sprite*>(child);
        gifts += sprite != nullptr && sprite->isVisible() && sprite->isFrameDisplayed(gift);
        gifts += StatusGifts(child);
    }
    return gifts;
}

void StatusLabels(const cocos2d::Node* root, std::vector<std::string>& texts) {
    for (const cocos2d::Node* child : root->getChildren()) {
        if (const auto* label = dynamic_cast<const cocos2d::Label*>(child))
            texts.push_back(label->getString());
        StatusLabels(child, texts);
    }
}

bool StatusShows(const cocos2d::Node* root, const std::string& text) {
    std::vector<std::string> texts;
    StatusLabels(root, texts);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class ChallengeHubStatusTest : public ChallengeHubFixture {
protected:
    void Configure(gameserver::Options& options) override {
        ChallengeHubFixture::Configure(options);
        gameserver::Challenge& challenge = *options.challenge;
        challenge.milestones.push_back({10, 1, 3});
        for (int n = 1; n <= 3; ++n)
            challenge.bonusDrawings.push_back(
                {"900001:bonus" + std::to_string(n), "artist", static_cast<long long>(kArtist), 2, "track"});
        challenge.newTagSessions = 3;
    }
    void SetUp() override {
        ChallengeHubFixture::SetUp();
        env.push_back(std::make_unique<ScopedEnv>("CC_STATIC_URL", (server->BaseURL() + "static").c_str()));
    }
    // The hub's menu built anew, as after a logout.
    static void Rebuild(ChallengeDashboardScreen* hub) {
        hub->getMenu()->LoggedOut(nullptr);
        hub->screenWillAppear();
    }
    // A special event running for the player, with one challenge and an icon file whose name needs
    // escaping; its "Challenges" part not yet completed.
    static void RunEvent() {
        rapidjson::Document document;
        document.Parse(
            R"({"ID":5,"challenges":[{"ID":1,"name":"Fair part","drawings":[{"k":"k1","c":1}]}],)"
            R"("event":{"name":"Fair","filename":"spring fair.png"},"rewards":{"draw":2,"challenges":3}})");
        KDEventsManager::ParseKDEventsJson(document);
        GameConstants::SetQuestEndTime(static_cast<int>(YondelServer::GetNow()) + 86400);
        KDEventsManager::EnableEvents();
        ASSERT_TRUE(KDEventsManager::IsEventsEnabled());
    }
    static void SetVariant(ExperimentManager::GameExperiments index, int variant) {
        SetupDefaultExperiments();
        rapidjson::Document data;
        data.Parse(
            ("{\"" + _experiments[index] + "\":{\"variant\":" + std::to_string(variant) + "}}").c_str());
        ExperimentManager::getInstance()->parseRPOXCallResponse(data);
    }
    static void Guessed(int weekly, int bonus) {
        SetMetric("drawingsGuessed", weekly);
        SetMetric("bonusDrawingsGuessed", bonus);
    }
};

struct BonusCase {
    const char* name;
    int bonusGuessed;
    int status;
};

// Once the weekly drawings are all guessed the row names the bonus part and its bar counts the bonus
// drawings without milestone gifts.
TEST_P(ChallengeHubStatusTest, TheBonusPartShowsTheBonusRowAndABarWithoutGifts) {
    const BonusCase cases[] = {{"BonusUnlocked", 0, 3}, {"BonusStarted", 1, 4}, {"BonusDone", 3, 5}};
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->getMenu()->getProgressBar(), nullptr);
    EXPECT_EQ(StatusGifts(hub->getMenu()->getProgressBar()), 2);
    for (const BonusCase& bonus : cases) {
        SCOPED_TRACE(bonus.name);
        Guessed(10, bonus.bonusGuessed);
        ASSERT_EQ(Manager()->GetCurrentChallengeStatus(), bonus.status);
        Rebuild(hub);
        BlitzquizMenu* menu = hub->getMenu();
        EXPECT_EQ(menu->getRowText()->getString(), Text("weekly_challenge.menu.row_bonus"));
        ASSERT_NE(menu->getProgressBar(), nullptr);
        EXPECT_EQ(StatusGifts(menu->getProgressBar()), 0);
        EXPECT_FALSE(menu->getTimerIcon()->isVisible());
    }
}

// "New" shows on the first three builds of the challenge's row, then never; a logout builds anew.
TEST_P(ChallengeHubStatusTest, TheNewTagShowsOnThreeBuildsThenNever) {
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->getMenu()->getNewTag()->isVisible());
    hub->screenWillAppear();
    EXPECT_TRUE(hub->getMenu()->getNewTag()->isVisible());
    for (bool shown : {true, true, false, false}) {
        Rebuild(hub);
        EXPECT_EQ(hub->getMenu()->getNewTag()->isVisible(), shown);
    }
    EXPECT_EQ(Metric("newTagSession"), 3);
}

struct EventCase {
    const char* name;
    bool enabled;
    // The event's "Challenges" part is completed while the hub is in the navigation stack.
    bool challengesDone;
};

// The hub with an event menu at the event's experiment position 1: off, the timed mode's menu stays at
// the top and no event menu is shown; on, the event's menu goes above it; with the event's challenges
// done it is built anew when the hub shows again, reads as completed and comes right below.
TEST_P(ChallengeHubStatusTest, TheEventMenuTakesItsPlaceOnTheHub) {
    const EventCase cases[] = {{"Off", false, false}, {"OnFirst", true, false}, {"Done", true, true}};
    SetVariant(ExperimentManager::KD_EVENT_SURFACING_GUESS, 1);
    for (const EventCase& event : cases) {
        SCOPED_TRACE(event.name);
        if (event.enabled) {
            RunEvent();
        } else {
            KDEventsManager::Reset();
        }
        ScreenManager::sharedManager()->clearScreen();
        ChallengeDashboardScreen* hub = EnterHub();
        ASSERT_NE(hub, nullptr);
        if (event.challengesDone) {
            KDEventsManager::GetKDQuestEventsData()->CompleteEventType(KDEventsManager::kChallenges);
            hub->screenWillAppear();
        }
        const float menuTop = hub->getMenu()->getPositionY();
        const float barBottom = hub->getTitleBar()->getPositionY();
        const cocos2d::Node* eventMenu = hub->getChildByName(ChallengeDashboardScreen::kEventMenuName);
        if (!event.enabled) {
            EXPECT_EQ(eventMenu, nullptr);
            EXPECT_NEAR(menuTop, barBottom - DisplaySettings::DoubleMarginY, 0.5f);
        } else if (eventMenu != nullptr) {
            EXPECT_TRUE(eventMenu->isVisible());
            EXPECT_EQ(StatusShows(eventMenu, Text("events.completed")), event.challengesDone);
            EXPECT_EQ(StatusShows(eventMenu, "Fair part"), !event.challengesDone);
            if (event.challengesDone) {
                EXPECT_LT(eventMenu->getPositionY(),
                          menuTop - hub->getMenu()->getContentSize().height + 0.5f);
            } else {
                EXPECT_GT(eventMenu->getPositionY(), menuTop);
            }
        } else {
            ADD_FAILURE() << "no event menu";
        }
        Board()->setState(GameboardModel::STATE_MAIN, false, true);
        ASSERT_TRUE(PumpUntil([] { return Hub() == nullptr; }, 120));
    }
}

struct RowCase {
    const char* name;
    bool event;
    bool tablet;
    const char* folder;
    const char* line;
};

// The main screen's row: the trophy and the weekly line, or with an event its icon from the static host
// (the large art's folder on tablets, the address every screen of the event fetches) and the event's line.
TEST_P(ChallengeHubStatusTest, TheChallengeRowShowsTheEventOrTheTrophy) {
    const RowCase cases[] = {{"Trophy", false, false, "", "weekly_challenge.main_menu.s1"},
                             {"EventIcon", true, false, "768x1024", "weekly_challenge.main_menu.s3"},
                             {"TabletEventIcon", true, true, "1536x2048", "weekly_challenge.main_menu.s3"}};
    const bool wasTablet = DisplaySettings::isIPad;
    for (const RowCase& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.event) {
            RunEvent();
        } else {
            KDEventsManager::Reset();
        }
        DisplaySettings::isIPad = row.tablet;
        ChallengeMenu* menu = ChallengeMenu::create();
        DisplaySettings::isIPad = wasTablet;
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->showsEvent(), row.event);
        EXPECT_TRUE(StatusShows(menu, Text(row.line)));
        if (row.event) {
            EXPECT_EQ(menu->getIconURL(),
                      server->BaseURL() + "static/events/icons/" + row.folder + "/spring%20fair.png");
        } else {
            EXPECT_TRUE(menu->getIconURL().empty());
        }
    }
}

// The start screen's block follows the status: "n/ N" with a gift per milestone for the weekly
// drawings; the next-challenge header once they are done; the bonus header, then the bonus count
// without gifts; the play button hidden when nothing is left.
TEST_P(ChallengeHubStatusTest, TheStartScreenFollowsTheStatus) {
    struct StartCase {
        const char* name;
        int weekly;
        int bonus;
        const char* header;
        const char* count;
        int gifts;
        bool play;
    };
    const StartCase cases[] = {
        {"Started", 3, 0, "", "3/ 10", 2, true},
        {"BonusUnlocked", 10, 0, "weekly_challenge.progress_screen.bonus_unlocked", "0/ 3", 0, true},
        {"BonusStarted", 10, 1, "", "1/ 3", 0, true},
        {"AllDone", 10, 3, "weekly_challenge.progress_screen.next_challenge", "3/ 3", 0, false}};
    BlitzquizStartScreen* start = EnterStart();
    ASSERT_NE(start, nullptr);
    for (const StartCase& status : cases) {
        SCOPED_TRACE(status.name);
        Guessed(status.weekly, status.bonus);
        start->screenWillAppear();
        BlitzquizProgressMenu* progress = start->getProgressMenu();
        EXPECT_EQ(progress->getHeaderTitle(), *status.header == '\0' ? "" : Text(status.header));
        EXPECT_NE(progress->getDrawingsText().find(status.count), std::string::npos)
            << progress->getDrawingsText();
        EXPECT_EQ(StatusGifts(progress), status.gifts);
        EXPECT_EQ(start->getPlayButton()->isVisible(), status.play);
        if (status.weekly == 10) {
            EXPECT_EQ(start->getTitleLabel()->getString(), Text("weekly_challenge.menu.row_bonus"));
        }
        cocos2d::ui::ScrollView* column = start->getScrollView();
        EXPECT_NEAR(column->getPositionY() + column->getContentSize().height,
                    start->getBand()->getPositionY(), 0.5f);
    }
}

// The main screen's row opens the hub with the load timer running; the start screen stops it.
TEST_P(ChallengeHubStatusTest, TheRowsLoadTimerRunsUntilTheStartScreenShows) {
    const auto timer = [] {
        const auto& timers = Game::DebugTimers();
        const auto found = timers.find(ChallengeMenu::kLoadTimer);
        return found == timers.end() ? Game::_KD_DEBUG_TS{} : found->second;
    };
    const int before = timer().count;
    ChallengeMenu* row = ChallengeMenu::create();
    ASSERT_NE(row, nullptr);
    row->setPosition(0, cocos2d::Director::getInstance()->getVisibleSize().height / 2);
    cocos2d::Director::getInstance()->getRunningScene()->addChild(row, 1);
    TapAt(WorldCentre(row->getPopup()->GetPopup()->getChildren().back()->getChildren().front()));
    row->removeFromParent();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_CHALLENGE_DASHBOARD);
    EXPECT_NE(timer().start.seconds, 0);
    ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
    const cocos2d::Rect hubRow = RowBox(Hub()->getMenu()->getPopup());
    TapAt(cocos2d::Vec2(hubRow.getMidX(), hubRow.getMidY()));
    ASSERT_TRUE(PumpUntil([] { return Start() != nullptr; }, 120));
    EXPECT_EQ(timer().count, before + 1);
    EXPECT_EQ(timer().start.seconds, 0);
}

// A player count answered 500 leaves the count hidden.
TEST_P(ChallengeHubStatusTest, APlayerCountThatFailsStaysHidden) {
    server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::ServerError, 0, nullptr,
                                              "mobile_controller/count_players_challenge_started"});
    BlitzquizStartScreen* start = EnterStart();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_GE(Received("count_players_challenge_started"), 1);
    EXPECT_FALSE(start->getPlayerCount()->isVisible());
}

// A play title too wide for the button takes size 8, one too wide at 8 takes 6, and the size never grows
// back for a shorter title.
TEST_P(ChallengeHubStatusTest, ALongPlayTitleShrinksAndStaysSmall) {
    BlitzquizStartScreen* start = EnterStart();
    ASSERT_NE(start, nullptr);
    CustomButton* play = start->getPlayButton();
    const float button = play->getNormalButtonSize().width;
    cocos2d::Label* probe = cocos2d::Label::createWithTTF("WWWWWWWWWW", Fonts::GOTHAM_BLACK, 10);
    ASSERT_NE(probe, nullptr);
    const float letter = probe->getContentSize().width / 10;
    ASSERT_GT(letter, 0);
    // Letters for a title of the share of the button's width at size 10.
    const auto title = [button, letter](float share) {
        return std::string(static_cast<size_t>(std::ceil(share * button / letter)), 'W');
    };
    StringTable& table = LocalizationManager::GetInstance()->GetStringTable();
    const struct {
        const char* name;
        int bonus;
        const char* key;
        std::string text;
        float size;
    } cases[] = {{"WideAtTen", 0, "weekly_challenge.home_screen.start_bonus_challenge", title(1.1f), 8},
                 {"WideAtEight", 1, "weekly_challenge.home_screen.continue_bonus_challenge", title(1.5f), 6},
                 {"Short", 0, "weekly_challenge.home_screen.start_bonus_challenge", "Go", 6}};
    for (const auto& shown : cases) {
        SCOPED_TRACE(shown.name);
        table.GetNode(shown.key, true)->value = shown.text;
        Guessed(10, shown.bonus);
        start->screenWillAppear();
        EXPECT_EQ(play->getTitleText(), shown.text);
        EXPECT_EQ(play->getTitleFontSize(), shown.size);
        EXPECT_FALSE(play->isContentLarger());
    }
}

// Without a challenge record the start screen names the mode and offers no play and no progress.
TEST_P(ChallengeHubStatusTest, WithoutAChallengeTheStartScreenOffersNothing) {
    Manager()->OnLogOut();
    Board()->setState(GameboardModel::STATE_BLITZQUIZ_START, false, true);
    ASSERT_TRUE(PumpUntil([] { return Start() != nullptr; }, 120));
    BlitzquizStartScreen* start = Start();
    EXPECT_EQ(start->getTitleLabel()->getString(), Text("weekly_challenge.menu.row"));
    EXPECT_FALSE(start->getPlayButton()->isVisible());
    EXPECT_EQ(start->getProgressMenu()->getContentSize().height, 0);
}

struct PlayCase {
    const char* name;
    int weekly;
    int bonus;
    bool popup;
    GameboardModel::State then;
};

// Play with the entry restriction on (3 waiting games allowed, 5 drawings free) and 5 games waiting: all
// drawings done does nothing; the 6th drawing is refused with the count of games to play first, and the
// refusal's Okay returns to the start state; the 5th drawing starts the run.
TEST_P(ChallengeHubStatusTest, PlayFollowsTheStatusAndTheEntryRestriction) {
    const PlayCase cases[] = {{"AllDone", 10, 3, false, GameboardModel::STATE_BLITZQUIZ_START},
                              {"SixthDrawing", 5, 0, true, GameboardModel::STATE_BLITZQUIZ_START},
                              {"FifthDrawing", 4, 0, false, GameboardModel::STATE_BLITZQUIZ}};
    rapidjson::Document restriction;
    restriction.Parse(R"({"configs":{"all_time_cid":"at_1","entry_config":{"enabled":1,"active_games":3,)"
                      R"("inital_free_guesses":5}}})");
    Manager()->ParseConfigJson(restriction);
    GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    ASSERT_NE(list, nullptr);
    for (uint64_t opponent = 1; opponent <= 5; ++opponent) {
        const std::string key = std::to_string(account.userId) + ":game_" + std::to_string(opponent);
        auto* game = new GameData();
        game->SetGameKey(key);
        game->GetUser(1).UserID = account.userId;
        game->GetUser(2).UserID = 600000 + opponent;
        game->SetCurrentPlayer(1);
        GameDataManager::GetInstance()->AddNewGameToList(game);
        list->AddGameToGameList(key.c_str(), 600000 + opponent, false, false, 0);
    }
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    for (const PlayCase& play : cases) {
        SCOPED_TRACE(play.name);
        Guessed(play.weekly, play.bonus);
        BlitzquizStartScreen* start = EnterStart();
        ASSERT_NE(start, nullptr);
        XTracker::GetTracker()->ClearLoggedCounts();
        start->OnContinueButtonClicked(nullptr);
        EXPECT_EQ(Board()->getState(), play.then);
        auto* popup = dynamic_cast<ChallengeRestrictionPopup*>(scene->getChildByTag(TitleBar::kMenuTag));
        EXPECT_EQ(popup != nullptr, play.popup);
        if (popup == nullptr) continue;
        EXPECT_EQ(popup->getLocalZOrder(), 5);
        EXPECT_EQ(popup->getBody(),
                  LocalizationManager::GetInstance()->FormatString(
                      Text("weekly_challenge.home_screen.requirements.error"), "pending_games", 2));
        EXPECT_EQ(LoggedCount(Manager()->GetCounterName(), Manager()->GetCurrentChallengeLeaderboardId(),
                              "draw_popup"),
                  1);
        popup->OnClickHandler(popup->getOkayTag(), kActionRowBody, nullptr, nullptr);
        EXPECT_EQ(scene->getChildByTag(TitleBar::kMenuTag), nullptr);
        EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    }
    EXPECT_EQ(runsStarted, 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, ChallengeHubStatusTest, ::testing::ValuesIn(kHubWindows), HubWindowName);

// The special event's challenge menu on the hub, in landscape windows: one tap on the running
// challenge, counted where it lands, at the server and in the board's states.
class EventHubTest : public ChallengeHubStatusTest {
protected:
    // The event's one challenge of two drawings; the first has no key when asked.
    void StartEvent(bool firstHasKey) {
        const std::string first =
            firstHasKey ? R"({"k":")" + DrawingKey(1) + R"(","c":1})" : std::string(R"({"c":1})");
        const std::string document =
            R"({"ID":5,"challenges":[{"ID":1,"name":"Fair part","drawings":[)" + first + R"(,{"k":")" +
            DrawingKey(2) + R"(","c":1}]}],"event":{"name":"Fair"},"rewards":{"draw":2,"challenges":3}})";
        rapidjson::Document parsed;
        parsed.Parse(document.c_str());
        KDEventsManager::ParseKDEventsJson(parsed);
        GameConstants::SetQuestEndTime(static_cast<int>(YondelServer::GetNow()) + 86400);
        KDEventsManager::EnableEvents();
        ASSERT_TRUE(KDEventsManager::IsEventsEnabled());
        SetVariant(ExperimentManager::KD_EVENT_SURFACING_GUESS, 1);
    }
    // The drawings host's reads of a drawing, by its path.
    int DrawingReads(const std::string& key) {
        const std::string url = ReadChallengeDrawingBlobOp::DrawingURL(key);
        const std::string path = url.substr(url.find("/drawings"));
        int count = 0;
        for (const auto& call : server->GetReceived()) count += call.target == path;
        return count;
    }
    // A finger on the running challenge's row of the hub's event menu.
    void TapRunningChallenge(ChallengeDashboardScreen* hub) {
        auto* menu =
            dynamic_cast<SpecialEventMenu*>(hub->getChildByName(ChallengeDashboardScreen::kEventMenuName));
        ASSERT_NE(menu, nullptr);
        const cocos2d::Rect row = RowBox(menu->getPopup());
        TapAt(cocos2d::Vec2(row.getMidX(), row.getMidY()));
    }
    // The error dialog's button, its lowest text, as the player closes it.
    void CloseErrorDialog() {
        const cocos2d::Label* lowest = nullptr;
        std::function<void(const cocos2d::Node*)> walk = [&](const cocos2d::Node* node) {
            auto* label = dynamic_cast<const cocos2d::Label*>(node);
            if (label != nullptr && !label->getString().empty() &&
                (lowest == nullptr || WorldCentre(label).y < WorldCentre(lowest).y))
                lowest = label;
            for (const cocos2d::Node* child : node->getChildren()) walk(child);
        };
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren())
            if (dynamic_cast<ErrorPopup*>(child) != nullptr) walk(child);
        ASSERT_NE(lowest, nullptr) << "no error dialog";
        TapAt(WorldCentre(lowest));
    }
};

// One tap: the drawing shown is read once and the next one once ahead, and the board is entered once.
TEST_P(EventHubTest, OneTapReadsTheDrawingOnceFetchesTheNextAheadAndEntersTheBoardOnce) {
    StartEvent(true);
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    TapRunningChallenge(hub);
    ASSERT_TRUE(AwaitIdle());
    RunJobs();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(DrawingReads(DrawingKey(1)), 1);
    EXPECT_EQ(DrawingReads(DrawingKey(2)), 1);
    EXPECT_EQ(runsStarted, 1);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    EXPECT_EQ(KDEventsManager::_KDEventsRunningChallenge.id, 1);
}

// A drawing without a key cannot be read: the tap ends in the load error over the hub, not behind a
// spinner, and the hub takes taps again once the message is closed.
TEST_P(EventHubTest, AKeylessDrawingIsAFailedLoadAndTheHubStaysUsable) {
    StartEvent(false);
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    TapRunningChallenge(hub);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(DrawingReads(DrawingKey(1)) + DrawingReads(DrawingKey(2)), 0);
    EXPECT_FALSE(SpinnerShown());
    EXPECT_TRUE(ShowsError("errors.load_challenge_drawing"));
    EXPECT_EQ(runsStarted, 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_CHALLENGE_DASHBOARD);
    CloseErrorDialog();
    EXPECT_FALSE(ErrorPopup::IsShowing());
    ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
    const cocos2d::Rect weekly = RowBox(Hub()->getMenu()->getPopup());
    TapAt(cocos2d::Vec2(weekly.getMidX(), weekly.getMidY()));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

INSTANTIATE_TEST_SUITE_P(Windows, EventHubTest, ::testing::Values(kHubWindows[1], kHubWindows[2]),
                         HubWindowName);

// The trophy's badge: the timer to the upper right of the cup, the lock lower and further left while
// turns are missing, none once the challenge is completed.
class LockedTrophyTest : public ChallengeHubStatusTest {
protected:
    int MinTurns() const override { return 10; }
};

TEST_P(LockedTrophyTest, TheBadgeFollowsTheLockTheTimerAndTheEnd) {
    EnterHub();
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    TrophyIcon* trophy = TrophyIcon::create();
    ASSERT_NE(trophy, nullptr);
    cocos2d::Director::getInstance()->getRunningScene()->addChild(trophy);
    trophy->setPosition(100, 100);
    user->SetTurnCounter(10);
    trophy->UpdateHud();
    ASSERT_TRUE(trophy->getBadge()->isVisible());
    const cocos2d::Vec2 cup = WorldCentre(trophy->getTrophy());
    const cocos2d::Vec2 timer = WorldCentre(trophy->getBadge());
    EXPECT_GT(timer.x, cup.x);
    EXPECT_GT(timer.y, cup.y);
    user->SetTurnCounter(7);
    trophy->UpdateHud();
    ASSERT_TRUE(trophy->isLockShown());
    const cocos2d::Vec2 lock = WorldCentre(trophy->getBadge());
    EXPECT_LT(lock.x, timer.x);
    EXPECT_LT(lock.y, timer.y);
    user->SetTurnCounter(10);
    SetMetric("drawingsGuessed", 10);
    trophy->UpdateHud();
    EXPECT_FALSE(trophy->getBadge()->isVisible());
    trophy->removeFromParent();
}

INSTANTIATE_TEST_SUITE_P(Windows, LockedTrophyTest, ::testing::Values(kHubWindows[0]), HubWindowName);

}  // namespace
}  // namespace gametest
