// The banned-player popup takes every touch, shows once however often the main screen comes back, and
// opens only web pages of the help centre from its customer-care line.

#include <gtest/gtest.h>

#include <string>

#include "2d/Scene.h"
#include "GameSettings.h"
#include "Links.h"
#include "LoginScreensFixture.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/view/login/BannedUserPopup.h"

namespace gametest {
namespace {

// Puts a counting node under the popup, so a test can tell a touch that was swallowed from one
// that fell through. BannedUserPopup::GetLinks() is state shared by the whole process and is put
// back after each test.
class BannedUserPopupTest : public LoginScreensFixture {
protected:
    void SetUp() override {
        LoginScreensFixture::SetUp();
        // A node under the popup that counts the touches reaching it.
        auto* below = cocos2d::Node::create();
        // Added before any popup is shown, so the popup has something beneath it to shield.
        scene()->addChild(below, 0);
        auto* listener = cocos2d::EventListenerTouchOneByOne::create();
        // The comma expression counts the touch and then returns true, which claims it.
        listener->onTouchBegan = [this](cocos2d::Touch*, cocos2d::Event*) { return ++touchesBelow, true; };
        below->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    }
    void TearDown() override {
        // A test may have left a function here that holds a reference to one of its locals. That
        // local is gone by now, so the function must go before anything can call it.
        BannedUserPopup::GetLinks() = {};
        LoginScreensFixture::TearDown();
    }
    int PopupsShown() const {
        int count = 0;
        // Looks at direct children of the scene; the comparison adds 1 for a popup and 0 for
        // another node.
        for (cocos2d::Node* child : scene()->getChildren())
            count += child->getName() == BannedUserPopup::kName;
        return count;
    }
    cocos2d::Node* Popup() const { return scene()->getChildByName(BannedUserPopup::kName); }

    // A member, so it exists from before SetUp until after TearDown.
    RecordingApplication app;
    int touchesBelow = 0;
};

TEST_F(BannedUserPopupTest, EveryAppearanceShowsOnePopupThatTakesEveryTouch) {
    BannedUserPopup::ShowOnRunningScene();
    // The second call comes before any frame has run, so the popup must be recognised as already
    // shown at once.
    BannedUserPopup::ShowOnRunningScene();
    PumpFrames(2);
    EXPECT_EQ(PopupsShown(), 1);
    // ShownText gives null for a text that is not visible and Tap fails on null, so these taps
    // also prove that both lines are on screen.
    Tap(ShownText(Popup(), "banned_screen.header"));
    Tap(ShownText(Popup(), "banned_screen.message1"));
    EXPECT_EQ(touchesBelow, 0);
    EXPECT_TRUE(app.getRecordedURLs().empty());
}

struct HelpCase {
    const char* name;
    // The help centre of the locale; empty for the built-in one.
    const char* localAddress;
    // What opens; empty for nothing.
    const char* opened;
};

const HelpCase kHelpCases[] = {
    {"DefaultHelpCentre", "", HelpCentreURL},
    {"SelectedLanguagesPage", "https://help.drawguess.example/hc/de", "https://help.drawguess.example/hc/de"},
    {"ScriptAddressOpensNothing", "javascript:alert(1)", ""},
};

class BannedHelpTest : public BannedUserPopupTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(BannedHelpTest, TheCustomerCareLineOpensTheHelpCentreOfTheSelectedLanguage) {
    GameSettings::SetSelectedLocale("de_de");
    std::string asked;
    const std::string address = GetParam().localAddress;
    // With an empty address no function is installed, and the built-in help centre has to open.
    if (!address.empty()) {
        BannedUserPopup::GetLinks().helpCentreURL = [&asked, address](const std::string& locale) {
            asked = locale;
            return address;
        };
    }
    BannedUserPopup::ShowOnRunningScene();
    PumpFrames(2);
    Tap(ShownText(Popup(), "banned_screen.customer_care"));
    EXPECT_EQ(touchesBelow, 0);
    // The script row ends here: the tap was swallowed and no address was recorded.
    if (GetParam().opened[0] == '\0') {
        EXPECT_TRUE(app.getRecordedURLs().empty());
        return;
    }
    ASSERT_EQ(app.getRecordedURLs().size(), 1u);
    EXPECT_EQ(app.getRecordedURLs()[0], GetParam().opened);
    // In the default row nothing was installed that could have noted the locale.
    if (GetParam().localAddress[0] != '\0') {
        EXPECT_EQ(asked, "de_de");
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, BannedHelpTest, ::testing::ValuesIn(kHelpCases),
                         [](const ::testing::TestParamInfo<HelpCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
