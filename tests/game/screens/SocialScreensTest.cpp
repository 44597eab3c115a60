// The social screens as a player meets them on the launched game at each supported window: the prompt
// that asks for notifications in its login layout (a message, a second message and three captioned
// icons) and in its drawing-sent layout. Each is audited and compared with its golden picture; the
// login layout keeps every text inside its card and shows each icon on its white row.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "AppDelegate.h"
#include "AuthenticatePushNotificationPopup.h"
#include "LocalizationManager.h"
#include "ScreenTable.h"
#include "game/ui/YesNoPopup.h"

namespace gametest {
namespace {

// How far a channel of an icon's pixel must stand from the white row's for the pixel to show: a third of
// the way to black, as a pale yellow does.
constexpr int kIconInkDistance = 80;
// The share of an icon's box that must be ink: a visible icon fills a good part of its box.
constexpr double kIconInkShare = 0.15;

class SocialScreens : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<SocialScreens>>& Rows();

    AuthenticatePushNotificationPopup* Prompt() const {
        return dynamic_cast<AuthenticatePushNotificationPopup*>(
            director()->getRunningScene()->getChildByTag(AuthenticatePushNotificationPopup::kTag));
    }
    cocos2d::Node* PromptNode() { return Prompt(); }
    bool ShowPrompt(PUSH_NOTIFICATION_POPUP_LAYOUT layout) {
        AuthenticatePushNotificationPopup::Show(layout, nullptr);
        return FramesUntil([this] { return Prompt() != nullptr; }, 60);
    }
    bool LoginPrompt() { return ShowPrompt(PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN); }
    // The login layout's answer closes it; the drawing-sent layout comes next over the same scene.
    bool DrawingSentPrompt() {
        if (!Answer()) return false;
        return ShowPrompt(PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT);
    }
    // "No", tapped where it shows, closes the prompt.
    bool Answer() {
        if (!Prompt()) return false;
        TapOn(Prompt()->getBuilder()->GetNoButton());
        return FramesUntil([this] { return Prompt() == nullptr; }, 60);
    }
    void AnswerCloses() { EXPECT_TRUE(Answer()); }

    // The card's horizontal extent in world points: the popup's rows.
    std::pair<float, float> CardSpan() const {
        const YesNoPopup* builder = Prompt()->getBuilder();
        const float left = Window().visible.getMinX() + Window().visible.size.width / 40;
        return {left, left + static_cast<float>(builder->GetPopupWidth())};
    }
    static void Collect(cocos2d::Node* node, std::vector<cocos2d::Label*>& labels,
                        std::vector<cocos2d::Sprite*>& icons, const std::vector<std::string>& captions) {
        if (!node->isVisible()) return;
        if (auto* label = dynamic_cast<cocos2d::Label*>(node)) {
            labels.push_back(label);
            // The icon stands under its caption in the caption's node.
            for (const std::string& caption : captions) {
                if (label->getString() != caption) continue;
                for (cocos2d::Node* sibling : node->getParent()->getChildren())
                    if (auto* sprite = dynamic_cast<cocos2d::Sprite*>(sibling)) icons.push_back(sprite);
            }
        }
        for (cocos2d::Node* child : node->getChildren()) Collect(child, labels, icons, captions);
    }
    static cocos2d::Rect WorldRect(const cocos2d::Node* node) {
        const cocos2d::Size s = node->getContentSize();
        return cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                 node->getNodeToWorldAffineTransform());
    }
    // The share of the rectangle's pixels in the audited frame that stand out from white.
    double InkShare(const cocos2d::Rect& rect) const {
        const cctest::RgbaImage crop = Crop(auditedFrame, rect);
        int ink = 0;
        for (int y = 0; y < crop.height; ++y) {
            for (int x = 0; x < crop.width; ++x) {
                const uint8_t* p = crop.at(x, y);
                if (255 - std::min({p[0], p[1], p[2]}) >= kIconInkDistance) ++ink;
            }
        }
        const int all = crop.width * crop.height;

        return all > 0 ? static_cast<double>(ink) / all : 0;
    }
    // Every text of the login layout lies across the card, not past its sides, and each of the three
    // icons shows on the white row.
    void TextsInTheCardAndIconsShown() {
        auto* texts = LocalizationManager::GetInstance();
        const std::vector<std::string> captions = {
            texts->GetLanguageString("enable_push_notification_menu.rewards"),
            texts->GetLanguageString("enable_push_notification_menu.events"),
            texts->GetLanguageString("enable_push_notification_menu.challenges")};
        std::vector<cocos2d::Label*> labels;
        std::vector<cocos2d::Sprite*> icons;
        ASSERT_NE(Prompt(), nullptr) << "the prompt stays on the scene shown";
        Collect(Prompt(), labels, icons, captions);
        const auto [left, right] = CardSpan();
        bool second = false;
        for (const cocos2d::Label* label : labels) {
            if (label->getString().empty()) continue;
            second = second || label->getString() ==
                                   texts->GetLanguageString("enable_push_notification_menu.default_second_message");
            const cocos2d::Rect rect = WorldRect(label);
            EXPECT_GE(rect.getMinX(), left) << label->getString() << " starts left of the card";
            EXPECT_LE(rect.getMaxX(), right) << label->getString() << " ends right of the card";
        }
        EXPECT_TRUE(second) << "the second message shows";
        ASSERT_EQ(icons.size(), 3u);
        for (size_t i = 0; i < icons.size(); ++i)
            EXPECT_GE(InkShare(WorldRect(icons[i])), kIconInkShare) << "the icon of " << captions[i];
    }
};

const std::vector<ScreenRow<SocialScreens>>& SocialScreens::Rows() {
    using S = SocialScreens;
    static const std::vector<ScreenRow<SocialScreens>> rows = {
        {"push_prompt_login", &S::LoginPrompt, &S::PromptNode, &S::TextsInTheCardAndIconsShown},
        {"push_prompt_drawing_sent", &S::DrawingSentPrompt, &S::PromptNode, &S::AnswerCloses},
    };
    return rows;
}

TEST_P(SocialScreens, AreReachableReadableAndLookAsBefore) {
    LaunchAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SocialScreens, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

}  // namespace
}  // namespace gametest
