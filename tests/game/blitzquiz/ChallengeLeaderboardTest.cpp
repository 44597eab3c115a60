// The friends' leaderboard on the timed mode's start screen, logged in on the loopback server as A with
// friends B and C (scores 7 and 5, reported by their own sessions), D and E (no score); B plays under a
// social id, D is the opponent of a running game. What the rows show, where nudges and new games go.
#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "BlitzquizLeaderBoardMenu.h"
#include "BlitzquizManager.h"
#include "BlitzquizMenu.h"
#include "BlitzquizStartScreen.h"
#include "ChallengeDashboardScreen.h"
#include "ChallengeHubFixture.h"
#include "CreateLeaderboardGame.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LeaderboardSelectionPopup.h"
#include "LocalizationManager.h"
#include "Secrets.h"
#include "TitleBar.h"
#include "TrophyIcon.h"
#include "UserManager.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/YesNoPopup.h"
#include "ui/ScrollView.h"

namespace gametest {
namespace {

constexpr uint64_t kBeeSocialId = 5550002;
constexpr const char* kBeeName = "Bartholomew_Bumbleby";

int gGameStarts = 0;

// The game start state: counts its visits.
class BoardGameStartStandIn : public AbstractGameboardController {
public:
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        ++gGameStarts;
    }
};

std::string BoardSigned(const std::string& session) {
    return "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
           gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret()) +
           "&sku=paid&v=1&session_id=" + session + "&";
}

cocos2d::Node* BoardTagged(cocos2d::Node* root, int tag) {
    for (cocos2d::Node* child : root->getChildren()) {
        if (child->getTag() == tag) return child;
        if (cocos2d::Node* found = BoardTagged(child, tag)) return found;
    }
    return nullptr;
}

void BoardLabels(const cocos2d::Node* root, std::vector<std::string>& texts) {
    for (const cocos2d::Node* child : root->getChildren()) {
        if (const auto* label = dynamic_cast<const cocos2d::Label*>(child))
            texts.push_back(label->getString());
        BoardLabels(child, texts);
    }
}

bool BoardShowsFrame(const cocos2d::Node* node, const char* frame) {
    const auto* sprite = dynamic_cast<const cocos2d::Sprite*>(node);
    return sprite != nullptr && sprite->isVisible() &&
           sprite->isFrameDisplayed(cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame));
}

// Holds the server's board calls until the test lets them go (also when the test stops early).
struct BoardGate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    bool released = false;
    void Release() {
        if (!released) open.set_value();
        released = true;
    }
    ~BoardGate() { Release(); }
};

class ChallengeLeaderboardTest : public ChallengeHubFixture {
protected:
    void SetUp() override {
        ChallengeHubFixture::SetUp();
        if (HasFatalFailure()) return;
        gGameStarts = 0;
        Board()->setController(GameboardModel::STATE_GAME_START, new BoardGameStartStandIn());
        bee = SocialFriend();
        cee = MakeAccount("cee@example.test");
        dee = MakeAccount("dee@example.test");
        eee = MakeAccount("eee@example.test");
        ASSERT_TRUE(Report(bee, 7, 40));
        ASSERT_TRUE(Report(cee, 5, 30));
        GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
        ASSERT_NE(list, nullptr);
        for (const Account* player : {&bee, &cee, &dee, &eee})
            list->AddGameToGameList(GameKey(*player).c_str(), player->userId, false, false, 0);
        auto* game = new GameData();
        game->SetGameKey(GameKey(dee));
        game->GetUser(1).UserID = account.userId;
        game->GetUser(2).UserID = dee.userId;
        GameDataManager::GetInstance()->AddNewGameToList(game);
        UserManager::GetInstance()->MapIDToFacebookID(bee.userId, kBeeSocialId);
        Manager()->ClearAllLeaderboardData();
        StoreToken(dee, "dee-device");
        StoreToken(eee, "eee-device");
        server->ClearReceived();
    }

    std::string GameKey(const Account& opponent) const {
        return std::to_string(account.userId) + ":game_" + std::to_string(opponent.userId);
    }
    // B: a player of the social network, logged in by it, with a name of 20 bytes.
    Account SocialFriend() {
        gameserver::SocialGraph::User user;
        user.id = std::to_string(kBeeSocialId);
        user.login = "bee";
        user.name = "Bee";
        server->GetSocialGraph().AddUser(user);
        const std::string token = server->GetSocialGraph().IssueToken("bee", {}).value_or("");
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(("/mobile_controller/create_facebook_login" + BoardSigned("") +
                                       "fb_access_token=" + token + "&fbid=" + user.id)
                                          .c_str());
        rapidjson::Document document;
        document.Parse(reply ? reply->body.c_str() : "null");
        Account friendAccount;
        if (!document.IsObject() || !document.HasMember("session_id")) {
            ADD_FAILURE() << (reply ? reply->body : "no reply");
            return friendAccount;
        }
        friendAccount.userId = document["user_id"].GetUint64();
        friendAccount.session = document["session_id"].GetString();
        const auto renamed = client.Get(("/mobile_controller/update_account" +
                                         BoardSigned(friendAccount.session) + "username=" + kBeeName)
                                            .c_str());
        EXPECT_TRUE(renamed && renamed->body.find(kBeeName) != std::string::npos);
        return friendAccount;
    }
    // A weekly score reported by the player's own client.
    bool Report(const Account& player, int wcs, int seconds) {
        const std::string week = Manager()->GetCurrentChallengeLeaderboardId();
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(
            ("/mobile_controller/update_leader_board" + BoardSigned(player.session) + "wc_id=" + week +
             "&mc_id=" + Manager()->GetMonthlyChallengeLeaderboardId() +
             "&alltime_id=" + Manager()->GetAllTimeChallengeLeaderboardId() + "&wcs=" + std::to_string(wcs) +
             "&mcd=1&ad=1&gc_id=" + week + "_gc_" + std::to_string(wcs) + "&gcs=" + std::to_string(seconds) +
             "&timer_enabled=1&version=2")
                .c_str());
        return reply && reply->status == 200 && reply->body.find("error") == std::string::npos;
    }
    void StoreToken(const Account& player, const std::string& token) {
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(
            ("/mobile_controller/store_apns_token" + BoardSigned(player.session) + "token=" + token).c_str());
        ASSERT_TRUE(reply && reply->status == 200);
    }
    // The nudges the device of the token was sent.
    int PushesTo(const std::string& token) {
        httplib::Client client("127.0.0.1", port);
        const auto reply =
            client.Get(("/mobile_controller/device_pushes" + BoardSigned(GameSettings::GetSessionID()) +
                        "token=" + token + "&after=0")
                           .c_str());
        if (!reply) return -1;
        int count = 0;
        const std::string nudge = "\"name\":\"nudge_challenge_event\"";
        for (size_t at = reply->body.find(nudge); at != std::string::npos;
             at = reply->body.find(nudge, at + 1))
            ++count;
        return count;
    }

    void HoldBoards(const BoardGate& gate) {
        const std::shared_future<void> opened = gate.opened;
        server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::Hold, 0, [opened] { opened.wait(); },
                                                  "mobile_controller/get_leader_board"});
    }
    // The start screen with its board built and the spinner gone.
    BlitzquizLeaderBoardMenu* OpenBoard(int maxFrames = 600) {
        BlitzquizStartScreen* start = EnterStart();
        if (start == nullptr) return nullptr;
        EXPECT_TRUE(PumpUntil([start] { return start->getLeaderboard() != nullptr; }, maxFrames));
        EXPECT_TRUE(PumpUntil([this] { return !SpinnerShown(); }, 600));
        return start->getLeaderboard();
    }
    static cocos2d::Node* Row(BlitzquizLeaderBoardMenu* menu, int tag) {
        for (cocos2d::Node* item : menu->getList()->GetPopup()->getChildren()) {
            if (static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) == tag) return item;
        }
        return nullptr;
    }
    static std::vector<std::string> Texts(const cocos2d::Node* row) {
        std::vector<std::string> texts;
        if (row != nullptr) BoardLabels(row, texts);
        return texts;
    }
    static bool Shows(const cocos2d::Node* row, const std::string& text) {
        const std::vector<std::string> texts = Texts(row);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The row's nudge button (or medal): its option at the right.
    static cocos2d::Node* Option(BlitzquizLeaderBoardMenu* menu, int tag) {
        cocos2d::Node* row = Row(menu, tag);
        return row != nullptr ? BoardTagged(row, kActionSecondOption) : nullptr;
    }
    static cocos2d::Node* NudgeAllIcon(BlitzquizLeaderBoardMenu* menu) {
        cocos2d::Node* header = Row(menu, menu->getHeaderTag());
        return header != nullptr ? BoardTagged(header, kActionOptionButton) : nullptr;
    }
    static cocos2d::Node* CalendarIcon(BlitzquizLeaderBoardMenu* menu) {
        cocos2d::Node* header = Row(menu, menu->getHeaderTag());
        return header != nullptr ? BoardTagged(header, kActionIconArea) : nullptr;
    }
    // Scrolls the start screen's column until the node is in the middle of it.
    void Reveal(const cocos2d::Node* node) {
        cocos2d::ui::ScrollView* column = Start()->getScrollView();
        const cocos2d::Rect area = WorldBox(column);
        cocos2d::Node* inner = column->getInnerContainer();
        inner->setPositionY(inner->getPositionY() + area.getMidY() - WorldCentre(node).y);
        PumpFrames(1);
    }
    void TapNode(const cocos2d::Node* node) {
        Reveal(node);
        TapAt(WorldCentre(node));
    }
    // A tap on a row's name, away from its options.
    void TapRow(BlitzquizLeaderBoardMenu* menu, int tag) {
        const cocos2d::Node* row = Row(menu, tag);
        Reveal(row);
        const cocos2d::Rect box = WorldBox(row->getChildren().front());
        TapAt(cocos2d::Vec2(box.getMinX() + box.size.width * 0.4f, box.getMidY()));
    }
    static CreateLeaderboardGame* Question() {
        return dynamic_cast<CreateLeaderboardGame*>(
            cocos2d::Director::getInstance()->getRunningScene()->getChildByName(
                BlitzquizLeaderBoardMenu::kCreateGameName));
    }
    // A point on the question's button that its other button does not cover (on a narrow window the
    // two overlap).
    cocos2d::Vec2 AnswerPoint(bool yes) const {
        YesNoPopup* builder = Question()->getBuilder();
        const cocos2d::Rect yesBox = WorldBox(builder->GetYesButton());
        const cocos2d::Rect noBox = WorldBox(builder->GetNoButton());
        const cocos2d::Rect window = Window();
        const float x = yes ? (std::max(noBox.getMaxX(), yesBox.getMinX()) +
                               std::min(yesBox.getMaxX(), window.getMaxX())) /
                                  2
                            : (std::max(noBox.getMinX(), window.getMinX()) +
                               std::min(noBox.getMaxX(), yesBox.getMinX())) /
                                  2;
        return cocos2d::Vec2(x, yesBox.getMidY());
    }
    // The error dialog on the running scene shows the game limit's message, with the limit.
    static bool ShowsGameLimit() {
        std::string message = Text("errors.too_many_local_games.message");
        const size_t fifty = message.find("50");
        if (fifty != std::string::npos)
            message.replace(fifty, 2, std::to_string(GameConstants::GetMaxNumGamesLimit()));
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren()) {
            if (dynamic_cast<ErrorPopup*>(child) != nullptr && Shows(child, message)) return true;
        }
        return false;
    }
    static int Questions() {
        int count = 0;
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren())
            count += dynamic_cast<CreateLeaderboardGame*>(child) != nullptr;
        return count;
    }
    int NudgeAllCounts(const std::string& players) const {
        int count = 0;
        for (const auto& call : XTracker::GetTracker()->GetLoggedCounts())
            count += call.phylum == "nudge_all" && call.className == players &&
                     call.kingdom == std::to_string(Manager()->GetCurrentChallengeId());
        return count;
    }

    Account bee;
    Account cee;
    Account dee;
    Account eee;
};

}  // namespace

// The rows in board order with medals on the first three, the player's row saying "You" with the rank
// stored and shown on the hub's trophy; the friends without a score can be nudged.
TEST_P(ChallengeLeaderboardTest, RowsFollowTheBoardWithMedalsYouAndNudges) {
    ASSERT_TRUE(Report(account, 6, 20));
    BlitzquizLeaderBoardMenu* menu = OpenBoard();
    ASSERT_NE(menu, nullptr);
    const int rows[] = {menu->getRowTag(bee.userId), menu->getLocalRowTag(), menu->getRowTag(cee.userId),
                        menu->getRowTag(dee.userId), menu->getRowTag(eee.userId)};
    float above = 1e9f;
    for (int tag : rows) {
        ASSERT_NE(Row(menu, tag), nullptr) << tag;
        const float y = WorldCentre(Row(menu, tag)->getChildren().front()).y;
        EXPECT_LT(y, above) << tag;
        above = y;
    }
    EXPECT_TRUE(BoardShowsFrame(Option(menu, rows[0]), "badge_icon_gold.png"));
    EXPECT_TRUE(BoardShowsFrame(Option(menu, rows[1]), "badge_icon_silver.png"));
    EXPECT_TRUE(BoardShowsFrame(Option(menu, rows[2]), "badge_icon_bronze.png"));
    EXPECT_TRUE(Shows(Row(menu, rows[1]), Text("weekly_challenge.leaderboard_screen.my_name")));
    EXPECT_TRUE(Shows(Row(menu, rows[0]), "Bartholomew_..."))
        << ::testing::PrintToString(Texts(Row(menu, rows[0])));
    EXPECT_TRUE(Shows(Row(menu, rows[0]), "7"));
    EXPECT_TRUE(BoardShowsFrame(Option(menu, rows[3]), "button_nudge_up.png"));
    EXPECT_TRUE(BoardShowsFrame(Option(menu, rows[4]), "button_nudge_up.png"));
    EXPECT_TRUE(NudgeAllIcon(menu)->isVisible());
    // Both header icons lie on the header, inside the window, once the column shows the header: on the
    // short 1136 x 640 window the column opens on the progress block and the play button, the board's
    // header under them at the bottom edge.
    Reveal(Row(menu, menu->getHeaderTag())->getChildren().front());
    const cocos2d::Rect header = WorldBox(Row(menu, menu->getHeaderTag())->getChildren().front());
    const auto within = [](const cocos2d::Rect& inner, const cocos2d::Rect& outer) {
        return inner.getMinX() >= outer.getMinX() - 1 && inner.getMaxX() <= outer.getMaxX() + 1 &&
               inner.getMinY() >= outer.getMinY() - 1 && inner.getMaxY() <= outer.getMaxY() + 1;
    };
    EXPECT_TRUE(within(header, Window()));
    for (const cocos2d::Node* icon : {NudgeAllIcon(menu), CalendarIcon(menu)})
        EXPECT_TRUE(within(WorldBox(icon), header)) << icon->getTag();
    EXPECT_EQ(Metric("rank"), 2);

    Start()->backButtonHandler(nullptr);
    ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
    EXPECT_EQ(Hub()->getMenu()->getTrophy()->getRankLabel()->getString(), "2");
}

// The player's place without a score of his own: the row number.
TEST_P(ChallengeLeaderboardTest, WithoutAScoreThePlayersRankIsTheRowNumber) {
    BlitzquizLeaderBoardMenu* menu = OpenBoard();
    ASSERT_NE(menu, nullptr);
    EXPECT_LT(menu->getRowTag(cee.userId), menu->getLocalRowTag());
    EXPECT_TRUE(Shows(Row(menu, menu->getLocalRowTag()), "3"));
    EXPECT_EQ(Metric("rank"), 3);
}

// A double tap on a nudge button (the first a little off its middle) pushes once; nudge-all pushes to each of
// the others once, even when the reply of the bulk push is lost, and leaves no button; within the day the
// rebuilt board offers nothing.
TEST_P(ChallengeLeaderboardTest, NudgesPushOncePerFriendAndDay) {
    BlitzquizLeaderBoardMenu* menu = OpenBoard();
    ASSERT_NE(menu, nullptr);
    cocos2d::Node* deeButton = Option(menu, menu->getRowTag(dee.userId));
    ASSERT_NE(deeButton, nullptr);
    // A button a finger takes: a tap 6 points above its middle is still its own.
    Reveal(deeButton);
    const cocos2d::Rect button = WorldBox(deeButton);
    EXPECT_GE(button.size.height, 16.0f);
    EXPECT_GE(button.size.width, 16.0f);
    TapAt(cocos2d::Vec2(button.getMidX(), button.getMidY() + 6));
    EXPECT_FALSE(deeButton->isVisible()) << "the tap off the button's middle nudged";
    TapNode(deeButton);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(PushesTo("dee-device"), 1);
    EXPECT_FALSE(deeButton->isVisible());

    server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::CarryOutThenDropReply, 0, nullptr,
                                              "mobile_controller/bulk_push_notification"});
    TapNode(NudgeAllIcon(menu));
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(60 * 8);
    EXPECT_EQ(PushesTo("dee-device"), 1);
    EXPECT_EQ(PushesTo("eee-device"), 1);
    EXPECT_FALSE(NudgeAllIcon(menu)->isVisible());
    EXPECT_FALSE(Option(menu, menu->getRowTag(eee.userId))->isVisible());
    EXPECT_EQ(NudgeAllCounts("2"), 1);

    Start()->backButtonHandler(nullptr);
    ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
    Manager()->ClearAllLeaderboardData();
    menu = OpenBoard();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Option(menu, menu->getRowTag(eee.userId)), nullptr);
    EXPECT_FALSE(NudgeAllIcon(menu)->isVisible());
    TapNode(NudgeAllIcon(menu));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(PushesTo("eee-device"), 1);
    EXPECT_EQ(NudgeAllCounts("2"), 1);
    EXPECT_EQ(NudgeAllCounts("0"), 0);
}

// Nudge-all straight away reaches both friends without a score: one push each, counted as 2.
TEST_P(ChallengeLeaderboardTest, NudgeAllCountsTheFriendsItPushes) {
    BlitzquizLeaderBoardMenu* menu = OpenBoard();
    ASSERT_NE(menu, nullptr);
    TapNode(NudgeAllIcon(menu));
    TapNode(NudgeAllIcon(menu));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(PushesTo("dee-device"), 1);
    EXPECT_EQ(PushesTo("eee-device"), 1);
    EXPECT_EQ(NudgeAllCounts("2"), 1);
    EXPECT_FALSE(Option(menu, menu->getRowTag(dee.userId))->isVisible());
}

// B's row (a social id, no running game) asks whether to play B, named whole; yes makes the game once and
// enters the game start state; a second tap asks nothing more. D, an opponent already, is not offered.
TEST_P(ChallengeLeaderboardTest, AFriendsRowOffersOneNewGame) {
    BlitzquizLeaderBoardMenu* menu = OpenBoard();
    ASSERT_NE(menu, nullptr);
    TapRow(menu, menu->getRowTag(dee.userId));
    EXPECT_EQ(Questions(), 0);
    TapRow(menu, menu->getRowTag(bee.userId));
    TapRow(menu, menu->getRowTag(bee.userId));
    ASSERT_EQ(Questions(), 1);
    EXPECT_NE(Question()->getQuestion().find(kBeeName), std::string::npos) << Question()->getQuestion();
    const cocos2d::Vec2 at = AnswerPoint(true);
    TapAt(at);
    TapAt(at);
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(60);
    EXPECT_EQ(Received("mobile_user_lookup"), 1);
    EXPECT_EQ(gGameStarts, 1);
}

struct AnswerCase {
    const char* name;
    bool yes;
    unsigned gameLimit;
};

// "No" does nothing; at the game limit "yes" shows the error over the start screen and starts nothing.
TEST_P(ChallengeLeaderboardTest, NoOrTheGameLimitStartNoGame) {
    const AnswerCase cases[] = {{"No", false, 50}, {"AtTheLimit", true, 4}};
    BlitzquizLeaderBoardMenu* menu = OpenBoard();
    ASSERT_NE(menu, nullptr);
    for (const AnswerCase& answer : cases) {
        SCOPED_TRACE(answer.name);
        GameConstants::SetMaxNumGamesLimit(answer.gameLimit);
        TapRow(menu, menu->getRowTag(bee.userId));
        ASSERT_NE(Question(), nullptr);
        TapAt(AnswerPoint(answer.yes));
        EXPECT_EQ(Questions(), 0);
        ASSERT_TRUE(AwaitIdle());
        EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
        EXPECT_EQ(ShowsGameLimit(), answer.yes);
        EXPECT_EQ(Received("mobile_user_lookup"), 0);
    }
}

// The period popup over the screen: "last week" asks once for the previous week's board and rebuilds the
// list for it; the current period only closes; the close button zooms out in a tenth of a second.
TEST_P(ChallengeLeaderboardTest, ThePeriodPopupLoadsAnotherPeriodOnce) {
    BlitzquizLeaderBoardMenu* menu = OpenBoard();
    ASSERT_NE(menu, nullptr);
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    const auto popup = [scene] { return dynamic_cast<LeaderboardSelectionPopup*>(scene->getChildByTag(10)); };
    const auto periodRow = [popup](int type) {
        for (cocos2d::Node* item : popup()->getBuilder()->GetPopup()->getChildren()) {
            if (static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) ==
                popup()->getPeriodTag(type))
                return item->getChildren().front();
        }
        return static_cast<cocos2d::Node*>(nullptr);
    };
    server->ClearReceived();
    TapNode(CalendarIcon(menu));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->getLocalZOrder(), 5);
    PumpFrames(12);
    TapAt(WorldCentre(periodRow(BlitzquizManager::ThisWeek)));
    EXPECT_EQ(popup(), nullptr);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("get_leader_board"), 0);

    TapNode(CalendarIcon(menu));
    PumpFrames(12);
    TapAt(WorldCentre(periodRow(BlitzquizManager::LastWeek)));
    EXPECT_EQ(popup(), nullptr);
    const std::string lastWeek = Manager()->GetPreviousChallengeLeaderboardId();
    ASSERT_TRUE(PumpUntil([&lastWeek] { return Start()->getLeaderboard()->getBoardId() == lastWeek; }, 600));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("get_leader_board"), 1);
    EXPECT_EQ(LeaderboardSelectionPopup::GetCurrentType(), BlitzquizManager::LastWeek);
    menu = Start()->getLeaderboard();
    EXPECT_TRUE(
        Shows(Row(menu, menu->getHeaderTag()), Text("weekly_challenge.leaderboard_screen.last_week")));

    // Back closes the popup over the start screen, which stays.
    TapNode(CalendarIcon(menu));
    ASSERT_NE(popup(), nullptr);
    Start()->backButtonHandler(nullptr);
    EXPECT_EQ(popup(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);

    TapNode(CalendarIcon(menu));
    PumpFrames(12);
    LeaderboardSelectionPopup* shown = popup();
    ASSERT_NE(shown, nullptr);
    cocos2d::Node* header = nullptr;
    for (cocos2d::Node* item : shown->getBuilder()->GetPopup()->getChildren()) {
        if (static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData())) == shown->getHeaderTag())
            header = item;
    }
    ASSERT_NE(header, nullptr);
    TapAt(WorldCentre(BoardTagged(header, kActionOptionButton)));
    PumpFrames(2);
    EXPECT_EQ(popup(), shown);
    PumpFrames(6);
    EXPECT_EQ(popup(), nullptr);
}

// A board as a reply may leave it: the player's position 0 or 999999999 (no place) shows the row number as
// rank and stores it; the longest time a score can carry shows as text.
TEST_P(ChallengeLeaderboardTest, UnplacedPositionsShowTheRowNumberAndLongTimesShowAsText) {
    constexpr int kLongest = 2147483647;
    const std::string week = Manager()->GetCurrentChallengeLeaderboardId();
    for (const int position : {0, 999999999}) {
        SCOPED_TRACE(position);
        LeaderBoardData friendRow;
        friendRow.memberId = cee.userId;
        friendRow.score = 9;
        friendRow.time = kLongest;
        friendRow.position = 1;
        friendRow.hasScore = true;
        LeaderBoardData localRow;
        localRow.memberId = account.userId;
        localRow.score = 4;
        localRow.time = kLongest;
        localRow.position = position;
        localRow.hasScore = true;
        Manager()->SetLeaderBoardDataForTests(week, {friendRow, localRow});
        SetMetric("rank", 0);
        if (Start() != nullptr) {
            Start()->backButtonHandler(nullptr);
            ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
        }
        BlitzquizLeaderBoardMenu* menu = OpenBoard();
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(Shows(Row(menu, menu->getLocalRowTag()), "2"));
        EXPECT_TRUE(Shows(Row(menu, menu->getLocalRowTag()), Util::SecondsToCompleteString(kLongest)));
        EXPECT_TRUE(Shows(Row(menu, menu->getRowTag(cee.userId)), Util::SecondsToCompleteString(kLongest)));
        EXPECT_EQ(Metric("rank"), 2);
    }
}

struct BoardFaultCase {
    const char* name;
    gameserver::FaultKind kind;
    // Calls the fault takes: the transport sends a call whose connection broke again, up to six times.
    int calls;
};

// A board asked for again and answered 500, not at all or cut short: the spinner goes, the rows shown
// stay, and the next appearance asks again.
TEST_P(ChallengeLeaderboardTest, AFailedBoardKeepsTheRowsShownAndIsAskedForAgain) {
    const BoardFaultCase cases[] = {{"ServerError", gameserver::FaultKind::ServerError, 1},
                                    {"Dropped", gameserver::FaultKind::DropReply, 6},
                                    {"Truncated", gameserver::FaultKind::TruncateBody, 1}};
    BlitzquizLeaderBoardMenu* shown = OpenBoard();
    ASSERT_NE(shown, nullptr);
    BlitzquizStartScreen* start = Start();
    for (const BoardFaultCase& fault : cases) {
        SCOPED_TRACE(fault.name);
        Start()->backButtonHandler(nullptr);
        ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
        Manager()->ClearNonTimerLeaderboardData();
        server->GetFaults().Add(
            gameserver::Fault{fault.kind, 0, nullptr, "mobile_controller/get_leader_board"}, fault.calls);
        server->ClearReceived();
        EnterStart();
        ASSERT_TRUE(AwaitIdle());
        ASSERT_TRUE(PumpUntil([this] { return !SpinnerShown(); }, 600));
        EXPECT_GE(Received("get_leader_board"), 1);
        EXPECT_EQ(start->getLeaderboard(), shown);
        EXPECT_EQ(start->getChildByName("leaderboard"), nullptr);
        EXPECT_EQ(shown->getParent()->getParent(), start->getScrollView());
    }
    server->GetFaults().Clear();
    Start()->backButtonHandler(nullptr);
    ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
    server->ClearReceived();
    EnterStart();
    ASSERT_TRUE(PumpUntil([start, shown] { return start->getLeaderboard() != shown; }, 600));
    EXPECT_EQ(Received("get_leader_board"), 1);
}

// Back while the board is on its way: the spinner goes with the screen, and the board that arrives
// builds nothing on the hidden screen.
TEST_P(ChallengeLeaderboardTest, BackWhileTheBoardIsOutLeavesNoSpinnerAndNoMenu) {
    BoardGate gate;
    HoldBoards(gate);
    BlitzquizStartScreen* start = EnterStart();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(SpinnerShown());
    start->backButtonHandler(nullptr);
    ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
    EXPECT_TRUE(PumpUntil([this] { return !SpinnerShown(); }, 60));
    gate.Release();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("get_leader_board"), 1);
    PumpFrames(2);
    EXPECT_EQ(start->getLeaderboard(), nullptr);
    EXPECT_FALSE(SpinnerShown());
}

// The boards dropped while one is on its way (a game joins the list): its reply is dropped, and its
// spinner goes with the boards.
TEST_P(ChallengeLeaderboardTest, BoardsDroppedWhileOneIsOutTakeItsSpinner) {
    BoardGate gate;
    HoldBoards(gate);
    BlitzquizStartScreen* start = EnterStart();
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(SpinnerShown());
    Manager()->ClearAllLeaderboardData();
    EXPECT_FALSE(SpinnerShown());
    gate.Release();
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(2);
    EXPECT_FALSE(SpinnerShown());
    EXPECT_EQ(start->getLeaderboard(), nullptr);
}

struct HostileNameCase {
    const char* name;
    std::string text;
};

// Names from other players' records show as the text they are, cut on the row and whole in the question,
// without hanging: ten thousand bytes, bytes that are no UTF-8, and a placeholder of the question itself.
TEST_P(ChallengeLeaderboardTest, HostileNamesShowAsText) {
    const HostileNameCase cases[] = {{"TenThousandBytes", std::string(10000, 'W')},
                                     {"InvalidUtf8", "\xff\xfe\xc3(ab\xe2\x82"},
                                     {"Placeholder", "{{facebook_user_name}}"}};
    UserManager::GetInstance()->LoadUserData(bee.userId);
    ASSERT_TRUE(AwaitIdle());
    UserData* record = UserManager::GetInstance()->GetUserData(bee.userId);
    ASSERT_NE(record, nullptr);
    LocalizationManager* texts = LocalizationManager::GetInstance();
    for (const HostileNameCase& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        record->SetUserName(hostile.text);
        Manager()->ClearAllLeaderboardData();
        if (Start() != nullptr) {
            Start()->backButtonHandler(nullptr);
            ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
        }
        BlitzquizLeaderBoardMenu* menu = OpenBoard();
        ASSERT_NE(menu, nullptr);
        const int row = menu->getRowTag(bee.userId);
        EXPECT_TRUE(Shows(Row(menu, row), Util::GetTruncatedString(hostile.text)));
        EXPECT_EQ(menu->getRowNames().at(row), hostile.text);
        TapRow(menu, row);
        ASSERT_EQ(Questions(), 1);
        EXPECT_EQ(Question()->getQuestion(), texts->FormatString(Text("create_facebook_game_menu.tip"),
                                                                 "facebook_user_name", hostile.text));
        EXPECT_TRUE(Shows(Question(), Question()->getQuestion()));
        TapAt(AnswerPoint(false));
        EXPECT_EQ(Questions(), 0);
    }
}

// Ten thousand opponents without a score: the list builds a row for each and nudge-all reaches them in
// one bulk push, leaving no button.
class LongLeaderboardTest : public ChallengeLeaderboardTest {};

TEST_P(LongLeaderboardTest, TenThousandRowsBuildAndAreNudgedAtOnce) {
    GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    constexpr uint64_t kFirst = 800000000;
    for (uint64_t n = 0; n < 9996; ++n)
        list->AddGameToGameList(("g" + std::to_string(n)).c_str(), kFirst + n, false, false, 0);
    Manager()->ClearAllLeaderboardData();
    BlitzquizLeaderBoardMenu* menu = OpenBoard(6000);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(AwaitIdle());
    server->ClearReceived();
    EXPECT_EQ(menu->getRowCount(), 10001);
    EXPECT_EQ(menu->getNudgeList().size(), 9998u);
    menu->SendNudgeToAll();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("bulk_push_notification"), 1);
    EXPECT_FALSE(Option(menu, menu->getRowTag(kFirst + 9995))->isVisible());
    EXPECT_TRUE(menu->getNudgeList().empty());
}

INSTANTIATE_TEST_SUITE_P(Windows, ChallengeLeaderboardTest, ::testing::ValuesIn(kHubWindows), HubWindowName);

INSTANTIATE_TEST_SUITE_P(Windows, LongLeaderboardTest, ::testing::Values(kHubWindows[0]), HubWindowName);

}  // namespace gametest
