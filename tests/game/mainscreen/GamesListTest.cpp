/*
 * Tests the rows of the main screen: the start-game row, the your-turn section and the their-turn
 * section. A test logs in, puts games into the lists with MakeGame and calls Rebuild where it
 * needs their rows, because a row can be clicked only by the tag the section gave it. Clicks go
 * straight to OnClickHandler with a tag and an action. The outcome is read from the popup under
 * tag 10, from error dialogs, from the local game list or from the opponent's command queue on the
 * test server. Server work has to be awaited with AwaitIdle before its result is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "CreateGamePopup.h"
#include "DeleteConfirmationPopup.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "MainScreenUIRefreshEvent.h"
#include "StartGameMenu.h"
#include "TheirTurnsMenu.h"
#include "UserManager.h"
#include "Util.h"
#include "YondelServer.h"
#include "YourTurnsMenu.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/UserData.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/YesNoPopup.h"
#include "renderer/Texture2D.h"

namespace gametest {
namespace {

// Seconds in a day, the unit of Now(). The largest product used here, 61 * kDay = 5270400, is far
// inside int32_t.
constexpr int32_t kDay = 86400;

// Expected texts are looked up by key, so they follow the loaded language instead of fixed
// wording.
std::string T(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// Nodes under the root with the tag, in scene-graph order.
void Collect(cocos2d::Node* root, int tag, std::vector<cocos2d::Node*>& found) {
    // A null root adds nothing, so a section that does not exist gives an empty list and a count
    // of 0 instead of a crash.
    if (root == nullptr) return;
    // The node goes in before its children are visited, so matches come out parent first and
    // siblings in child order. The rounded-corner test depends on this to tell the last row from
    // the others.
    if (root->getTag() == tag) found.push_back(root);
    for (cocos2d::Node* child : root->getChildren()) Collect(child, tag, found);
}

// The pointers are borrowed from the scene graph. Collect them again after a rebuild or a click,
// as the tests do, because the old nodes may be gone by then.
std::vector<cocos2d::Node*> Tagged(cocos2d::Node* root, int tag) {
    std::vector<cocos2d::Node*> found;
    Collect(root, tag, found);
    return found;
}

int CountOf(const std::string& text, const std::string& piece) {
    int count = 0;
    // The search goes on from at + 1, not from the end of the match, so overlapping matches count
    // too: "aa" is found twice in "aaa". An empty piece would match at every position.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

int CountVisible(const std::vector<cocos2d::Node*>& nodes) {
    int count = 0;
    // isVisible gives the node's own flag, so a node under a hidden parent still counts.
    for (cocos2d::Node* node : nodes) count += node->isVisible();
    return count;
}

class GamesListTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        // Both settings are static in GameConstants and outlive a test. They are read before the
        // test body can change them and put back in TearDown, which runs even after a failed
        // ASSERT.
        savedLimit = GameConstants::GetMaxNumGamesLimit();
        savedExpiration = GameConstants::IsGameExpirationEnabled();
    }
    void TearDown() override {
        GameConstants::SetMaxNumGamesLimit(savedLimit);
        GameConstants::SetGameExpirationEnabled(savedExpiration);
        MainScreenFixture::TearDown();
    }
    // The sections rebuilt from the lists, as after a local change.
    void Rebuild() {
        // Tests read the rows directly after this call without pumping frames, so they rely on the
        // sections handling the event before FireEvent returns.
        MainScreenUIRefreshEvent event;
        EventManager::GetInstance()->FireEvent<MainScreenUIRefreshEvent>(&event);
    }
    YourTurnsMenu* Yours() const { return Main()->getYourTurnsMenu(); }
    TheirTurnsMenu* Theirs() const { return Main()->getTheirTurnsMenu(); }
    std::vector<std::string> YourRowIds() const {
        std::vector<std::string> ids;
        // The row map is sorted by tag, so the ids come in rising tag order. Comparing them with
        // an expected order relies on tags being handed out from the top row down.
        for (const auto& [tag, id] : Yours()->getRowGames()) ids.push_back(id);
        return ids;
    }
    // Searches the map from tag to game id backwards. The result is -1 when the game has no row,
    // which the tests also use to check that a row has gone.
    int TagOf(const std::map<int64_t, std::string>& rows, const std::string& id) const {
        for (const auto& [tag, game] : rows) {
            if (game == id) return static_cast<int>(tag);
        }
        return -1;
    }
    DeleteConfirmationPopup* Question() const {
        // The create-game popup uses tag 10 as well, so the cast decides which one is open. The
        // result is null when nothing is there and also when it is another popup.
        return dynamic_cast<DeleteConfirmationPopup*>(
            cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10));
    }
    // An error dialog over the screen shows a text with the fragment.
    bool ShowsErrorText(const std::string& fragment) const {
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren()) {
            // Other children are skipped, so the same words on the screen itself do not pass for
            // an error dialog.
            if (dynamic_cast<ErrorPopup*>(child) == nullptr) continue;
            for (const std::string& text : Texts(child)) {
                if (text.find(fragment) != std::string::npos) return true;
            }
        }
        return false;
    }
    // Game times are counted back from kServerNow, so an age such as one second less than a day is
    // exact.
    static int32_t Now() { return static_cast<int32_t>(kServerNow); }

    unsigned savedLimit = 0;
    bool savedExpiration = false;
};

// --- Start-game row ---

TEST_F(GamesListTest, TheStartRowRefusesAtTheLimitAndOpensThePopupOneBelow) {
    LogIn();
    // The two games made below stay under the limit of 3, and a third reaches it. Two of the three
    // are your-turn games and one is a their-turn game, so the refusal holds only if both sections
    // count.
    GameConstants::SetMaxNumGamesLimit(3);
    MakeGame(11, true, Now(), Now());
    MakeGame(12, false, Now(), Now());
    Rebuild();
    StartGameMenu* start = Main()->getStartGameMenu();
    start->OnClickHandler(start->getRowTag(), kActionRowBody, nullptr, nullptr);
    cocos2d::Node* popup = cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10);
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(dynamic_cast<CreateGamePopup*>(popup), nullptr);
    // The popup has to go before the second click, or the lookup under tag 10 would find this one
    // again.
    popup->removeFromParentAndCleanup(true);

    // The test calls no Rebuild after this game: the limit is expected to hold against the list as
    // it is at the moment of the click.
    MakeGame(13, true, Now(), Now());
    start->OnClickHandler(start->getRowTag(), kActionRowBody, nullptr, nullptr);
    PumpFrames(2);
    EXPECT_EQ(dynamic_cast<CreateGamePopup*>(cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10)),
              nullptr);
    EXPECT_TRUE(ShowsErrorText("up to " + std::to_string(GameConstants::GetMaxNumGamesLimit()) + " games"));
}

// --- Your-turn section ---

TEST_F(GamesListTest, AnEmptyYourTurnListShowsTheTitleAndTheCreateRow) {
    LogIn();
    // Without any game the section still does not count as empty, because its title and create row
    // stay. The number of waiting games is read separately.
    EXPECT_FALSE(Yours()->isEmpty());
    EXPECT_EQ(Yours()->getPendingYourTurns(), 0);
    EXPECT_TRUE(HasText(Yours(), T("current_games_menu.title")));
    EXPECT_TRUE(HasText(Yours(), T("current_games_menu.create_game")));
    EXPECT_GT(Yours()->getContentSize().height, 0);
}

TEST_F(GamesListTest, ExperimentTwoKeepsAGameSevenDaysAndTwentyThreeHoursOldInTheStreakGroup) {
    LogIn();
    const std::string old = MakeGame(21, true, Now() - 8 * kDay, Now() - 9 * kDay, 5)->GetGameKey();
    // 7 * 86400 + 23 * 3600 = 687600 seconds, one hour short of eight days. A border at exactly
    // seven days would put this game among the older ones.
    const std::string edge = MakeGame(22, true, Now() - 7 * kDay - 23 * 3600, Now() - 9 * kDay, 3)->GetGameKey();
    const std::string day = MakeGame(23, true, Now() - kDay, Now() - 9 * kDay, 1)->GetGameKey();
    const std::string hour = MakeGame(24, true, Now() - 3600, Now() - 9 * kDay, 2)->GetGameKey();
    Rebuild();
    // Without a variant the newest game leads.
    EXPECT_EQ(YourRowIds(), (std::vector<std::string>{hour, day, edge, old}));

    // The experiments service answers 2: the recent games by streak, then the older ones.
    experiments.SetVariant("kd_turn_tile_order", "2");
    ASSERT_TRUE(AskForVariants());
    // A precondition: with another value the order below would be wrong for a reason that has
    // nothing to do with the sorting.
    ASSERT_EQ(ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_TURN_TILE_ORDER), 2);
    // Within the recent group the streaks 3, 2 and 1 give edge, hour, day. The game called old has
    // the highest streak, 5, but at eight days it falls outside the group and comes last.
    EXPECT_EQ(YourRowIds(), (std::vector<std::string>{edge, hour, day, old}));
}

TEST_F(GamesListTest, NamesShowLoadingWhileEmptyAndAreCutAfterTwelveBytes) {
    LogIn();
    const Account b = MakeOpponent("b@example.test");
    const Account c = MakeAccount("c@example.test");
    MakeGame(b.userId, true, Now(), Now());
    MakeGame(c.userId, true, Now() - 10, Now() - 10);
    // An empty name is a user who is known but has no name to show yet. The other name has 17
    // letters, of which the first 12 stay and three dots follow.
    KnowUser(b.userId, "");
    KnowUser(c.userId, "abcdefghijklmnopq");
    Rebuild();
    EXPECT_TRUE(HasText(Yours(), "Loading..."));
    EXPECT_TRUE(HasText(Yours(), "abcdefghijkl..."));
}

TEST_F(GamesListTest, ANameIsNeverCutInsideACharacter) {
    LogIn();
    const Account c = MakeAccount("c@example.test");
    MakeGame(c.userId, true, Now(), Now());
    // Eleven bytes, then a two-byte letter across the twelve-byte limit.
    KnowUser(c.userId, "abcdefghijk\xC3\xA9z");
    Rebuild();
    // The letter takes bytes 12 and 13 in UTF-8. A cut after twelve bytes would leave half of it,
    // so the name ends after byte 11.
    EXPECT_TRUE(HasText(Yours(), "abcdefghijk...")) << ::testing::PrintToString(Texts(Yours()));
}

TEST_F(GamesListTest, AnExpiredRowIsErasedWithoutAQuestionAndBothErasesReachTheServer) {
    LogIn();
    const Account b = MakeOpponent("b@example.test");
    GameConstants::SetGameExpirationEnabled(true);
    const std::string id = MakeGame(b.userId, true, Now() - 60 * kDay, Now() - 61 * kDay)->GetGameKey();
    Rebuild();
    // Makes sure that the row really counts as expired. For a game that is still running, the tap
    // below would test something else.
    ASSERT_TRUE(GameDataManager::GetInstance()->GetGameData(id)->IsExpired());
    // Clears the log so that the count of appends below covers only what the tap causes.
    server->ClearReceived();
    Yours()->OnClickHandler(TagOf(Yours()->getRowGames(), id), kActionRowBody, nullptr, nullptr);
    EXPECT_EQ(Question(), nullptr);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(TagOf(Yours()->getRowGames(), id), -1);
    // The first erase goes to the player's own queue, where %3A is the encoded colon of the key.
    // The second, checked below, goes to the opponent's queue and names the game.
    EXPECT_EQ(Received("blob/append?app_name=vellorymobile&sku=paid&v=1&key=" + std::to_string(a.userId) +
                       "%3Acommandqueue"),
              1);
    EXPECT_NE(QueueOf(b.userId).find("\"erase_game\",\"GameID\":\"" + id + "\""), std::string::npos)
        << QueueOf(b.userId);
}

TEST_F(GamesListTest, ASwipeAsksAndYesPutsOneDeleteInTheOpponentsQueue) {
    LogIn();
    const Account b = MakeOpponent("b@example.test");
    const std::string id = MakeGame(b.userId, true, Now(), Now())->GetGameKey();
    Rebuild();
    Yours()->OnClickHandler(TagOf(Yours()->getRowGames(), id), kActionDelete, nullptr, nullptr);
    DeleteConfirmationPopup* question = Question();
    ASSERT_NE(question, nullptr);
    // The swipe alone deletes nothing: the game stays in the list until the question is answered.
    EXPECT_NE(GameListManager::GetInstance()->FindLocalGameListState()->GetEntry(id.c_str()), nullptr);
    // The popup gets a few frames to settle before the centre of its button is measured, because
    // the tap below goes to screen coordinates.
    PumpFrames(12);
    Tap(CentreOf(question->getBuilder()->GetYesButton()).x, CentreOf(question->getBuilder()->GetYesButton()).y);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(GameListManager::GetInstance()->FindLocalGameListState()->GetEntry(id.c_str()), nullptr);
    EXPECT_EQ(TagOf(Yours()->getRowGames(), id), -1);
    const std::string queue = QueueOf(b.userId);
    EXPECT_EQ(CountOf(queue, "\"delete_game\""), 1) << queue;
    EXPECT_NE(queue.find(id), std::string::npos);
    EXPECT_TRUE(PumpUntil([this] { return Question() == nullptr; }, 60)) << "the question closes itself";
}

// The question zooms out after the answer; a second tap on yes in that time must not delete again.
TEST_F(GamesListTest, YesTappedTwiceDeletesOnce) {
    LogIn();
    const Account b = MakeOpponent("b@example.test");
    const std::string id = MakeGame(b.userId, false, Now(), Now())->GetGameKey();
    Rebuild();
    Theirs()->OnClickHandler(TagOf(Theirs()->getRowGames(), id), kActionOptionButton, nullptr, nullptr);
    DeleteConfirmationPopup* question = Question();
    ASSERT_NE(question, nullptr);
    // Both answers are given without a frame in between, so the popup is still there when the
    // second one arrives.
    question->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    question->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(GameListManager::GetInstance()->FindLocalGameListState()->GetEntry(id.c_str()), nullptr);
    EXPECT_EQ(CountOf(QueueOf(b.userId), "\"delete_game\""), 1) << QueueOf(b.userId);
}

TEST_F(GamesListTest, TheCreateRowAlwaysPlaysSoundOne) {
    LogIn();
    // With no games, 0 is below the limit of 1 and the popup opens. The game made further down
    // reaches the limit, so the same row then refuses.
    GameConstants::SetMaxNumGamesLimit(1);
    Yours()->OnClickHandler(Yours()->getCreateGameTag(), kActionRowBody, nullptr, nullptr);
    EXPECT_NE(cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10), nullptr);
    cocos2d::Director::getInstance()->getRunningScene()->removeChildByTag(10, true);
    MakeGame(31, true, Now(), Now());
    Rebuild();
    Yours()->OnClickHandler(Yours()->getCreateGameTag(), kActionRowBody, nullptr, nullptr);
    PumpFrames(2);
    EXPECT_EQ(dynamic_cast<CreateGamePopup*>(cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10)),
              nullptr);
    EXPECT_TRUE(ShowsErrorText("up to " + std::to_string(GameConstants::GetMaxNumGamesLimit()) + " games"));
    // The list is compared as a whole: one sound for the click that opens the popup, one for the
    // refused click, and no other sound from the dialog.
    EXPECT_EQ(sounds, (std::vector<SoundTrack>{SoundTrack(1), SoundTrack(1)}));
}

// --- Their-turn section ---

TEST_F(GamesListTest, TheirTurnNudgeWaitsADayNeverForAGameWithoutOpponentAndLeavesTheCloseButton) {
    LogIn();
    const Account b = MakeOpponent("b@example.test");
    // Exactly one day old, so the nudge is offered. The next game is one second younger and the
    // third, though two days old, has opponent 0, so one nudge button shows among three rows.
    const std::string old = MakeGame(b.userId, false, 0, Now() - kDay)->GetGameKey();
    MakeGame(42, false, 0, Now() - kDay + 1);
    MakeGame(0, false, 0, Now() - 2 * kDay);
    Rebuild();
    ASSERT_FALSE(Theirs()->isEmpty());
    EXPECT_TRUE(HasText(Theirs(), T("their_move_menu.title")));
    EXPECT_EQ(CountVisible(Tagged(Theirs(), kActionSecondOption)), 1);
    EXPECT_EQ(CountVisible(Tagged(Theirs(), kActionOptionButton)), 3);

    const int tag = TagOf(Theirs()->getRowGames(), old);
    Theirs()->OnClickHandler(tag, kActionSecondOption, nullptr, nullptr);
    // The button has to disappear with the click itself: no frame is pumped and no Rebuild is
    // called here.
    EXPECT_EQ(CountVisible(Tagged(Theirs(), kActionSecondOption)), 0);
    EXPECT_EQ(CountVisible(Tagged(Theirs(), kActionOptionButton)), 3);
    EXPECT_FALSE(GameDataManager::GetInstance()->GetGameData(old)->IsNudgeAvailable()) << "the nudge was sent";

    // A tap on a row's body opens nothing: their-turn games wait.
    Theirs()->OnClickHandler(tag, kActionRowBody, nullptr, nullptr);
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_NE(TagOf(Theirs()->getRowGames(), old), -1);
}

TEST_F(GamesListTest, OnlyTheLastTheirTurnRowIsRounded) {
    LogIn();
    MakeGame(51, false, Now() - 30, Now() - 30);
    MakeGame(52, false, Now() - 20, Now() - 20);
    MakeGame(53, false, Now() - 10, Now() - 10);
    Rebuild();
    std::vector<int> corners;
    for (cocos2d::Node* close : Tagged(Theirs(), kActionOptionButton)) {
        int count = 0;
        // The close button's parent holds the pieces of its row, so the row's background is
        // searched through the button's siblings.
        for (cocos2d::Node* piece : close->getParent()->getChildren()) {
            auto* sprite = dynamic_cast<cocos2d::Sprite*>(piece);
            const std::string path = sprite != nullptr && sprite->getTexture() ? sprite->getTexture()->getPath() : "";
            // The image named for the left corner is expected twice in a rounded row, once for
            // each bottom corner, and not at all in the others.
            count += path.find("bot_left_corner") != std::string::npos;
        }
        corners.push_back(count);
    }
    EXPECT_EQ(corners, (std::vector<int>{0, 0, 2}));
}

TEST_F(GamesListTest, AConfirmedDeleteTellsAnOpponentWhoseRecordIsNotLoaded) {
    LogIn();
    const Account b = MakeOpponent("b@example.test");
    const std::string id = MakeGame(b.userId, false, Now(), Now())->GetGameKey();
    Rebuild();
    // The precondition of this test: the delete has to reach the opponent by the id in the game,
    // without his user record.
    ASSERT_EQ(UserManager::GetInstance()->GetUserData(b.userId), nullptr);
    Theirs()->OnClickHandler(TagOf(Theirs()->getRowGames(), id), kActionOptionButton, nullptr, nullptr);
    ASSERT_NE(Question(), nullptr);
    Question()->OnClickHandler(-1, kActionYes, nullptr, nullptr);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(GameListManager::GetInstance()->FindLocalGameListState()->GetEntry(id.c_str()), nullptr);
    const std::string queue = QueueOf(b.userId);
    EXPECT_EQ(CountOf(queue, "\"delete_game\""), 1) << queue;
}

}  // namespace
}  // namespace gametest
