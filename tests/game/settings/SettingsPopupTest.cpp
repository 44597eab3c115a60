// The title bar's settings popup on the running scene: its switches store at once, its rows lead to the
// account, language and about screens and the FAQ page, and it answers one tap that leaves it.

#include <gtest/gtest.h>

#include <string>

#include "AboutMenu.h"
#include "AdManager.h"
#include "GameSettings.h"
#include "GameSettingsMenu.h"
#include "LocalNotificationManager.h"
#include "Notifications.h"
#include "SettingsFixture.h"
#include "TitleBar.h"
#include "XTracker.h"
#include "audio/SimpleAudioEngine.h"
#include "game/ui/PopupTypes.h"
#include "platform/LocalNotificationService.h"
#include "support/InjectedInput.h"

namespace gametest {
namespace {

// Base of all the suites below. Its two helpers read records kept outside the scene, the pending
// notifications and the logged counts, so they work whether or not the popup is still open.
class SettingsPopupTest : public SettingsFixture {
protected:
    static bool LapserPending() {
        for (const auto& note : cocos2d::LocalNotificationService::getInstance()->pending()) {
            if (note.name == "lapser") return true;
        }
        return false;
    }
    int SettingsCount(const std::string& phylum, const std::string& className) const {
        int count = 0;
        for (const auto& call : XTracker::GetTracker()->GetLoggedCounts()) {
            // The chain of comparisons is a bool that adds 1 or 0. Callers expect exact numbers,
            // so a second event with the same phylum and class name fails them.
            count += call.counter == "flows" && call.kingdom == "settings" && call.phylum == phylum &&
                     call.className == className;
        }
        return count;
    }
};

TEST_F(SettingsPopupTest, TheCloseOptionCountsAndZoomsThePopupOutBeforeRemovingIt) {
    LogIn("close@example.test");
    OpenSettings();
    GameSettingsMenu* popup = SettingsPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), TitleBar::kMenuZOrder);
    // Taps on the rows right behind the close reach a popup on its way out: they answer nothing.
    const bool sound = GameSettings::GetSoundEnabled();
    cctest::InjectedInput input(gl());
    // The list is built before the first tap, so all three nodes are looked up while the popup
    // still stands whole. The taps then go in without a frame between them.
    for (cocos2d::Node* target : {CloseOption(popup), ShownText(popup, "settings_menu.sounds"),
                                  ShownText(popup, "settings_menu.account")}) {
        const cocos2d::Vec2 point = WindowPoint(target);
        input.tap(point.x, point.y);
    }
    stepFrame();
    PumpFrames(1);
    // The close is counted under the phylum "account", the same one the account row uses for its
    // "click"; only the class name tells them apart.
    EXPECT_EQ(SettingsCount("account", "close"), 1);
    EXPECT_EQ(SettingsPopup(), popup) << "still zooming out";
    // The zoom has to be seen in progress: after these first frames the popup is still in the
    // scene but smaller than full size, and the eight frames further down are enough for it to be
    // gone.
    EXPECT_LT(popup->getChildByName("popup")->getScale(), 1.0f);
    EXPECT_EQ(GameSettings::GetSoundEnabled(), sound);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
    PumpFrames(8);
    EXPECT_EQ(MenuLayer(), nullptr);
}

// Works from either starting value, since two taps always give one "on" and one "off". If sound
// starts on, the first tap must store false and bring the effects volume to 0, and the second must
// bring back true and the old volume.
TEST_F(SettingsPopupTest, SoundTwiceCountsOnAndOffAndLeavesVolumesAndSettingAsTheyWere) {
    LogIn("sound@example.test");
    auto* audio = CocosDenshion::SimpleAudioEngine::getInstance();
    const bool before = GameSettings::GetSoundEnabled();
    const float volume = audio->getEffectsVolume();
    OpenSettings();
    TapText(SettingsPopup(), "settings_menu.sounds");
    EXPECT_EQ(GameSettings::GetSoundEnabled(), !before);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), before ? 0.0f : 1.0f);
    TapText(SettingsPopup(), "settings_menu.sounds");
    EXPECT_EQ(SettingsCount("sound", "on"), 1);
    EXPECT_EQ(SettingsCount("sound", "off"), 1);
    EXPECT_EQ(GameSettings::GetSoundEnabled(), before);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), volume);
    // The music is compared with the effects volume read at the start, so this also requires both
    // volumes to be equal once sound is back.
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), volume);
    ASSERT_NE(SettingsPopup(), nullptr) << "the switch leaves the popup open";
    // Stored: a settings file read afresh holds the same.
    GameSettings::Shutdown();
    GameSettings::Init();
    EXPECT_EQ(GameSettings::GetSoundEnabled(), before);
}

// Alerts are set on first so that the first tap surely turns them off. The reminder is created
// before that tap and checked to be pending, otherwise its absence afterwards would prove nothing.
TEST_F(SettingsPopupTest, AlertsOffCancelsTheRemindersAndOnlyOnOpensTheSystemPageOnIOS) {
    LogIn("alerts@example.test");
    int systemPages = 0;
    // The replaced link counts calls instead of leaving the game. It refers to a local of this
    // test, and the fixture's TearDown drops it.
    GameSettingsMenu::GetLinks().goToSettings = [&systemPages] { ++systemPages; };
    GameSettings::SetAlertsEnabled(true);
    Notifications::NotificationItemInfo lapser;
    lapser.name = "lapser";
    lapser.body = "Come back";
    // Later than any clock of the machine running the test.
    lapser.fireTime = 4000000000ULL;
    Notifications::CreateNotification(lapser);
    ASSERT_TRUE(LapserPending());
    OpenSettings();
    TapText(SettingsPopup(), "alerts_menu.title");
    EXPECT_FALSE(GameSettings::GetAlertsEnabled());
    EXPECT_FALSE(LapserPending()) << "the reminders are cancelled";
    EXPECT_EQ(systemPages, 0) << "turning alerts off opens nothing";
    TapText(SettingsPopup(), "alerts_menu.title");
    EXPECT_TRUE(GameSettings::GetAlertsEnabled());
    // Only an iOS device has a settings page where the player allows alerts.
    EXPECT_EQ(systemPages, GameSettings::GetOS() == GameSettings::OS_IOS ? 1 : 0);
    // Shutting the settings down and starting them again drops the value in memory, so the check
    // below reads what the switch stored.
    GameSettings::Shutdown();
    GameSettings::Init();
    EXPECT_TRUE(GameSettings::GetAlertsEnabled());
}

// Runs the popup test once for each window size, with the helpers of the popup suite and the size
// as its parameter.
class SettingsWindowTest : public SettingsPopupTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    // Takes the box from two converted corners, so scaling by the parents is included: a 100 x 40
    // node under a parent scaled by 0.5 gives 50 x 20. A rotated node would not be measured
    // rightly by two corners.
    static cocos2d::Rect RectInWorld(cocos2d::Node* node) {
        const cocos2d::Size size = node->getContentSize();
        const cocos2d::Vec2 low = node->convertToWorldSpace(cocos2d::Vec2::ZERO);
        const cocos2d::Vec2 high = node->convertToWorldSpace(cocos2d::Vec2(size.width, size.height));
        return {low.x, low.y, high.x - low.x, high.y - low.y};
    }
    void SetUp() override {
        SettingsPopupTest::SetUp();
        // The window is set after the base has set up and before the test logs in, so the main
        // screen and the popup are built at the size under test.
        UseWindow(GetParam());
    }
};

TEST_P(SettingsWindowTest, ThePopupAndTheLanguageListLieInTheWindowAndAnswerTaps) {
    LogIn("window@example.test");
    OpenSettings();
    GameSettingsMenu* popup = SettingsPopup();
    ASSERT_NE(popup, nullptr);
    for (const char* key :
         {"settings_menu.title", "settings_menu.sounds", "alerts_menu.title", "settings_menu.account",
          "settings_menu.language", "settings_menu.about", "about_screen.faq"})
        EXPECT_TRUE(ShownInWindow(ShownText(popup, key))) << key;
    EXPECT_TRUE(ShownInWindow(CloseOption(popup)));
    // Each switch lies within its row.
    for (const char* key : {"settings_menu.sounds", "alerts_menu.title"}) {
        // The switches are not children of the label but of a sibling piece, or of the label
        // itself, so the search goes up to the label's parent and then two levels down.
        cocos2d::Node* row = ShownText(popup, key)->getParent();
        int switches = 0;
        for (cocos2d::Node* piece : row->getChildren()) {
            const cocos2d::Rect rowBox = RectInWorld(piece);
            for (cocos2d::Node* icon : piece->getChildren()) {
                // Visibility is not asked for here: the on and the off icon are both measured,
                // though the popup shows the state of the switch with them.
                if (icon->getTag() != kActionToggleOn && icon->getTag() != kActionToggleOff) continue;
                const cocos2d::Rect box = RectInWorld(icon);
                // Only the vertical extent is compared, with half a unit of slack for rounding:
                // for a row from 100 to 140, an icon from 99.6 to 140.4 still passes.
                EXPECT_GE(box.getMinY(), rowBox.getMinY() - 0.5f) << key;
                EXPECT_LE(box.getMaxY(), rowBox.getMaxY() + 0.5f) << key;
                ++switches;
            }
        }
        // Without this count the loops would pass when they found no icon at all.
        EXPECT_EQ(switches, 2) << key;
    }
    TapText(popup, "settings_menu.language");
    Settle();
    ASSERT_EQ(Board()->getState(), GameboardModel::STATE_LANGUAGE_SELECTION);
    cocos2d::Node* screen = TopScreen();
    for (const char* name : {"English", "Deutsch", "Français"})
        EXPECT_TRUE(ShownInWindow(ShownString(screen, name))) << name;
    EXPECT_TRUE(ShownInWindow(CloseOption(screen)));
    // Closing the language list must lead back to the main state, which also shows that the
    // screen's close option answers a tap at this window size.
    Tap(CloseOption(screen));
    Settle();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

// The case name ends the test's name, as in "Windows/SettingsWindowTest.<test>/Phone480x320", so
// names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Windows, SettingsWindowTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

// One row of the popup that closes it, with the board state and the menu expected once the slide
// has ended.
struct LeavingRowCase {
    const char* name;
    const char* key;
    GameboardModel::State state;
    bool aboutShown;
    // The count's phylum, or null for none.
    const char* countPhylum;
};

// The about row keeps the main state because it opens a menu layer over the screen, not a screen
// of its own. The language row has no count to check.
const LeavingRowCase kLeavingRows[] = {
    {"Account", "settings_menu.account", GameboardModel::STATE_ACCOUNT_SETTINGS, false, "account"},
    {"Language", "settings_menu.language", GameboardModel::STATE_LANGUAGE_SELECTION, false, nullptr},
    {"About", "settings_menu.about", GameboardModel::STATE_MAIN, true, "about"},
};

class SettingsRowTest : public SettingsPopupTest, public ::testing::WithParamInterface<LeavingRowCase> {};

TEST_P(SettingsRowTest, ARowThatLeavesRemovesThePopupAtOnceAndAnswersOnce) {
    const LeavingRowCase& c = GetParam();
    LogIn("row@example.test");
    // The banner is shown beforehand so that its end state says something: the about menu must
    // hide it, while the account and language rows must leave it shown.
    AdManager::ShowBanner();
    OpenSettings();
    GameSettingsMenu* popup = SettingsPopup();
    ASSERT_NE(popup, nullptr);
    cocos2d::Node* row = ShownText(popup, c.key);
    ASSERT_NE(row, nullptr);
    // The point is taken before the taps, because the first one removes the popup and the row
    // pointer must not be used after that.
    const cocos2d::Vec2 point = WindowPoint(row);
    // Two taps in one frame: the second finds the popup gone.
    cctest::InjectedInput input(gl());
    input.tap(point.x, point.y);
    input.tap(point.x, point.y);
    stepFrame();
    // The about menu takes the same tag in the scene, so the test asks for the type of the layer
    // and not whether there is one.
    EXPECT_EQ(dynamic_cast<GameSettingsMenu*>(MenuLayer()), nullptr);
    Settle();
    EXPECT_EQ(Board()->getState(), c.state);
    EXPECT_EQ(dynamic_cast<AboutMenu*>(MenuLayer()) != nullptr, c.aboutShown);
    EXPECT_EQ(AdManager::IsBannerShown(), !c.aboutShown);
    if (c.countPhylum != nullptr) {
        // Two taps went in, so a count of exactly 1 shows that the second one was not answered.
        EXPECT_EQ(SettingsCount(c.countPhylum, "click"), 1);
    }
    if (c.state != GameboardModel::STATE_MAIN) {
        // A second change to the same state would have put it into the history.
        EXPECT_EQ(Board()->getStateHistory().back(), GameboardModel::STATE_MAIN) << "one state change";
    }
    // The banner state is static and would otherwise carry over into the next test.
    AdManager::Reset();
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsRowTest, ::testing::ValuesIn(kLeavingRows),
                         [](const ::testing::TestParamInfo<LeavingRowCase>& info) {
                             return info.param.name;
                         });

// The states to pass through in order, and whether the popup's account and language rows must be
// grey at the end of them.
struct ShopRoadCase {
    const char* name;
    std::vector<GameboardModel::State> road;
    bool greyed;
};

const ShopRoadCase kShopRoads[] = {
    {"FromTheDrawingThroughTheBombShop",
     {GameboardModel::STATE_DRAWING, GameboardModel::STATE_BOMB_SHOP, GameboardModel::STATE_COIN_SHOP},
     true},
    {"FromTheMainScreen", {GameboardModel::STATE_MAIN, GameboardModel::STATE_COIN_SHOP}, false},
};

class SettingsShopRoadTest : public SettingsPopupTest, public ::testing::WithParamInterface<ShopRoadCase> {};

// Both roads end in the coin shop, so the current state alone can't decide the colour of the rows;
// what differs is the drawing further back on the road.
TEST_P(SettingsShopRoadTest, OverADrawingTheAccountAndLanguageRowsAreGreyAndInert) {
    const ShopRoadCase& c = GetParam();
    LogIn("shop@example.test");
    for (GameboardModel::State state : c.road) Board()->setState(state, false, true);
    Settle();
    // The bar is created only now, so it hangs on the screen the road ended on and not on the main
    // screen.
    OpenSettings();
    GameSettingsMenu* popup = SettingsPopup();
    ASSERT_NE(popup, nullptr);
    for (const char* key : {"settings_menu.account", "settings_menu.language"}) {
        auto* label = dynamic_cast<cocos2d::Label*>(ShownText(popup, key));
        ASSERT_NE(label, nullptr) << key;
        // The conversion to Color3B drops the alpha, so the opacity of the label plays no part in
        // the comparison.
        EXPECT_EQ(cocos2d::Color3B(label->getTextColor()) == cocos2d::Color3B::GRAY, c.greyed) << key;
    }
    TapText(popup, "settings_menu.account");
    // Comparing two bools checks both directions: a grey row must leave the state and the popup as
    // they are, and a live one must change the state and remove the popup.
    EXPECT_EQ(Board()->getState() == GameboardModel::STATE_COIN_SHOP, c.greyed);
    EXPECT_EQ(SettingsPopup() != nullptr, c.greyed);
}

INSTANTIATE_TEST_SUITE_P(Roads, SettingsShopRoadTest, ::testing::ValuesIn(kShopRoads),
                         [](const ::testing::TestParamInfo<ShopRoadCase>& info) { return info.param.name; });

// The members are JSON text for the server's configuration. A null "opened" means the tap must
// open no page.
struct FaqCase {
    const char* name;
    const char* members;
    const char* locale;
    const char* opened;
};

// With pages for en_us and de_de, a fr_fr player gets the English one and a de_de player the
// German one. The script case needs the delimiter x, since its text contains a parenthesis
// followed by a quote, which would end a plain raw string early.
const FaqCase kFaqCases[] = {
    {"SingleAddress", R"("faq_url": "https://help.example.test/faq")", "en_us",
     "https://help.example.test/faq"},
    {"PerLanguageFallsBackToEnglish",
     R"("faq_enable_locale_2": 1, "faq_urls": {"en_us": "https://help.example.test/en", "de_de": "https://help.example.test/de"})",
     "fr_fr", "https://help.example.test/en"},
    {"PerLanguageOwnPage",
     R"("faq_enable_locale_2": 1, "faq_urls": {"en_us": "https://help.example.test/en", "de_de": "https://help.example.test/de"})",
     "de_de", "https://help.example.test/de"},
    {"PerLanguageWithoutPages", R"("faq_enable_locale_2": 1)", "fr_fr", nullptr},
    {"Script", R"x("faq_url": "javascript:alert(1)")x", "en_us", nullptr},
    {"LocalFile", R"("faq_url": "file:///etc/passwd")", "en_us", nullptr},
};

class SettingsFaqTest : public SettingsPopupTest, public ::testing::WithParamInterface<FaqCase> {
protected:
    // The members go in through the server's options, so the game receives them as it would any
    // configuration. The parameter is already set when the fixture is built, so it can be read
    // here.
    void Configure(gameserver::Options& options) override { options.faqMembers = GetParam().members; }
};

TEST_P(SettingsFaqTest, TheFaqRowOpensOnlyAWebPageOfTheConfiguration) {
    const FaqCase& c = GetParam();
    LogIn("faq@example.test");
    // The locale is chosen after the login and before the row is tapped, so it is the one in force
    // when the page is picked.
    GameSettings::SetSelectedLocale(c.locale);
    OpenSettings();
    TapText(SettingsPopup(), "about_screen.faq");
    if (c.opened == nullptr) {
        // The message is only evaluated when the check fails, so front() is reached only with at
        // least one page recorded.
        EXPECT_TRUE(OpenedPages().empty()) << OpenedPages().front();
    } else {
        // Compares the whole list, so a second page or the same page opened twice fails as well.
        EXPECT_EQ(OpenedPages(), std::vector<std::string>{c.opened});
    }
    EXPECT_NE(SettingsPopup(), nullptr) << "the popup stays";
    // The selected locale is static state of the settings, so it is set back to English for the
    // tests that follow.
    GameSettings::SetSelectedLocale("en_us");
}

INSTANTIATE_TEST_SUITE_P(Addresses, SettingsFaqTest, ::testing::ValuesIn(kFaqCases),
                         [](const ::testing::TestParamInfo<FaqCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
