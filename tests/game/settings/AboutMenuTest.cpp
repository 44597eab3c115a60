// The about layer opened from the title bar: its rows and buttons open the game's pages, its close
// button slides it out and brings the banner back at once, nothing beneath it can be touched, and the
// QA layout shows the start-up timings instead of the buttons.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AboutMenu.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "GameSettings.h"
#include "GameSettingsMenu.h"
#include "Links.h"
#include "SettingsFixture.h"
#include "TitleBar.h"
#include "game/ui/CustomButton.h"
#include "ui/Button.h"

namespace gametest {
namespace {

// Each test logs in first, then judges the layer by what MenuLayer(), OpenedPages() and the banner
// flag report. The link cases share one body and get the layer from OpenAbout(); the close test
// makes the same taps itself, because it checks the banner between the tap and the frames after
// it. The layout test makes no taps: it creates both layouts directly and compares them.
class AboutMenuTest : public SettingsFixture {
protected:
    // The value is a raw JSON member, key and quotes included. Its address must equal the one in
    // the Faq row of kLinks; the other rows expect constants.
    void Configure(gameserver::Options& options) override {
        options.faqMembers = R"("faq_url": "https://help.example.test/faq")";
    }
    void TearDown() override {
        AdManager::Reset();
        SettingsFixture::TearDown();
    }
    // While titleBar is null the way leads through the settings popup; after that the title bar's
    // own about button is tapped. The result is null when the menu layer is missing or of another
    // type, so callers assert on it.
    AboutMenu* OpenAbout() {
        if (titleBar == nullptr) {
            OpenSettings();
            TapText(SettingsPopup(), "settings_menu.about");
        } else {
            Tap(titleBar->getAboutButton());
        }
        PumpFrames(10);
        return dynamic_cast<AboutMenu*>(MenuLayer());
    }
    // The button titled with the key's text.
    cocos2d::ui::Button* Button(cocos2d::Node* root, const std::string& key) const {
        const std::string title = Text(key);
        // Only direct children are searched; a button nested deeper gives null.
        for (cocos2d::Node* child : root->getChildren()) {
            auto* button = dynamic_cast<cocos2d::ui::Button*>(child);
            if (button != nullptr && button->getTitleText() == title) return button;
        }
        return nullptr;
    }
};

struct LinkCase {
    const char* name;
    const char* key;
    // True finds the key as a button's title, false as a shown text.
    bool button;
    const char* opened;
};

const LinkCase kLinks[] = {
    {"FollowUs", "about_screen.follow_us_twitter", false, TwitterURL},
    {"LikeUs", "about_screen.like_us_facebook", false, FacebookURL},
    {"Faq", "about_screen.faq", true, "https://help.example.test/faq"},
    {"Privacy", "about_screen.privacy_button", true, PrivacyPolicyURL},
    {"Terms", "about_screen.tos_button", true, TermsOfServiceURL},
};

class AboutLinkTest : public AboutMenuTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(AboutLinkTest, EachRowAndButtonOpensItsPage) {
    const LinkCase& c = GetParam();
    LogIn("links@example.test");
    AboutMenu* about = OpenAbout();
    ASSERT_NE(about, nullptr);
    cocos2d::Node* target =
        c.button ? static_cast<cocos2d::Node*>(Button(about, c.key)) : ShownText(about, c.key);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(ShownInWindow(target));
    Tap(target);
    // The whole list is compared, so a page opened twice or an extra one fails too.
    EXPECT_EQ(OpenedPages(), std::vector<std::string>{c.opened});
    EXPECT_EQ(MenuLayer(), about) << "the layer stays";
}

INSTANTIATE_TEST_SUITE_P(Links, AboutLinkTest, ::testing::ValuesIn(kLinks),
                         [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

TEST_F(AboutMenuTest, CloseSlidesOutShowingTheBannerAtOnceAndTouchesBelowAreSwallowed) {
    LogIn("close@example.test");
    // Shown first, so that the check after the tap proves that opening the layer hid it.
    AdManager::ShowBanner();
    OpenSettings();
    TapText(SettingsPopup(), "settings_menu.about");
    EXPECT_FALSE(AdManager::IsBannerShown());
    PumpFrames(10);
    AboutMenu* about = dynamic_cast<AboutMenu*>(MenuLayer());
    ASSERT_NE(about, nullptr);
    // A tap where the title bar's settings button lies reaches nothing under the layer.
    Tap(titleBar->getRightButton());
    EXPECT_EQ(MenuLayer(), about);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);

    // With 0 as the second argument the layer is still present at the next checks; it has moved
    // left two frames later and is gone after ten more.
    Tap(CloseOption(about), 0);
    EXPECT_TRUE(AdManager::IsBannerShown()) << "at once, not after the slide";
    EXPECT_EQ(MenuLayer(), about);
    PumpFrames(2);
    EXPECT_LT(about->getPositionX(), 0.0f);
    PumpFrames(10);
    EXPECT_EQ(MenuLayer(), nullptr);
    EXPECT_TRUE(OpenedPages().empty());
}

TEST_F(AboutMenuTest, TheQALayoutShowsTheTimingsAndNoButtons) {
    LogIn("qa@example.test");
    AboutMenu* qa = AboutMenu::create(true);
    AboutMenu* store = AboutMenu::create(false);
    ASSERT_NE(qa, nullptr);
    ASSERT_NE(store, nullptr);
    scene()->addChild(qa, TitleBar::kMenuZOrder);
    const std::string version = store->GetVersionText();
    // rfind from position 0 can only match at the very start, so 0 means the text begins with the
    // build info.
    EXPECT_EQ(version.rfind(DisplaySettings::BuildInfo + " (", 0), 0u) << version;
    EXPECT_NE(version.find(GameSettings::GetSKU() + ")"), std::string::npos) << version;
    EXPECT_NE(ShownString(qa, qa->GetVersionText()), nullptr);
    // Only the lengths are compared, so the check holds whatever the timings read.
    EXPECT_GT(qa->GetVersionText().size(), version.size()) << "the start-up timings follow";
    for (const char* key : {"about_screen.faq", "about_screen.privacy_button", "about_screen.tos_button"}) {
        EXPECT_FALSE(ShownInWindow(Button(qa, key))) << key;
        // Finding the same titles here proves the keys name real buttons, so a mistyped key cannot
        // pass as a hidden button.
        EXPECT_NE(Button(store, key), nullptr) << key;
    }
    EXPECT_NE(ShownText(qa, "about_screen.follow_us"), nullptr);
    qa->removeFromParent();
}

}  // namespace
}  // namespace gametest
