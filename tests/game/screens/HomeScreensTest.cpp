// The main screen's trays and the cards that come over it, and the win scene with its video bubble, as
// the launched game shows them at every supported window: each audited and compared with its golden
// picture, and each of its buttons tapped where it shows, through the window, with the game's own
// handlers answering.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdManager.h"
#include "CurrencyConfig.h"
#include "DrawingGuessResultScene.h"
#include "GameConstants.h"
#include "KDDictionary.h"
#include "MainScene.h"
#include "GameStuffMenu.h"
#include "MoPubManager.h"
#include "ModalPopupFrame.h"
#include "NewsTrayContainer.h"
#include "PlatformStore.h"
#include "RatingPromptMenu.h"
#include "ScreenTable.h"
#include "StandInAds.h"
#include "StandInVideos.h"
#include "StarterPackPopup.h"
#include "StreakChallengeManager.h"
#include "StreakChallengeMenu.h"
#include "StreakChallengeRewardMenu.h"
#include "UserManager.h"
#include "W2ETrayContainer.h"
#include "Watch2EarnBubbleButton.h"
#include "WelcomeBackLapsersMenu.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/PopupTypes.h"
#include "game/ui/RefreshableScrollView.h"
#include "game/view/screens/gameboard/PageTear.h"

namespace gametest {
namespace {

class HomeScreens : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<HomeScreens>>& Rows();

    // The server serves its default news and coin videos that the timed mode's win scene offers too.
    void Configure(gameserver::Options& options) override {
        options.defaultNewsTray = true;
        options.notificationsJson =
            R"({"unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5},)"
            R"( "adcolony_control_data": {"adcolony_blitz_quiz_reward": true}})";
    }
    void SetUp() override {
        ScreenAuditTest::SetUp();
        SeedStreakChallenge();
    }
    void TearDown() override {
        CloseStandInAds();
        PlatformStore::Reset();
        GameConstants::ResetToDefaults();
        // The win scene pushed over the board goes before the launch is taken down.
        while (dynamic_cast<DrawingGuessResultScene*>(director()->getRunningScene()) != nullptr) {
            director()->popScene();
            stepFrame();
        }
        ScreenAuditTest::TearDown();
        AdManager::Reset();
        // The streak challenge follows the player of one process.
        if (StreakChallengeManager* streak = StreakChallengeManager::GetInstance(false)) streak->Clear();
    }

    MainScene* Main() const { return dynamic_cast<MainScene*>(TopScreen()); }
    cocos2d::Scene* Running() const { return director()->getRunningScene(); }
    static cocos2d::Rect BoxOf(const cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        return cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                 node->getNodeToWorldAffineTransform());
    }
    static cocos2d::Rect Union(const cocos2d::Rect& a, const cocos2d::Rect& b) {
        if (a.size.width <= 0) return b;
        const float left = std::min(a.getMinX(), b.getMinX()), bottom = std::min(a.getMinY(), b.getMinY());
        return cocos2d::Rect(left, bottom, std::max(a.getMaxX(), b.getMaxX()) - left,
                             std::max(a.getMaxY(), b.getMaxY()) - bottom);
    }
    static bool Holds(const cocos2d::Rect& outer, const cocos2d::Rect& inner) {
        constexpr float kSlack = 0.5f;
        return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
               inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
    }
    static std::string RectText(const cocos2d::Rect& r) {
        return "(" + std::to_string(static_cast<int>(r.getMinX())) + ", " +
               std::to_string(static_cast<int>(r.getMinY())) + ", " + std::to_string(static_cast<int>(r.size.width)) +
               " x " + std::to_string(static_cast<int>(r.size.height)) + ")";
    }
    // A button a player taps: whole inside what holds it (its row, tray or card) and the window.
    void ExpectPlaced(const cocos2d::Node* button, const cocos2d::Node* holder, const std::string& what) {
        ASSERT_NE(button, nullptr) << what;
        EXPECT_TRUE(screenaudit::shown(button)) << what << " shows";
        const cocos2d::Rect box = BoxOf(button);
        EXPECT_TRUE(Holds(Window().visible, box)) << what << " at " << RectText(box) << " lies in the window "
                                                  << RectText(Window().visible);
        if (holder) {
            EXPECT_TRUE(Holds(BoxOf(holder), box))
                << what << " at " << RectText(box) << " lies in its row " << RectText(BoxOf(holder));
        }
    }
    // The shown node under the root with that tag.
    static cocos2d::Node* Tagged(cocos2d::Node* root, int tag) {
        for (cocos2d::Node* child : root->getChildren()) {
            if (child->getTag() == tag && child->isVisible()) return child;
            if (cocos2d::Node* found = Tagged(child, tag)) return found;
        }
        return nullptr;
    }
    // Time passes in long frames (drawn at the end): zooms, slides and the result's count play out.
    void Play(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) {
            AnswerRequests();
            director()->getScheduler()->update(0.1f);
        }
        stepFrame();
    }

    // The news tray, opened by its tab.
    bool NewsTray() {
        MainScene* main = Main();
        if (!main || !main->getNewsButton()) return false;
        // The default news opens itself once its picture is in, and closes after its time.
        Play(10);
        if (!main->isNewsTrayOpen()) TapOn(main->getNewsButton());
        Play(1);
        return main->isNewsTrayOpen();
    }
    // What the player looks at is the tray: the screen under it is dimmed and takes no touch.
    cocos2d::Node* NewsTrayNode() { return NewsTrayContainer::GetInstance(); }
    cocos2d::Node* VideoTrayNode() { return W2ETrayContainer::GetInstance(); }
    // The tab, now "Close", lies in the window and closes the tray; the watch-to-earn handle, whose video
    // is ready, stays hidden under the open tray.
    void NewsTabCloses() {
        MainScene* main = Main();
        ExpectPlaced(main->getNewsButton(), nullptr, "news tab");
        EXPECT_TRUE(AdManager::IsCoinAdAvailable());
        EXPECT_FALSE(screenaudit::shown(main->getW2EButton())) << "the handle under the open news tray";
        TapOn(main->getNewsButton());
        Play(1);
        EXPECT_FALSE(main->isNewsTrayOpen()) << "the tab closes the tray";
    }
    // Once a coin video is ready, the handle opens the watch-to-earn tray.
    bool VideoTray() {
        if (!PumpUntil([] { return AdManager::IsCoinAdAvailable(); }, 600)) return false;
        Play(2);
        MainScene* main = Main();
        if (!main || !main->getW2EButton() || !screenaudit::shown(main->getW2EButton())) return false;
        TapOn(main->getW2EButton());
        Play(1);
        return main->isW2ETrayOpen();
    }
    // The tray's button, inside the tray, plays the coin video and closes the tray.
    void VideoTrayPlays() {
        MainScene* main = Main();
        W2ETrayContainer* tray = W2ETrayContainer::GetInstance();
        ExpectPlaced(main->getW2EButton(), nullptr, "watch-to-earn handle");
        ExpectPlaced(tray->getButton(), tray->getBackground(), "watch-to-earn button");
        TapOn(tray->getButton());
        EXPECT_NE(Running()->getChildByName(StandInAds::kAdName), nullptr) << "the coin video plays";
        Play(1);
        EXPECT_FALSE(main->isW2ETrayOpen()) << "the tray closes";
        CloseStandInAds();
        Play(1);
        EXPECT_FALSE(screenaudit::shown(tray)) << "the closed tray shows nothing under the title bar";
    }

    // The starter pack offered over the main screen, as the main screen shows it.
    bool StarterPack() {
        if (!StarterPackPopup::HasOffer()) return false;
        ModalPopupFrame::ShowOnScene(StarterPackPopup::create());
        Play(1);
        return Offer() != nullptr;
    }
    StarterPackPopup* Offer() const {
        for (cocos2d::Node* child : Running()->getChildren()) {
            if (auto* offer = dynamic_cast<StarterPackPopup*>(child)) return offer;
        }
        return nullptr;
    }
    cocos2d::Node* OfferNode() { return Offer(); }
    // Each buy button lies in its row and the window, and hands its bundle to the store.
    void StarterPackBuys() {
        StarterPackPopup* offer = Offer();
        ASSERT_FALSE(offer->getBuyButtons().empty());
        for (const auto& [button, pack] : offer->getBuyButtons()) {
            ExpectPlaced(button, button->getParent(), "buy " + pack->getProductId());
            TapOn(button);
            EXPECT_EQ(PlatformStore::PurchasingProductId(), pack->getProductId());
            // The store cancels: the offer stays for another try.
            Play(2);
            ASSERT_EQ(Offer(), offer);
            EXPECT_FALSE(PlatformStore::IsPurchasing());
        }
        offer->removeFromParent();
        stepFrame();
    }

    // The player's streak challenge as his feature record on the server holds it: the first milestone (in
    // the server's configuration a streak of 2 within its 30 minutes, begun 10 minutes ago) reached with a
    // streak of 3, its 50 coins not yet collected; the next asks for a streak of 4.
    void SeedStreakChallenge() {
        const std::string started = std::to_string(kServerNow - 600);
        const std::string times = started + "," + started + "," + started;
        const std::string record = R"({\"StartedTime\":)" + started +
                                   R"(,\"MaxStreak\":3,\"ExperimentVariant\":2,\"RewardedState\":[1,0,0],)" +
                                   R"(\"MilestoneStartedTimes\":[)" + times + "]}";
        ASSERT_TRUE(CreateBlobAs(player, std::to_string(player.userId) + ":incfeature",
                                 R"([{"FeatureID":"StreakChallengeData","Data":")" + record + "\"}]"));
    }
    StreakChallengeMenu* StreakRow() const { return Main() ? Main()->getStreakRow() : nullptr; }
    // The main screen's streak row, brought whole into view by dragging the list as a player does.
    bool StreakMenu() {
        if (!BackToMain() || !StreakRowItem()) return false;
        const cocos2d::Rect visible = Window().visible;
        for (int drag = 0; drag < 6 && !Holds(visible, BoxOf(RowPicture(StreakRowItem()))); ++drag) {
            const bool below = BoxOf(RowPicture(StreakRowItem())).getMinY() < visible.getMinY();
            const float from = visible.getMidY() + (below ? -40.0f : 40.0f);
            Stroke(cocos2d::Vec2(visible.getMidX(), from),
                   cocos2d::Vec2(visible.getMidX(), from + (below ? 60.0f : -60.0f)));
            Play(2);
        }
        return Holds(visible, BoxOf(RowPicture(StreakRowItem())));
    }
    cocos2d::Node* StreakRowNode() { return StreakRow() ? StreakRow()->GetPopup() : nullptr; }
    // The row itself: the one item of the streak menu's list.
    cocos2d::Node* StreakRowItem() const {
        cocos2d::Node* menu = StreakRow() ? StreakRow()->GetPopup() : nullptr;
        return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
    }
    // The reached milestone's row: "3/2" over its bar and, in the row and the window, the collect button.
    void StreakRowCollects() {
        StreakChallengeMenu* row = StreakRow();
        EXPECT_EQ(row->getProgressLabel()->getString(), "3/2");
        EXPECT_FALSE(screenaudit::shown(row->getTimeLabel())) << "no time left while the reward waits";
        ExpectPlaced(row->getCollectButton(), nullptr, "streak row's collect button");
        if (row->getCollectButton()) {
            EXPECT_TRUE(Holds(BoxOf(RowPicture(StreakRowItem())), BoxOf(row->getCollectButton())))
                << "the collect button at " << RectText(BoxOf(row->getCollectButton())) << " lies in its row "
                << RectText(BoxOf(RowPicture(StreakRowItem())));
        }
    }
    // The streak card, as the row's collect button opens it.
    bool StreakCard() {
        StreakChallengeMenu* row = StreakRow();
        if (!row || !row->getCollectButton()) return false;
        TapOn(row->getCollectButton());
        Play(1);
        return StreakCardNode() != nullptr;
    }
    cocos2d::Node* StreakCardNode() { return Running()->getChildByTag(StreakChallengeMenu::kRewardMenuTag); }
    // Its one button, in the card and the window, closes the card.
    void StreakCardCloses() {
        cocos2d::Node* card = StreakCardNode();
        cocos2d::Node* popup = card->getChildByName(StreakChallengeRewardMenu::kPopupName);
        ASSERT_NE(popup, nullptr);
        cocos2d::Node* ok = Named(card, StreakChallengeRewardMenu::kButtonName);
        ExpectPlaced(ok, ok ? RowPicture(ok->getParent()) : nullptr, "streak card's button");
        if (!ok) return;
        TapOn(ok);
        Play(1);
        EXPECT_EQ(StreakCardNode(), nullptr) << "the button closes the card";
    }
    // Once the reward is collected the row follows the next milestone, with its time left.
    bool StreakMenuRunning() { return StreakMenu() && StreakRow()->getCollectButton() == nullptr; }
    void StreakRowRuns() {
        StreakChallengeMenu* row = StreakRow();
        EXPECT_EQ(row->getProgressLabel()->getString(), "3/4");
        EXPECT_TRUE(screenaudit::shown(row->getTimeLabel())) << "the running milestone's time left";
    }
    // The picture of a builder row, whose item has no size of its own: its largest sprite.
    static const cocos2d::Node* RowPicture(const cocos2d::Node* row) {
        if (row->getContentSize().width > 0) return row;
        const cocos2d::Node* best = nullptr;
        for (const cocos2d::Node* child : row->getChildren()) {
            const cocos2d::Size s = child->getContentSize();
            if (dynamic_cast<const cocos2d::Sprite*>(child) &&
                (!best || s.width * s.height > best->getContentSize().width * best->getContentSize().height))
                best = child;
        }
        return best;
    }
    static cocos2d::Node* Named(cocos2d::Node* node, const std::string& name) {
        if (node->getName() == name) return node;
        for (cocos2d::Node* child : node->getChildren()) {
            if (cocos2d::Node* found = Named(child, name)) return found;
        }
        return nullptr;
    }

    // The welcome-back card the login shows after a long absence.
    bool WelcomeBack() {
        if (WelcomeBackNode()) return false;
        cocos2d::Node* card = WelcomeBackLapsersMenu::create();
        if (!card) return false;
        Running()->addChild(card, WelcomeBackLapsersMenu::kZOrder, WelcomeBackLapsersMenu::kTag);
        Play(1);
        return WelcomeBackNode() != nullptr;
    }
    cocos2d::Node* WelcomeBackNode() {
        for (cocos2d::Node* child : Running()->getChildren()) {
            if (dynamic_cast<WelcomeBackLapsersMenu*>(child)) return child;
        }
        return nullptr;
    }
    // The card stands in the middle of the window; its last row, tapped, answers and closes it.
    void WelcomeBackAnswers() {
        auto* card = dynamic_cast<WelcomeBackLapsersMenu*>(WelcomeBackNode());
        ASSERT_NE(card, nullptr);
        cocos2d::Node* popup = card->GetMenuPopup() ? card->GetMenuPopup()->GetPopup() : nullptr;
        ASSERT_NE(popup, nullptr);
        cocos2d::Rect whole;
        cocos2d::Node* last = nullptr;
        for (cocos2d::Node* row : popup->getChildren()) {
            const cocos2d::Rect box = ShownBox(row);
            if (box.size.width <= 0) continue;
            whole = Union(whole, box);
            last = row;
        }
        const cocos2d::Rect visible = Window().visible;
        EXPECT_NEAR(whole.getMidX(), visible.getMidX(), 4) << "card " << RectText(whole);
        EXPECT_NEAR(whole.getMidY(), visible.getMidY(), 4) << "card " << RectText(whole);
        EXPECT_TRUE(Holds(visible, whole)) << "card " << RectText(whole);
        ASSERT_NE(last, nullptr);
        const cocos2d::Rect row = ShownBox(last);
        TapAt(cocos2d::Vec2(row.getMidX(), row.getMidY()));
        Play(1);
        EXPECT_EQ(WelcomeBackNode(), nullptr) << "the row answers and closes the card";
        ASSERT_TRUE(Settled());
        BackToMain();
    }
    // The world box of what a builder row draws (its row picture is its first sprite).
    static cocos2d::Rect ShownBox(const cocos2d::Node* row) {
        if (!row->isVisible()) return {};
        if (row->getContentSize().width > 0) return BoxOf(row);
        cocos2d::Rect out;
        for (const cocos2d::Node* child : row->getChildren()) {
            const cocos2d::Rect box = ShownBox(child);
            if (box.size.width > 0) out = Union(out, box);
        }
        return out;
    }

    // The game's own rating card.
    bool RatingCard() {
        GameConstants::SetEnableRatingPrompt(true);
        RatingPromptMenu* card = RatingPromptMenu::GetInstance();
        if (!card) return false;
        card->SetVisible(true);
        Play(1);
        return RatingPromptMenu::IsShownOnRunningScene();
    }
    cocos2d::Node* RatingNode() {
        for (cocos2d::Node* child : Running()->getChildren()) {
            if (dynamic_cast<RatingPromptMenu*>(child)) return child;
        }
        return nullptr;
    }
    // Its close button lies on its header and in the window, and puts the card away.
    void RatingCardCloses() {
        cocos2d::Node* card = RatingNode();
        cocos2d::Node* close = Tagged(card, kActionOptionButton);
        ExpectPlaced(close, close ? close->getParent() : nullptr, "rating card's close button");
        if (!close) return;
        TapOn(close);
        Play(1);
        EXPECT_FALSE(RatingPromptMenu::IsShownOnRunningScene()) << "the close button puts the card away";
    }

    // A timed-mode guess won: the result scene offers the coin video in its bubble.
    bool WinWithBubble() {
        if (!AdManager::IsCoinAdAvailable() && !PumpUntil([] { return AdManager::IsCoinAdAvailable(); }, 600))
            return false;
        // The result's title is one of the design's phrases at random: one phrase shows the same picture.
        KDDictionary::_WinPhrases = {"You nailed it!"};
        PageTear::Finish(TopScreen(), PageTear::kCorrectGuessCode, 1);
        stepFrame();
        if (!dynamic_cast<DrawingGuessResultScene*>(Running())) return false;
        Play(12);
        return Bubble() != nullptr;
    }
    Watch2EarnBubbleButton* Bubble() const {
        for (cocos2d::Node* child : Running()->getChildren()) {
            if (auto* bubble = dynamic_cast<Watch2EarnBubbleButton*>(child)) return bubble;
        }
        return nullptr;
    }
    // The bubble, whole in the window and round its play icon, plays the coin video when tapped.
    void BubblePlays() {
        Watch2EarnBubbleButton* bubble = Bubble();
        ExpectPlaced(bubble, nullptr, "video bubble");
        // Twelve seconds on, the continue button shows whole beside the bubble.
        const cocos2d::Node* next = Running()->getChildByName("continue");
        ASSERT_NE(next, nullptr);
        EXPECT_FALSE(DrawnBox(bubble).intersectsRect(BoxOf(next)))
            << "the bubble " << RectText(DrawnBox(bubble)) << " over \"Continue\" " << RectText(BoxOf(next));
        for (cocos2d::Node* child : bubble->getChildren()) {
            if (child->getContentSize().width > 0 && screenaudit::shown(child))
                ExpectPlaced(child, bubble, "bubble's " + screenaudit::describe(child));
        }
        TapOn(bubble);
        EXPECT_EQ(Bubble(), nullptr) << "the bubble goes";
        EXPECT_NE(Running()->getChildByName(StandInAds::kAdName), nullptr) << "the coin video plays";
    }

    // The free edition, from its rows on: the banner at the window's bottom under the main screen's list.
    void LeaveWinScene() {
        CloseStandInAds();
        while (dynamic_cast<DrawingGuessResultScene*>(Running()) != nullptr) {
            director()->popScene();
            stepFrame();
        }
    }
    cocos2d::Node* Banner() const { return MoPubManager::getInstance()->GetBanner(); }
    bool BannerShown() const { return Banner() != nullptr && screenaudit::shown(Banner()); }
    // The main screen of the free edition with its list scrolled to the end, once the banner is in.
    bool FreeMain() {
        LeaveWinScene();
        freeEdition.emplace("CC_EDITION", "free");
        if (!BackToMain() || !Main()) return false;
        Play(2);
        Main()->getScrollView()->jumpToBottom();
        stepFrame();
        return BannerShown();
    }
    // The banner lies whole in the window, and the list's last row, at the list's end, above it.
    void BannerClearsTheList() {
        BannerInWindow();
        ASSERT_TRUE(BannerShown());
        const cocos2d::Rect banner = BoxOf(Banner());
        const cocos2d::Rect last = DrawnBox(Main()->getGameStuffMenu());
        EXPECT_GE(last.getMinY(), banner.getMaxY() - 0.5f)
            << "the last row " << RectText(last) << " over the banner " << RectText(banner);
    }
    void BannerInWindow() {
        if (!BannerShown()) return;
        const cocos2d::Rect banner = BoxOf(Banner());
        EXPECT_TRUE(Holds(Window().visible, banner))
            << "the banner " << RectText(banner) << " in the window " << RectText(Window().visible);
    }
    bool FreeWordChoice() { return OpenWordChoice(); }
    // The timed mode's win in the free edition, from its board (which shows the banner).
    bool FreeWin() {
        if (!BackToMain()) return false;
        return WinWithBubble();
    }

    std::optional<AdsSetting> freeEdition;
    AdsSetting ads{"CC_ADS", "complete"};
    AdsSetting loading{"CC_ADS_LOAD_SECONDS", "1"};
    AdsSetting store{"CC_STORE", "cancel"};
};

const std::vector<ScreenRow<HomeScreens>>& HomeScreens::Rows() {
    using H = HomeScreens;
    static const std::vector<ScreenRow<HomeScreens>> rows = {
        {"main_news_tray", &H::NewsTray, &H::NewsTrayNode, &H::NewsTabCloses},
        {"main_video_tray", &H::VideoTray, &H::VideoTrayNode, &H::VideoTrayPlays},
        {"starter_pack", &H::StarterPack, &H::OfferNode, &H::StarterPackBuys},
        {"streak_menu", &H::StreakMenu, &H::StreakRowNode, &H::StreakRowCollects},
        {"streak_card", &H::StreakCard, &H::StreakCardNode, &H::StreakCardCloses},
        {"streak_menu_running", &H::StreakMenuRunning, &H::StreakRowNode, &H::StreakRowRuns},
        {"welcome_back", &H::WelcomeBack, &H::WelcomeBackNode, &H::WelcomeBackAnswers},
        {"rating_card", &H::RatingCard, &H::RatingNode, &H::RatingCardCloses},
        {"win_with_bubble", &H::WinWithBubble, nullptr, &H::BubblePlays},
        {"free_main_list_end", &H::FreeMain, nullptr, &H::BannerClearsTheList},
        {"free_word_choice", &H::FreeWordChoice, nullptr, &H::BannerInWindow},
        {"free_win", &H::FreeWin, nullptr, &H::BannerInWindow},
    };
    return rows;
}

TEST_P(HomeScreens, AreReachableReadableAndAnswerTheirButtons) {
    LaunchAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, HomeScreens, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

}  // namespace
}  // namespace gametest
