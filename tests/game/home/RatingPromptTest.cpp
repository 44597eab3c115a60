// The rating card over the real main screen of a logged-in player, at several window sizes: when it
// comes, what each answer changes in the player's record (in memory and on the server) and that each
// card takes one answer.
#include <gtest/gtest.h>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "Faults.h"
#include "GameConstants.h"
#include "HomeFixture.h"
#include "Links.h"
#include "MainScene.h"
#include "RatingPromptMenu.h"
#include "UserManager.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "platform/Application.h"

namespace gametest {
namespace {

// A case makes the prompt due with MakeDue, returns to the main screen with BackFromAGame, answers
// the card and then compares the player's record and the opened pages.
class RatingPromptTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        if (HasFatalFailure()) return;
        // The gaps are chosen so that the sums are easy to tell apart: from turn 20 and guess 30 a
        // postponed prompt moves to turn 29 and guess 44.
        GameConstants::SetTurnsBetweenRatingPrompts(9);
        GameConstants::SetGuessesBetweenRatingPrompts(14);
        GameConstants::SetMaxCountRatingPromptSurface(2);
        GameConstants::SetEnableRatingPrompt(true);
        // The application object records the pages it is asked to open.
        if (cocos2d::Application::getInstance() == nullptr) app = std::make_unique<TestApplication>();
        // An application object that existed before this test may already hold pages, so the cases
        // check growth from here and not the total.
        urlsBefore = URLs().size();
    }
    void TearDown() override {
        // The constants are global and would otherwise carry this fixture's gaps into later tests.
        GameConstants::ResetToDefaults();
        HomeFixture::TearDown();
        // Released after the base is taken down, so that the application object outlives the
        // screens that may use it.
        app.reset();
    }
    static UserData* Local() { return UserManager::GetInstance()->GetLocalUserData(); }
    static const std::vector<std::string>& URLs() {
        return static_cast<cocos2d::Application*>(cocos2d::Application::getInstance())->getRecordedURLs();
    }
    // Turn 20, guess 30, the next prompt due at turn 20.
    void MakeDue() {
        LogIn();
        // Guess 30 is still short of 40, so the prompt is due by the turn alone.
        const std::string record = "{\"ID\":" + std::to_string(a.userId) +
                                   ",\"TurnCounter\":20,\"GuessCounter\":30,\"NextRatingPromptTurn\":20,"
                                   "\"NextRatingPromptGuess\":40,\"CountRatingPromptSurfaced\":0}";
        ASSERT_TRUE(Local()->processJSON(record.c_str()));
        ASSERT_TRUE(Local()->ShouldShowRatingPrompt());
    }
    // Found by type, since the overlay tag is shared with other overlays.
    static RatingPromptMenu* Card() {
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren()) {
            if (auto* card = dynamic_cast<RatingPromptMenu*>(child)) return card;
        }
        return nullptr;
    }
    // Searches depth-first below the root, which itself is not tested and must not be null.
    static cocos2d::Node* Tagged(cocos2d::Node* root, int tag) {
        for (cocos2d::Node* child : root->getChildren()) {
            if (child->getTag() == tag) return child;
            if (cocos2d::Node* found = Tagged(child, tag)) return found;
        }
        return nullptr;
    }
    // Counts them all, because Card stops at the first one and would hide a second lying on top.
    static int Cards() {
        int cards = 0;
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren()) {
            cards += dynamic_cast<RatingPromptMenu*>(child) != nullptr ? 1 : 0;
        }
        return cards;
    }
    // Back on the main screen after a game: the badge screen stands in for the game.
    void BackFromAGame() {
        Board()->setState(GameboardModel::STATE_BADGES, true, true);
        // Each change of state has to settle before the next is asked for, so that the main screen
        // really leaves and comes back.
        ASSERT_TRUE(Settled());
        Board()->setState(GameboardModel::STATE_MAIN, true, false);
        ASSERT_TRUE(Settled());
        Frames(10);
    }
    // A failed assertion in here returns from this helper only, and the calling case goes on
    // without the tap.
    void TapRow(RatingPromptMenu* card, const char* key) {
        const cocos2d::Vec2 at = TextCentre(card, Text(key));
        ASSERT_GE(at.x, 0) << key;
        TapAt(at);
    }
    std::string UserRecord() {
        // Waits until outstanding requests are done, so the record read next holds the latest
        // store. A fatal assertion is not allowed in a function that returns a value.
        EXPECT_TRUE(AwaitIdle());
        return ServerRecord(std::to_string(a.userId) + ":user");
    }

    std::unique_ptr<TestApplication> app;
    size_t urlsBefore = 0;
};

TEST_P(RatingPromptTest, TheCardComesBackAfterAGameButNotRightAfterLogin) {
    MakeDue();
    // Shown again by hand straight after the login: the prompt is due by its counters, yet no card
    // may appear until the player has been on another screen.
    Main()->screenWillAppear();
    EXPECT_EQ(Card(), nullptr);
    BackFromAGame();
    RatingPromptMenu* card = Card();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->IsVisible());
    // Carrying the overlay tag makes the card count as the main screen's overlay.
    EXPECT_EQ(card->getTag(), MainScene::kOverlayTag);
}

TEST_P(RatingPromptTest, RateOpensTheEditionsPageAndStopsThePromptsForGood) {
    // Set before the login and in force until the end of the case, so the tap finds the paid
    // edition.
    ScopedEnv edition("CC_EDITION", "paid");
    MakeDue();
    BackFromAGame();
    RatingPromptMenu* card = Card();
    ASSERT_NE(card, nullptr);
    TapRow(card, "rating_prompt_menu.rate");
    EXPECT_EQ(Card(), nullptr);
    ASSERT_EQ(URLs().size(), urlsBefore + 1);
    EXPECT_EQ(URLs().back(), ReviewPagePaidURL);
    // A next turn of -1 marks that no further prompt is wanted, in contrast to a postponed one,
    // which holds a later turn.
    EXPECT_EQ(Local()->GetNextRatingPromptTurn(), -1);
    EXPECT_EQ(Local()->GetCountRatingPromptSurfaced(), 1);
    const std::string record = UserRecord();
    EXPECT_NE(record.find("\"NextRatingPromptTurn\":-1"), std::string::npos) << record;
    EXPECT_NE(record.find("\"CountRatingPromptSurfaced\":1"), std::string::npos) << record;
    // One more round through another screen, now with the answer stored, must not bring the card
    // back.
    BackFromAGame();
    EXPECT_EQ(Card(), nullptr);
}

TEST_P(RatingPromptTest, RemindAndCloseMoveThePromptOnByTheGaps) {
    MakeDue();
    BackFromAGame();
    RatingPromptMenu* card = Card();
    ASSERT_NE(card, nullptr);
    TapRow(card, "rating_prompt_menu.remind");
    EXPECT_EQ(Card(), nullptr);
    // Turn 20 plus the gap of 9. The guesses move in the same way, 30 plus 14, and are looked for
    // in the server's record below.
    EXPECT_EQ(Local()->GetNextRatingPromptTurn(), 29);
    EXPECT_EQ(Local()->GetCountRatingPromptSurfaced(), 1);
    const std::string record = UserRecord();
    EXPECT_NE(record.find("\"NextRatingPromptGuess\":44"), std::string::npos) << record;
    EXPECT_EQ(URLs().size(), urlsBefore);

    // The close button lies inside the window; a tap at its middle closes the card.
    card = RatingPromptMenu::GetInstance();
    // The prompt is no longer due, so the second card is shown directly.
    card->SetVisible(true);
    Frames(10);
    cocos2d::Node* close = Tagged(card, kActionOptionButton);
    ASSERT_NE(close, nullptr);
    const cocos2d::Size cs = close->getContentSize();
    // Turns the button's own box into world points, so that any scaling or offset of its parents
    // is included.
    const cocos2d::Rect box = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, cs.width, cs.height),
                                                                close->getNodeToWorldAffineTransform());
    const cocos2d::Rect window(cocos2d::Director::getInstance()->getVisibleOrigin(),
                               cocos2d::Director::getInstance()->getVisibleSize());
    // For an upright box the lower-left and upper-right corners are enough to show that all of it
    // lies inside.
    EXPECT_TRUE(window.containsPoint(box.origin) && window.containsPoint(cocos2d::Vec2(box.getMaxX(), box.getMaxY())))
        << "close button at (" << box.origin.x << ", " << box.origin.y << ", " << box.size.width << " x "
        << box.size.height << ")";
    TapAt(cocos2d::Vec2(box.getMidX(), box.getMidY()));
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(Local()->GetCountRatingPromptSurfaced(), 2);
}

TEST_P(RatingPromptTest, ADoubleTapGivesOneAnswer) {
    MakeDue();
    BackFromAGame();
    RatingPromptMenu* card = Card();
    ASSERT_NE(card, nullptr);
    // The first answer takes the card out of the scene; without this reference the second call
    // would go to a destroyed object.
    card->retain();
    card->OnClickHandler(card->getRemindTag(), kActionRowBody, nullptr, nullptr);
    // A different answer from the first, so that acting on it would show up as an opened page as
    // well as a second count.
    card->OnClickHandler(card->getRateTag(), kActionRowBody, nullptr, nullptr);
    EXPECT_EQ(Local()->GetCountRatingPromptSurfaced(), 1);
    EXPECT_EQ(URLs().size(), urlsBefore);
    card->release();
}

TEST_P(RatingPromptTest, ASecondShowingNeverStacksASecondCard) {
    LogIn();
    RatingPromptMenu* first = RatingPromptMenu::GetInstance();
    EXPECT_FALSE(first->IsVisible());
    first->SetVisible(true);
    EXPECT_TRUE(first->IsVisible());
    // Asks for the card again while one is up; the number of cards tells whether a second one was
    // laid on top.
    RatingPromptMenu::GetInstance()->SetVisible(true);
    EXPECT_EQ(Cards(), 1);
    // Hiding removes the card from the scene, and IsVisible is still called on it afterwards.
    first->retain();
    first->SetVisible(false);
    EXPECT_FALSE(first->IsVisible());
    EXPECT_EQ(Cards(), 0);
    first->release();
}

TEST_P(RatingPromptTest, WithoutARecordRateStillOpensTheFreeEditionsPageAndCloses) {
    ScopedEnv edition("CC_EDITION", "free");
    // The main screen before any login.
    ASSERT_EQ(Local(), nullptr);
    // Nobody has logged in, so the main screen is entered by setting the state directly.
    Board()->setState(GameboardModel::STATE_MAIN, true, false);
    ASSERT_TRUE(Settled());
    RatingPromptMenu* card = RatingPromptMenu::GetInstance();
    card->SetVisible(true);
    Frames(10);
    TapRow(card, "rating_prompt_menu.rate");
    // There is no record to store the answer in, but the card still has to open the page and
    // leave.
    EXPECT_EQ(Card(), nullptr);
    ASSERT_EQ(URLs().size(), urlsBefore + 1);
    EXPECT_EQ(URLs().back(), ReviewPageFreeURL);
}

TEST_P(RatingPromptTest, TheAnswerIsStoredOnceWhenTheStoreReplyIsLost) {
    MakeDue();
    BackFromAGame();
    RatingPromptMenu* card = Card();
    ASSERT_NE(card, nullptr);
    // Added once the card is up, so that it meets the store of the answer. The server carries the
    // store out and the client gets no reply, so the client cannot tell that it worked.
    server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::CarryOutThenDropReply});
    TapRow(card, "rating_prompt_menu.remind");
    const std::string record = UserRecord();
    // The count must be 1 and not 2: repeating a store whose reply was lost may not add the answer
    // again.
    EXPECT_NE(record.find("\"CountRatingPromptSurfaced\":1"), std::string::npos) << record;
    EXPECT_EQ(Local()->GetCountRatingPromptSurfaced(), 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, RatingPromptTest, ::testing::ValuesIn(kHomeWindows),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
