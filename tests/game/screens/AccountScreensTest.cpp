// The account and badge screens as a player meets them on the launched game at each supported window:
// the account screen from the settings, the question before logging out, the language screen, the
// badges screen from the main screen's badges row and the popup of a badge of five words. Each is
// audited and compared with its golden picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "AccountSettingsScene.h"
#include "AppDelegate.h"
#include "BadgeCompletionScene.h"
#include "BadgeDictionary.h"
#include "BadgeItem.h"
#include "BadgePopup.h"
#include "BadgeScene.h"
#include "LanguageSelectionScene.h"
#include "LogoutConfirmation.h"
#include "MainScene.h"
#include "ScreenTable.h"
#include "TitleBar.h"
#include "game/ui/CustomButton.h"
#include "game/model/WordOfferRandom.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/panels/SentDrawingPopup.h"

namespace gametest {
namespace {

class AccountScreens : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<AccountScreens>>& Rows();

    void SetUp() override {
        ScreenAuditTest::SetUp();
        SeedBadgeProgress();
    }

    cocos2d::Scene* RunningScene() const { return director()->getRunningScene(); }
    // The main screen on the running scene: the launch's scene hands over at a drawn frame.
    bool MainShown() {
        return BackToMain() && FramesUntil([this] { return director()->getNextScene() == nullptr; }, 60);
    }
    cocos2d::Node* MenuLayerNode() { return RunningScene()->getChildByTag(TitleBar::kMenuTag); }
    // The settings over the main screen, then the row of the text.
    bool FromSettings(const std::string& key) {
        RunningScene()->removeChildByTag(TitleBar::kMenuTag, true);
        if (!MainShown()) return false;
        auto* main = dynamic_cast<MainScene*>(TopScreen());
        if (!main) return false;
        TapOn(main->getTitleBar()->getRightButton());
        if (!FramesUntil([this] { return MenuLayerNode() != nullptr; }, 60)) return false;
        PumpFrames(30);
        cocos2d::Label* row = LabelWithText(MenuLayerNode(), Text(key));
        if (!row) return false;
        TapOn(row);
        return true;
    }
    AccountSettingsScene* Account() const { return dynamic_cast<AccountSettingsScene*>(TopScreen()); }
    bool AccountScreen() {
        return FromSettings("settings_menu.account") && FramesUntil([this] { return Account() != nullptr; }, 120) &&
               Settled();
    }
    // The account screen's log out asks first.
    bool LogoutQuestion() {
        TapOn(Account()->GetLogoutButton());
        return FramesUntil([this] { return dynamic_cast<LogoutConfirmation*>(MenuLayerNode()) != nullptr; }, 60);
    }
    bool LanguageScreen() {
        return FromSettings("settings_menu.language") &&
               FramesUntil([this] { return dynamic_cast<LanguageSelectionScene*>(TopScreen()) != nullptr; },
                           120) &&
               Settled();
    }
    BadgeScene* Badges() const { return dynamic_cast<BadgeScene*>(TopScreen()); }
    // The main screen's badges row opens the badges screen.
    bool BadgesScreen() {
        if (!MainShown()) return false;
        Board()->setState(GameboardModel::STATE_BADGES, true, true);
        // The tiles' pictures come from the server: the picture is taken once they are in.
        return FramesUntil([this] { return Badges() != nullptr; }, 120) && Settled() && AwaitIdle();
    }
    // The tile of a badge of five words opens its popup: its words in two lines above the OK row.
    static BadgeItem* TileOf(cocos2d::Node* node, size_t words) {
        if (auto* tile = dynamic_cast<BadgeItem*>(node)) {
            const auto& badges = BadgeDictionary::GetInstance()->GetMap();
            const auto found = badges.find(tile->getBadgeId());
            if (found != badges.end() && found->second.words.size() == words) return tile;
        }
        for (cocos2d::Node* child : node->getChildren()) {
            if (BadgeItem* found = TileOf(child, words)) return found;
        }
        return nullptr;
    }
    cocos2d::Node* BadgePopupNode() { return Badges() ? Badges()->getChildByTag(BadgeScene::kPopupTag) : nullptr; }
    bool FiveWordBadge() {
        BadgeItem* tile = TileOf(Badges(), 5);
        if (!tile) return false;
        Badges()->badgeItemCallback(tile);
        return FramesUntil([this] { return BadgePopupNode() != nullptr; }, 60) && AwaitIdle();
    }

    // The badge the player completes: his user record on the server holds every word of it drawn but
    // the one the drawing game's word choice offers.
    void SeedBadgeProgress() {
        const std::string me = std::to_string(player.userId);
        ASSERT_TRUE(CreateBlobAs(player, me + ":user",
                                 R"({"Badges":{")" + std::to_string(kBadge) + R"(":)" +
                                     std::to_string(kBadgeMask) + "}}"));
    }
    // The player takes the badge's last word on the word choice, draws it and sends it; the sent
    // drawing's OK row leads to the badge's completion, which plays its reveal and pays its coins.
    bool BadgeCompletion() {
        RunningScene()->removeChildByTag(BadgeScene::kPopupTag, true);
        // The player opens the word choice 22 seconds after the launch: its offer, drawn from the clock,
        // holds the badge's last word.
        WordOfferRandom::GetLinks().clock = [] { return int64_t{kServerNow + 22}; };
        if (!MainShown() || !OpenWordChoice()) return false;
        cocos2d::Label* word = LabelWithText(TopScreen(), kBadgeWord);
        if (!word) return false;
        TapOn(word);
        if (!Settled()) return false;
        // The first tap on the board puts its overlay away and shows the tools.
        const cocos2d::Rect visible = Window().visible;
        Pass(30);
        TapAt(cocos2d::Vec2(visible.getMidX(), visible.getMidY()));
        if (!QuicklyUntil([this] { return Tools() && screenaudit::shown(Tools()); }, 120)) return false;
        // One stroke across the canvas; the frames it takes are not drawn.
        const cocos2d::Vec2 from(visible.getMidX() - 40, visible.getMidY());
        const cocos2d::Vec2 to(visible.getMidX() + 40, visible.getMidY() + 10);
        DownAt(from);
        for (int i = 1; i <= 8; ++i) {
            MoveTo(from + (to - from) * (i / 8.0f));
            Pass(1);
        }
        UpAt(to);
        Pass(4);
        Tools()->ShowPanels(false, false);
        TapOn(Tools()->getDoneButton());
        auto* send = dynamic_cast<DrawingSendConfirmationPopup*>(OnScene(
            [](cocos2d::Node* n) { return dynamic_cast<DrawingSendConfirmationPopup*>(n) != nullptr; }));
        if (!send) return false;
        Pass(30);
        TapOn(send->getSendButton());
        const auto sent = [this] {
            return OnScene([](cocos2d::Node* n) { return dynamic_cast<SentDrawingPopup*>(n) != nullptr; });
        };
        if (!QuicklyUntil([&] { return sent() != nullptr && !SpinnerShown(); }, 900)) return false;
        Pass(30);
        cocos2d::Label* okay = LabelWithText(sent(), Text("drawing_sent_menu.okay"));
        if (!okay) return false;
        // The reveal's galaxy is seeded from the C library's generator: one seed, one picture.
        std::srand(7);
        TapOn(okay);
        if (!FramesUntil([this] { return Completion() != nullptr; }, 120) || !Settled()) return false;
        // The reveal, the words and the coins play out in long frames.
        for (int frame = 0; frame < 100; ++frame) {
            AnswerRequests();
            director()->getScheduler()->update(0.1f);
        }
        return AwaitIdle();
    }
    // Frames that move the game on without being drawn: what they show is not looked at.
    void Pass(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            AnswerRequests();
            director()->getScheduler()->update(1.0f / 60);
        }
    }
    BadgeCompletionScene* Completion() const { return dynamic_cast<BadgeCompletionScene*>(TopScreen()); }
    // The badge's name and its reward; the badge button, whole in the window, opens the badges screen.
    void BadgeButtonOpensTheBadges() {
        BadgeCompletionScene* completion = Completion();
        const auto& badge = BadgeDictionary::GetInstance()->GetMap().at(kBadge);
        EXPECT_EQ(completion->getNameLabel()->getString(), badge.name);
        EXPECT_EQ(completion->getWordLabel(0)->getString(), kBadgeWord);
        EXPECT_EQ(completion->getCoinTotalLabel()->getString(), "+" + std::to_string(badge.coinReward));
        const cocos2d::Node* button = completion->getBadgeButton();
        const cocos2d::Size s = button->getContentSize();
        const cocos2d::Rect box = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                                    button->getNodeToWorldAffineTransform());
        const cocos2d::Rect visible = Window().visible;
        EXPECT_TRUE(box.getMinX() >= visible.getMinX() && box.getMaxX() <= visible.getMaxX() &&
                    box.getMinY() >= visible.getMinY() && box.getMaxY() <= visible.getMaxY())
            << "the badge button lies in the window";
        TapOn(button);
        EXPECT_TRUE(FramesUntil([this] { return Badges() != nullptr; }, 120))
            << "the badge button opens the badges";
    }

    // "Sweet Tooth": "cake", "cookie" and "donut"; the last two drawn.
    static constexpr uint32_t kBadge = 2;
    static constexpr const char* kBadgeWord = "cake";
    static constexpr int kBadgeMask = 0x6;
};

const std::vector<ScreenRow<AccountScreens>>& AccountScreens::Rows() {
    using A = AccountScreens;
    static const std::vector<ScreenRow<AccountScreens>> rows = {
        {"account_settings", &A::AccountScreen, nullptr, nullptr},
        {"logout_question", &A::LogoutQuestion, &A::MenuLayerNode, nullptr},
        {"language", &A::LanguageScreen, nullptr, nullptr},
        {"badges", &A::BadgesScreen, nullptr, nullptr},
        {"badge_popup_five_words", &A::FiveWordBadge, &A::BadgePopupNode, nullptr},
        {"badge_completion", &A::BadgeCompletion, nullptr, &A::BadgeButtonOpensTheBadges},
    };
    return rows;
}

TEST_P(AccountScreens, AreReachableReadableAndLookAsBefore) {
    LaunchAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, AccountScreens, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

}  // namespace
}  // namespace gametest
