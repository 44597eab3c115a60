// The welcome-back card as a returning player meets it: his record, his games and his opponents' records
// are on the loopback server, he logs in through the real login, and the card that login puts on the
// main screen is read and tapped as he sees it.
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "EventManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "HomeFixture.h"
#include "ImageCachingCompleteEvent.h"
#include "WelcomeBackLapsersMenu.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "support/InjectedInput.h"

namespace gametest {
namespace {

constexpr long long kWbHour = 3600;
constexpr long long kWbDay = 86400;

// An opponent of a game in the returning player's list.
struct AwayOpponent {
    std::string name;
    // Since the opponent's last login; negative: a login time in the future.
    long long secondsAgo;
    bool localsTurn = true;
    bool markedForDelete = false;
};

// A player back after an absence: what the server holds for him and his opponents, then his login.
template <class Base>
class WelcomeBackLogin : public Base {
protected:
    void TearDown() override {
        if (cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene())
            running->removeChildByTag(WelcomeBackLapsersMenu::kTag, true);
        Base::TearDown();
    }

    // The player, whose last login was the seconds ago, logs in with games against the opponents in
    // this order in his list.
    void LogInAfter(long long away, const std::vector<AwayOpponent>& opponents) {
        this->a = this->MakeAccount("away@example.test");
        std::string list;
        for (const AwayOpponent& opponent : opponents)
            list += (list.empty() ? "" : ",") + ServerGame(opponent);
        ASSERT_TRUE(this->CreateBlobAs(this->a, KeyOf(this->a.userId, "gamelist"), "[" + list + "]"));
        ASSERT_TRUE(this->CreateBlobAs(this->a, KeyOf(this->a.userId, "commandqueue"), "\n"));
        ASSERT_TRUE(this->CreateBlobAs(this->a, KeyOf(this->a.userId, "user"),
                                       UserRecord(this->a.userId, "away", LoginFixture::kServerNow - away)));
        this->StoreAccount(this->a);
        this->ColdStart();
        ASSERT_TRUE(this->ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(this->Settled());
    }

    static WelcomeBackLapsersMenu* Card() {
        cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene();
        return running != nullptr ? dynamic_cast<WelcomeBackLapsersMenu*>(
                                        running->getChildByTag(WelcomeBackLapsersMenu::kTag))
                                  : nullptr;
    }
    // The row that holds the label reading the text; null when none does.
    static cocos2d::Node* RowReading(cocos2d::Node* root, const std::string& text) {
        if (auto* label = dynamic_cast<cocos2d::Label*>(root); label != nullptr && label->getString() == text)
            return label->getParent();
        for (cocos2d::Node* child : root->getChildren()) {
            if (cocos2d::Node* row = RowReading(child, text)) return row;
        }
        return nullptr;
    }
    static std::string ActiveGame() {
        GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
        return game != nullptr ? game->GetGameKey() : "";
    }

    std::map<std::string, std::string> gameOf;
    std::map<std::string, uint64_t> idOf;

private:
    static std::string KeyOf(uint64_t user, const std::string& name) {
        return std::to_string(user) + ":" + name;
    }

    static std::string UserRecord(uint64_t id, const std::string& name, long long lastLogin) {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> json(text);
        json.StartObject();
        json.Key("ID");
        json.Uint64(id);
        json.Key("UserName");
        json.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
        json.Key("LastLoginTime");
        json.Int64(lastLogin);
        json.EndObject();
        return text.GetString();
    }

    // The opponent's account and record, and the game in the player's name; the game's list entry.
    std::string ServerGame(const AwayOpponent& opponent) {
        const std::string number = std::to_string(idOf.size() + 1);
        const LoginFixture::Account account = this->MakeAccount("opponent" + number + "@example.test");
        EXPECT_TRUE(this->CreateBlobAs(
            account, KeyOf(account.userId, "user"),
            UserRecord(account.userId, opponent.name, LoginFixture::kServerNow - opponent.secondsAgo)));
        GameData game;
        const std::string key = KeyOf(this->a.userId, "game_back" + number);
        game.SetGameKey(key);
        game.GetUser(1).UserID = this->a.userId;
        game.GetUser(2).UserID = account.userId;
        game.SetCurrentPlayer(opponent.localsTurn ? 1 : 2);
        game.SetCreationTime(static_cast<unsigned>(LoginFixture::kServerNow - kWbDay));
        game.SetLastMoveTime(static_cast<int32_t>(LoginFixture::kServerNow - kWbDay));
        EXPECT_TRUE(this->CreateBlobAs(this->a, key, game.ToJson()));
        gameOf[opponent.name] = key;
        idOf[opponent.name] = account.userId;
        return "{\"ID\":\"" + key + "\",\"OpponentID\":" + std::to_string(account.userId) +
               ",\"CreationTime\":" + std::to_string(LoginFixture::kServerNow - kWbDay) +
               ",\"IsRandom\":false" + (opponent.markedForDelete ? ",\"MarkedForDelete\":true" : "") + "}";
    }
};

// --- Who is greeted, and with whom ---

struct WelcomeCase {
    const char* name;
    long long away;
    std::vector<AwayOpponent> opponents;
    // The opponent rows top to bottom: the name and when he last played; none: no card at all.
    std::vector<std::pair<std::string, std::string>> rows;
};

const std::vector<AwayOpponent> kFourRecentOpponents = {
    {"two hours", 2 * kWbHour}, {"three days", 3 * kWbDay}, {"ten days", 10 * kWbDay}, {"one hour", kWbHour}};

const WelcomeCase kWelcomeCases[] = {
    {"AwayEightDaysTheFirstThreeInListOrder",
     8 * kWbDay,
     kFourRecentOpponents,
     {{"two hours", "Played today"},
      {"three days", "Played this week"},
      {"ten days", "Looking for players..."}}},
    {"AwaySixDaysNoCard", 6 * kWbDay, kFourRecentOpponents, {}},
    {"NotYourTurnMarkedForDeleteOrFifteenDaysAreLeftOut",
     8 * kWbDay,
     {{"their turn", kWbHour, false},
      {"deleted", kWbHour, true, true},
      {"fifteen days", 15 * kWbDay},
      {"recent", 2 * kWbHour}},
     {{"recent", "Played today"}}},
    {"NoRecentOpponentNoCard",
     8 * kWbDay,
     {{"fifteen days", 15 * kWbDay}, {"their turn", kWbHour, false}},
     {}},
    {"OwnLoginInTheFutureNoCard", -3 * kWbDay, kFourRecentOpponents, {}},
    {"AnOpponentsLoginInTheFuturePlayedToday",
     8 * kWbDay,
     {{"ahead", -2 * kWbDay}},
     {{"ahead", "Played today"}}},
    {"HostileNames",
     8 * kWbDay,
     {{std::string(10000, 'n'), kWbHour}, {"bad \xff\xfe utf8", 3 * kWbDay}},
     {{std::string(10000, 'n'), "Played today"}, {"bad \xff\xfe utf8", "Played this week"}}},
};

class WelcomeBackCaseTest : public WelcomeBackLogin<MainScreenFixture>,
                            public ::testing::WithParamInterface<WelcomeCase> {};

TEST_P(WelcomeBackCaseTest, TheLoginGreetsWithTheOpponentsWhoPlayedLately) {
    const WelcomeCase& c = GetParam();
    LogInAfter(c.away, c.opponents);
    WelcomeBackLapsersMenu* card = Card();
    if (c.rows.empty()) {
        EXPECT_EQ(card, nullptr);
        return;
    }
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getLocalZOrder(), WelcomeBackLapsersMenu::kZOrder);
    EXPECT_TRUE(HasText(card, "We missed you!"));
    // Each row reads the name over when he played, each row below the one before.
    float above = cocos2d::Director::getInstance()->getWinSize().height * 2;
    for (const auto& [name, played] : c.rows) {
        const cocos2d::Vec2 nameAt = HomeFixture::TextCentre(card, name);
        const cocos2d::Vec2 playedAt = HomeFixture::TextCentre(card, played);
        ASSERT_GE(nameAt.x, 0) << name.substr(0, 20);
        ASSERT_GE(playedAt.x, 0) << played;
        EXPECT_LT(nameAt.y, above) << name.substr(0, 20);
        EXPECT_LT(playedAt.y, nameAt.y) << played;
        above = playedAt.y;
    }
    for (const AwayOpponent& opponent : c.opponents) {
        bool listed = false;
        for (const auto& row : c.rows) listed = listed || row.first == opponent.name;
        EXPECT_EQ(card->GetRowOf(idOf[opponent.name]) != -1, listed) << opponent.name.substr(0, 20);
    }
    // The login stored this one: the next login greets nobody.
    ASSERT_TRUE(AwaitIdle());
    EXPECT_NE(ServerRecord(std::to_string(a.userId) + ":user")
                  .find("\"LastLoginTime\":" + std::to_string(LoginFixture::kServerNow)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, WelcomeBackCaseTest, ::testing::ValuesIn(kWelcomeCases),
                         [](const ::testing::TestParamInfo<WelcomeCase>& info) { return info.param.name; });

// --- Taps on the card, at several window sizes ---

class WelcomeBackTapTest : public WelcomeBackLogin<HomeFixture> {};

TEST_P(WelcomeBackTapTest, AnOpponentsRowOpensHisGameOnYourTurn) {
    LogInAfter(8 * kWbDay, {{"amy", 2 * kWbHour}, {"ben", 3 * kWbDay}});
    ASSERT_NE(Card(), nullptr);
    // The card stands in the middle of what the window shows.
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (cocos2d::Node* child : Card()->getChildren()) {
        if (dynamic_cast<cocos2d::Menu*>(child) == nullptr) continue;
        // A row is what it draws: its item has no size of its own.
        std::function<void(cocos2d::Node*)> measure = [&](cocos2d::Node* node) {
            if (dynamic_cast<cocos2d::Label*>(node) != nullptr) return;
            const cocos2d::Size rs = node->getContentSize();
            if (dynamic_cast<cocos2d::Sprite*>(node) != nullptr && rs.width > 0 && rs.height > 0) {
                const cocos2d::Rect box = cocos2d::RectApplyAffineTransform(
                    cocos2d::Rect(0, 0, rs.width, rs.height), node->getNodeToWorldAffineTransform());
                left = std::min(left, box.getMinX()), right = std::max(right, box.getMaxX());
                bottom = std::min(bottom, box.getMinY()), top = std::max(top, box.getMaxY());
            }
            for (cocos2d::Node* inner : node->getChildren()) measure(inner);
        };
        for (cocos2d::Node* row : child->getChildren()) measure(row);
    }
    const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    EXPECT_NEAR((left + right) / 2, origin.x + visible.width / 2, 2);
    EXPECT_NEAR((bottom + top) / 2, origin.y + visible.height / 2, 2);
    TapAt(TextCentre(Card(), "ben"));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(ActiveGame(), gameOf["ben"]);
    // The game's start takes it as the player's turn and goes on to his word choice; a new-game search
    // would have stayed there.
    EXPECT_EQ(Board()->getPreviousState(), GameboardModel::STATE_GAME_START);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_WORD_SELECT);
}

TEST_P(WelcomeBackTapTest, ARowWhoseGameLeftTheListOnlyClosesTheCard) {
    LogInAfter(8 * kWbDay, {{"amy", 2 * kWbHour}});
    ASSERT_NE(Card(), nullptr);
    ASSERT_TRUE(
        GameListManager::GetInstance()->FindLocalGameListState()->RemoveGameFromList(gameOf["amy"].c_str()));
    TapAt(TextCentre(Card(), "amy"));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(ActiveGame(), "");
}

TEST_P(WelcomeBackTapTest, QuickMatchDoubleTappedJoinsTheQueueOnce) {
    LogInAfter(8 * kWbDay, {{"amy", 2 * kWbHour}});
    ASSERT_NE(Card(), nullptr);
    // Amy's move arrives, then a picture: the card built again has no opponent left to offer.
    GameDataManager::GetInstance()->GetGameData(gameOf["amy"])->SetCurrentPlayer(2);
    ImageCachingCompleteEvent arrived(42);
    EventManager::GetInstance()->FireEvent(&arrived);
    Frames(2);
    ASSERT_NE(Card(), nullptr);
    EXPECT_FALSE(HasText(Card(), "amy"));
    // The row's lines are laid out below its background on the larger windows: the finger goes on the
    // row itself.
    cocos2d::Node* row = RowReading(Card(), "quick match");
    ASSERT_NE(row, nullptr);
    const cocos2d::Vec2 at = WindowPoint(CentreOf(row));
    server->ClearReceived();
    // Both taps land before the next frame.
    cctest::InjectedInput input(gl());
    input.tap(at.x, at.y);
    input.tap(at.x, at.y);
    Frames(2);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(Received("mobile_controller/v2_random_matchmaking"), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, WelcomeBackTapTest, ::testing::ValuesIn(kHomeWindows),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
