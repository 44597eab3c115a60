// The main screen's smaller extras on the real screens of a logged-in player, at several window sizes:
// the watch-to-earn tray and bubble with the stand-in's coin video, the welcome-back card, the badges row,
// the chat badge and the star particles.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "AdManager.h"
#include "BadgesMenu.h"
#include "EventManager.h"
#include "GameCenter.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "HomeFixture.h"
#include "ImageCachingCompleteEvent.h"
#include "LocalNotificationManager.h"
#include "MainScene.h"
#include "ParticleStars.h"
#include "StandInVideos.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "W2ETrayContainer.h"
#include "Watch2EarnBubbleButton.h"
#include "WelcomeBackLapsersMenu.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "base/NotificationCenter.h"
#include "base/Touch.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/RefreshableScrollView.h"
#include "game/ui/StyledLabelTTF.h"
#include "game/view/NavBarChatBadge.h"
#include "ui/Scale9Sprite.h"

namespace gametest {
namespace {

// Seconds in a day, for placing an opponent's last login relative to kServerNow: 3 * kDay is
// 259200 seconds back.
constexpr long long kDay = 86400;

// A case starts with no videos and opts in by calling LoadVideos before LogIn. WelcomeBackTest
// builds on the same set-up and tear-down.
class HomeExtrasTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // A fatal assertion returns only from the function it stands in, so the caller has to look
        // for it; otherwise steps added below would run on a half-built fixture.
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        // Dropped here rather than with the test object, so that the videos go while the screens
        // and the server are still up.
        videos.reset();
        rapidjson::Document empty;
        empty.SetObject();
        // The badges case feeds its flag document to this same static function; an object without
        // members follows here, before the base fixture is taken down.
        LocalNotificationManager::ParseNotificationJson(&empty);
        HomeFixture::TearDown();
    }
    // The stand-in's videos, ready by the time the main screen shows.
    void LoadVideos() { videos.emplace(); }
    // Looked up at each call instead of being kept, so it follows a change of scene.
    static cocos2d::Scene* Running() { return cocos2d::Director::getInstance()->getRunningScene(); }
    static UserData* Local() { return UserManager::GetInstance()->GetLocalUserData(); }

    // Empty until LoadVideos constructs it in place; a case that needs no coin video leaves it so.
    std::optional<StandInVideos> videos;
};

// --- Watch-to-earn tray ---

TEST_P(HomeExtrasTest, WithoutACoinVideoThereIsNoTrayHandle) {
    // LoadVideos is left out on purpose. The button object still exists on the main screen, so its
    // presence and its being shown are checked apart.
    LogIn();
    ASSERT_NE(Main()->getW2EButton(), nullptr);
    EXPECT_FALSE(Shown(Main()->getW2EButton()));
}

TEST_P(HomeExtrasTest, TheTrayNamesFiveCoinsAndIsASixthOfTheScreenHigh) {
    // The videos come before the login because the main screen shows at the end of it and has to
    // find them ready then.
    LoadVideos();
    LogIn();
    W2ETrayContainer* tray = W2ETrayContainer::GetInstance();
    ASSERT_EQ(tray->getParent(), Main());
    EXPECT_EQ(tray->getTitleLabel()->getString(), "5 free coins");
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(tray->getContentSize().width, visible.width);
    // A sixth is rarely a whole number: a visible height of 320 gives about 53.33, so the
    // comparison allows for float rounding.
    EXPECT_FLOAT_EQ(tray->getContentSize().height, visible.height / 6);
    EXPECT_FALSE(tray->isEnabled());
}

// The closed tray is asked directly with a hand-made touch, while the open one is tested by real
// taps, first beside it and then on its handle.
TEST_P(HomeExtrasTest, AClosedTrayLetsTouchesThroughAndAnOpenOneOnlyTheHandle) {
    LoadVideos();
    LogIn();
    MainScene* main = Main();
    CustomButton* handle = main->getW2EButton();
    ASSERT_TRUE(Shown(handle));
    W2ETrayContainer* tray = W2ETrayContainer::GetInstance();
    cocos2d::Touch touch;
    const cocos2d::Vec2 onTray = CentreOf(tray->getBackground());
    // A touch holds its position with y running down from the top, while CentreOf gives y up, so y
    // is flipped: with a window 320 points high, a point at y 300 becomes 20.
    touch.setTouchInfo(0, onTray.x, cocos2d::Director::getInstance()->getWinSize().height - onTray.y);
    // False means that the tray does not claim the touch, which leaves it to whatever lies
    // beneath.
    EXPECT_FALSE(tray->ConsumeTouchEvents(&touch, nullptr));

    TapAt(CentreOf(handle));
    // The opening gets 20 frames to run before its outcome is read.
    Frames(20);
    ASSERT_TRUE(main->isW2ETrayOpen());
    EXPECT_TRUE(tray->isEnabled());
    // Other taps do nothing while the tray is open: a tap low on the screen, well away from the tray.
    const cocos2d::Size window = cocos2d::Director::getInstance()->getVisibleSize();
    // Adding the visible origin keeps the point inside the visible area when that does not begin
    // at zero. For a visible size of 480 x 320 with origin zero the tap lands at (240, 40).
    TapAt(cocos2d::Director::getInstance()->getVisibleOrigin() +
          cocos2d::Vec2(window.width / 2, window.height / 8));
    Frames(20);
    // A tap that leaked through could have opened an overlay, left the main state or started a
    // video, so each of the three is ruled out, and then that the tray was closed by it.
    EXPECT_EQ(Running()->getChildByTag(MainScene::kOverlayTag), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    EXPECT_EQ(StandInVideos::Playing(), 0);
    EXPECT_TRUE(main->isW2ETrayOpen());
    // The handle closes it.
    TapAt(CentreOf(handle));
    Frames(20);
    EXPECT_FALSE(main->isW2ETrayOpen());
    EXPECT_FALSE(tray->isEnabled());
}

// Two taps without extra frames between them stand for an impatient finger: the second must
// neither start another video nor reopen the tray.
TEST_P(HomeExtrasTest, TheTraysButtonTappedTwicePlaysOneVideoAndClosesTheTray) {
    LoadVideos();
    LogIn();
    MainScene* main = Main();
    TapAt(CentreOf(main->getW2EButton()));
    Frames(20);
    ASSERT_TRUE(main->isW2ETrayOpen());
    CustomButton* button = W2ETrayContainer::GetInstance()->getButton();
    // The point is taken once, before the first tap, because that tap closes the tray and the
    // button may have moved by the time the second one lands.
    const cocos2d::Vec2 at = CentreOf(button);
    TapAt(at);
    TapAt(at);
    Frames(20);
    EXPECT_EQ(StandInVideos::Playing(), 1);
    EXPECT_FALSE(main->isW2ETrayOpen());
    // The button must be left disabled as well, so that the closed tray cannot start a further
    // video.
    EXPECT_FALSE(button->isEnabled());
}

// --- Watch-to-earn bubble ---

TEST_P(HomeExtrasTest, TheBubblePlaysTheVideoOnceAndGoes) {
    // The bubble is created by hand and put into the running scene, so the case does not depend on
    // when the game itself would bring one.
    LoadVideos();
    LogIn();
    Watch2EarnBubbleButton* bubble = Watch2EarnBubbleButton::create();
    ASSERT_NE(bubble, nullptr);
    bubble->setPosition(cocos2d::Vec2(20, 40));
    Running()->addChild(bubble, 20, "bubble");
    // Two frames run with the bubble in the scene before its centre is measured and tapped.
    Frames(2);
    const cocos2d::Vec2 at = CentreOf(bubble);
    TapAt(at);
    // This tap lands where the bubble was; playing a second video here would raise the count to 2.
    TapAt(at);
    EXPECT_EQ(StandInVideos::Playing(), 1);
    // Looked up by name, because the pointer may be dead once the scene has let the bubble go.
    EXPECT_EQ(Running()->getChildByName("bubble"), nullptr);
}

TEST_P(HomeExtrasTest, ABubbleWhoseVideoWentPlaysNothingButStillGoes) {
    LoadVideos();
    LogIn();
    // Created while a video is still ready, so the case covers a video lost between the bubble's
    // showing and the tap on it.
    Watch2EarnBubbleButton* bubble = Watch2EarnBubbleButton::create();
    ASSERT_NE(bubble, nullptr);
    bubble->setPosition(cocos2d::Vec2(20, 40));
    Running()->addChild(bubble, 20, "bubble");
    Frames(2);
    // The network dropped its videos.
    AdManager::Reset();
    // The bubble has to go even though nothing plays; otherwise a dead button would stay on the
    // screen.
    TapAt(CentreOf(bubble));
    EXPECT_EQ(StandInVideos::Playing(), 0);
    EXPECT_EQ(Running()->getChildByName("bubble"), nullptr);
}

// --- Welcome back ---

class WelcomeBackTest : public HomeExtrasTest {
protected:
    // An opponent whose last login was that many seconds ago, with a your-turn game in A's list.
    uint64_t Opponent(uint64_t id, const std::string& name, long long secondsAgo, bool localsTurn = true) {
        // The user is made known first, since the login time is set on the record that UserManager
        // then returns for the id.
        KnowUser(id, name);
        UserData* user = UserManager::GetInstance()->GetUserData(id);
        // Two hours ago becomes kServerNow - 7200. A negative secondsAgo puts the login in the
        // future, which the hostile-names case uses.
        if (user != nullptr) user->SetLastLoginTime(static_cast<int>(kServerNow - secondsAgo));
        games[id] =
            MakeGame(id, localsTurn, static_cast<int32_t>(kServerNow), static_cast<int32_t>(kServerNow));
        return id;
    }
    // Puts a card into the scene under its own z-order and tag, the tag being what Card looks for
    // afterwards. Returns null when no card could be created, so callers assert on the result.
    WelcomeBackLapsersMenu* Show() {
        WelcomeBackLapsersMenu* card = WelcomeBackLapsersMenu::create();
        if (card == nullptr) return nullptr;
        Running()->addChild(card, WelcomeBackLapsersMenu::kZOrder, WelcomeBackLapsersMenu::kTag);
        Frames(2);
        return card;
    }
    // Null when nothing carries the tag or when the node that does is of another type, so a null
    // result means that no card is up.
    static WelcomeBackLapsersMenu* Card() {
        return dynamic_cast<WelcomeBackLapsersMenu*>(Running()->getChildByTag(WelcomeBackLapsersMenu::kTag));
    }
    // Looks at the card's direct children only. A rebuild that left the old dimming behind would
    // give 2 and darken the screen twice.
    static int DimLayers(WelcomeBackLapsersMenu* card) {
        int layers = 0;
        for (cocos2d::Node* child : card->getChildren()) {
            layers += dynamic_cast<cocos2d::LayerColor*>(child) != nullptr ? 1 : 0;
        }
        return layers;
    }

    // Plain pointers that are not freed here, keyed by opponent id so that a case can reach the
    // game behind a row.
    std::map<uint64_t, GameData*> games;
};

// The ages are out of step with the list order on purpose. The one-hour login is more recent than
// the three listed but is added fourth, so its absence shows that the list position decides and
// not the recency.
TEST_P(WelcomeBackTest, RecentOpponentsAreListedInGameListOrderWithHowLongAgoTheyPlayed) {
    LogIn();
    Opponent(9101, "two hours", 2 * 3600);
    Opponent(9102, "three days", 3 * kDay);
    Opponent(9103, "ten days", 10 * kDay);
    Opponent(9104, "one hour", 3600);
    // The most recent login of all, 60 seconds ago, so its turn is the reason for leaving it out.
    Opponent(9105, "not my turn", 60, false);
    Opponent(9106, "long gone", 15 * kDay);
    ASSERT_TRUE(WelcomeBackLapsersMenu::canShowPopup());
    WelcomeBackLapsersMenu* card = Show();
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->GetRowOf(9101), -1);
    EXPECT_NE(card->GetRowOf(9102), -1);
    EXPECT_NE(card->GetRowOf(9103), -1);
    EXPECT_EQ(card->GetRowOf(9104), -1) << "three at most";
    // Rows are compared with less-than and not with fixed numbers, so other rows between the
    // opponents do not matter.
    EXPECT_LT(card->GetRowOf(9101), card->GetRowOf(9102));
    EXPECT_LT(card->GetRowOf(9102), card->GetRowOf(9103));
    for (const char* text : {"two hours", "three days", "ten days", "Played today", "Played this week",
                             "Looking for players...", "We missed you!"}) {
        // TextCentre answers (-1, -1) when no visible label reads exactly this text, so an x of
        // zero or more means that it was found.
        EXPECT_GE(TextCentre(card, text).x, 0) << text;
    }
    EXPECT_EQ(TextCentre(card, "not my turn").x, -1);
    EXPECT_EQ(TextCentre(card, "long gone").x, -1);
    EXPECT_EQ(DimLayers(card), 1);
}

// The mark is set on the list entry while the game itself stays in the list, so the card has to
// look at the mark and not just at the game's presence.
TEST_P(WelcomeBackTest, AGameMarkedForDeleteIsNotListedAndNoOpponentOffersAQuickMatch) {
    LogIn();
    Opponent(9201, "deleted", 3600);
    GameListManager::GetInstance()
        ->FindLocalGameListState()
        ->GetEntry(games[9201]->GetGameKey().c_str())
        ->markedForDelete = true;
    // The check says that there is nobody to list, yet a card made directly is still built and
    // falls back to the quick-match row.
    EXPECT_FALSE(WelcomeBackLapsersMenu::canShowPopup());
    WelcomeBackLapsersMenu* card = Show();
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->GetQuickMatchRow(), -1);
    EXPECT_GE(TextCentre(card, "quick match").x, 0);
}

TEST_P(WelcomeBackTest, AnOpponentsRowOpensThatGameOnYourTurn) {
    LogIn();
    Opponent(9301, "bea", 3600);
    WelcomeBackLapsersMenu* card = Show();
    ASSERT_NE(card, nullptr);
    // The tap goes to the name's label, so it also shows that the text does not keep the touch
    // from its row.
    TapAt(TextCentre(card, "bea"));
    EXPECT_EQ(Card(), nullptr);
    // The game-start state takes the game on, as a your-turn game.
    EXPECT_TRUE(Board()->getState() == GameboardModel::STATE_GAME_START ||
                Board()->getPreviousState() == GameboardModel::STATE_GAME_START);
    // Compares pointers: the active game has to be the very object from the list, not another one
    // with the same id.
    EXPECT_EQ(GameDataManager::GetInstance()->GetActiveGameData(), games[9301]);
}

TEST_P(WelcomeBackTest, ARowWhoseGameIsGoneOnlyClosesTheCard) {
    LogIn();
    Opponent(9401, "cal", 3600);
    WelcomeBackLapsersMenu* card = Show();
    ASSERT_NE(card, nullptr);
    // The list is emptied after the card was built, so the row on the screen refers to a game that
    // can no longer be found.
    GameListManager::GetInstance()->FindLocalGameListState()->Clear();
    TapAt(TextCentre(card, "cal"));
    EXPECT_EQ(Card(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

TEST_P(WelcomeBackTest, QuickMatchTappedTwiceJoinsTheQueueOnce) {
    LogIn();
    WelcomeBackLapsersMenu* card = Show();
    ASSERT_NE(card, nullptr);
    ASSERT_GE(TextCentre(card, "quick match").x, 0);
    // Read while the card is certainly alive; the handler calls below need the number.
    const int row = card->GetQuickMatchRow();
    // Forgets the requests of the login, so that the count below starts from zero.
    server->ClearReceived();
    // The first call closes the card and the scene gives up its reference. The extra one keeps the
    // object alive for the second call.
    card->retain();
    // The handler is called directly, because a second tap on the screen might no longer reach a
    // card that has left the scene.
    card->OnClickHandler(row, kActionRowBody, nullptr, nullptr);
    card->OnClickHandler(row, kActionRowBody, nullptr, nullptr);
    card->release();
    Frames(2);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Card(), nullptr);
    // Counts since ClearReceived; a value of 2 would mean that the second call was acted on as
    // well.
    EXPECT_LE(Received("random"), 1);
}

TEST_P(WelcomeBackTest, AnArrivingPictureRebuildsTheCardOnceWithOneDimLayer) {
    LogIn();
    Opponent(9501, "dee", 3600);
    WelcomeBackLapsersMenu* card = Show();
    ASSERT_NE(card, nullptr);
    // Kept for the comparison alone: after the rebuild the old popup may be gone, so this pointer
    // must not be followed.
    MenuPopup* before = card->GetMenuPopup();
    ImageCachingCompleteEvent arrived(42);
    EventManager::GetInstance()->FireEvent(&arrived);
    Frames(2);
    EXPECT_NE(card->GetMenuPopup(), before);
    EXPECT_EQ(DimLayers(card), 1);
    // The rebuilt card must still list the opponent, not just exist.
    EXPECT_NE(card->GetRowOf(9501), -1);
}

TEST_P(WelcomeBackTest, HostileNamesAndALoginInTheFutureAreShownSafely) {
    LogIn();
    Opponent(9601, std::string(10000, 'n'), 3600);
    // The bytes ff and fe cannot occur in valid UTF-8, and the space after them ends the hex
    // escape. The age of -3 * kDay puts the login 259200 seconds after kServerNow.
    Opponent(9602, std::string("bad \xff\xfe utf8"), -3 * kDay);
    WelcomeBackLapsersMenu* card = Show();
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->GetRowOf(9601), -1);
    EXPECT_NE(card->GetRowOf(9602), -1);
}

// --- Badges row ---

TEST_P(HomeExtrasTest, TheBadgesRowOpensTheCollectionAndTheAchievementsOnceWhenSwitchedOn) {
    LogIn();
    rapidjson::Document flag;
    flag.Parse(R"({"game_center_control_flag": 1})");
    // The flag is fed in after the login and before the row is tapped; TearDown parses an object
    // without it.
    LocalNotificationManager::ParseNotificationJson(&flag);
    BadgesMenu* row = Main()->getBadgesMenu();
    ASSERT_NE(row, nullptr);
    EXPECT_GE(TextCentre(row, "badges").x, 0);
    // The row may lie below the visible part of the list. Its label is measured after the
    // scrolling, since a point taken earlier would be out of date.
    Main()->getScrollView()->jumpToBottom();
    Frames(5);
    TapAt(TextCentre(row, "complete them for big rewards!"));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BADGES);
    int views = 0;
    // The comparison adds 1 for a child with that name and 0 for others, so a view opened twice
    // would give 2.
    for (cocos2d::Node* child : Running()->getChildren()) views += child->getName() == GameCenter::kViewName;
    EXPECT_EQ(views, 1);
}

TEST_P(HomeExtrasTest, AnotherLanguageHasNoBadgesRow) {
    // The language is chosen before the login, because the main screen built during it is where
    // the row is present or absent.
    GameSettings::SetSelectedLocale("fr_fr");
    LogIn();
    EXPECT_EQ(Main()->getBadgesMenu(), nullptr);
    // The setting outlives the test, so it is put back by hand. The check above does not end the
    // test when it fails, so this line is still reached.
    GameSettings::SetSelectedLocale("en_us");
}

// --- Chat badge and stars ---

TEST_P(HomeExtrasTest, TheChatBadgeShowsUpToTwoDigitsAndHidesAtZero) {
    NavBarChatBadge* badge = NavBarChatBadge::create();
    ASSERT_NE(badge, nullptr);
    Running()->addChild(badge);
    EXPECT_FALSE(badge->isVisible());
    // A negative count has to be treated like zero instead of being printed.
    badge->setCount(-3);
    EXPECT_FALSE(badge->isVisible());
    badge->setCount(7);
    EXPECT_TRUE(badge->isVisible());
    // The width with one digit, kept to show that the badge grows for two.
    const float narrow = badge->getContentSize().width;
    badge->setCount(42);
    EXPECT_GT(badge->getContentSize().width, narrow);
    EXPECT_EQ(badge->getLabel()->getString(), "42");
    badge->setCount(100);
    // 100 needs three digits, so the label stops at 99.
    EXPECT_EQ(badge->getLabel()->getString(), "99");
    GameboardNotification posted;
    posted.number1 = 5;
    // The notification is delivered inside this call, so passing the address of a local object is
    // enough. The new count travels in number1.
    cocos2d::__NotificationCenter::getInstance()->postNotification(NavBarChatBadge::kCountChanged, &posted);
    EXPECT_EQ(badge->getCount(), 5);
    EXPECT_EQ(badge->getLabel()->getString(), "5");
    badge->setCount(0);
    EXPECT_FALSE(badge->isVisible());
    badge->removeFromParent();
}

TEST_P(HomeExtrasTest, StarsEmitTwoHundredOverOneAndAHalfSecondsAndNoneWithoutParticles) {
    ParticleStars* none = ParticleStars::createWithTotalParticles(0);
    ASSERT_NE(none, nullptr);
    ParticleStars* stars = ParticleStars::createWithTotalParticles(200);
    ASSERT_NE(stars, nullptr);
    // 200 particles over 1.5 seconds are 133.33 a second.
    EXPECT_NEAR(stars->getEmissionRate(), 133.3f, 0.1f);
    Running()->addChild(none);
    Running()->addChild(stars);
    // Half a second: no star lives shorter than that, so every one emitted is still there.
    for (int i = 0; i < 30; ++i) {
        // Updated by hand with a fixed step and no frames in between, so the machine's speed has
        // no part in it: 30 steps of 1/60 make half a second, and 133.3 * 0.5 is about 67 stars.
        none->update(1.0f / 60);
        stars->update(1.0f / 60);
    }
    // With room for no particles the same half second must leave the count at zero, without a
    // failed creation earlier on.
    EXPECT_EQ(none->getParticleCount(), 0);
    EXPECT_NEAR(stars->getParticleCount(), 67, 3);
    none->removeFromParent();
    stars->removeFromParent();
}

// Runs the cases once for each entry of kHomeWindows, with the window's name at the end of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Windows, HomeExtrasTest, ::testing::ValuesIn(kHomeWindows),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });
// Parameterised cases belong to their own fixture class, so the derived fixture has to be
// instantiated too or its cases would not run.
INSTANTIATE_TEST_SUITE_P(Windows, WelcomeBackTest, ::testing::ValuesIn(kHomeWindows),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
