// The account and badge screens as a player meets them on the launched game at each supported window:
// the account screen from the settings, the question before logging out, the language screen, the
// badges screen from the main screen's badges row and the popup of a badge of five words. Each is
// audited and compared with its golden picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "AccountSettingsScene.h"
#include "AppDelegate.h"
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

namespace gametest {
namespace {

class AccountScreens : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<AccountScreens>>& Rows();

    cocos2d::Scene* RunningScene() const { return director()->getRunningScene(); }
    static cocos2d::Label* LabelWithText(cocos2d::Node* node, const std::string& text) {
        if (!node->isVisible()) return nullptr;
        if (auto* label = dynamic_cast<cocos2d::Label*>(node); label && label->getString() == text) return label;
        for (cocos2d::Node* child : node->getChildren()) {
            if (cocos2d::Label* found = LabelWithText(child, text)) return found;
        }
        return nullptr;
    }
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
};

const std::vector<ScreenRow<AccountScreens>>& AccountScreens::Rows() {
    using A = AccountScreens;
    static const std::vector<ScreenRow<AccountScreens>> rows = {
        {"account_settings", &A::AccountScreen, nullptr, nullptr},
        {"logout_question", &A::LogoutQuestion, &A::MenuLayerNode, nullptr},
        {"language", &A::LanguageScreen, nullptr, nullptr},
        {"badges", &A::BadgesScreen, nullptr, nullptr},
        {"badge_popup_five_words", &A::FiveWordBadge, &A::BadgePopupNode, nullptr},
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
