// The login screen's layout follows the configuration's client list, the login-options experiment and
// the device's language; what the wide button does is what a tap on it does.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ExperimentManager.h"
#include "GameSettings.h"
#include "LoginManager.h"
#include "LoginScreensFixture.h"
#include "game/ui/CustomButton.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/LoginScene.h"
#include "platform/Application.h"
#include "ui/Text.h"

namespace gametest {
namespace {

// Where a tap on the wide button ends: the popup for creating an account, or the main screen as a
// guest.
enum class TapLeadsTo { Creation, GuestLogin };

// One row pairs what the player's device and configuration supply (client list, variant, language)
// with what the screen must then show, count and store.
struct LayoutCase {
    const char* name;
    // True puts this client's own ID in the list; false leaves the list empty.
    bool ownClientListed;
    // A negative value means that no variant arrives at all.
    int variant;
    const char* lang;
    bool singleRow;
    const char* buttonKey;
    TapLeadsTo tap;
    bool haveAccount;
    // The layout's count, or null for none.
    const char* layoutCount;
    // What the settings hold afterwards. It can differ from the variant sent: NoClientList sends 3
    // and must store 0.
    int storedVariant;
};

// GuestVariant and GuestVariantInGerman differ in language alone: both show the guest button and
// count "guest_login", but in German the tap opens account creation and the have-account line is
// missing.
const LayoutCase kLayoutCases[] = {
    {"NoClientList", false, 3, "en_US.UTF-8", false, "login_menu.email", TapLeadsTo::Creation, false,
     "standard", 0},
    {"GuestVariant", true, 3, "en_US.UTF-8", true, "login_menu.guest", TapLeadsTo::GuestLogin, true,
     "guest_login", 3},
    {"GuestVariantInGerman", true, 3, "de_DE.UTF-8", true, "login_menu.guest", TapLeadsTo::Creation, false,
     "guest_login", 3},
    {"PlatformVariant", true, 2, "en_US.UTF-8", true, "login_menu.email", TapLeadsTo::Creation, true,
     "googleplay/gamecenter", 2},
    {"HigherVariant", true, 4, "en_US.UTF-8", true, "login_menu.email", TapLeadsTo::Creation, true, nullptr,
     4},
    {"Variant1", true, 1, "en_US.UTF-8", false, "login_menu.email", TapLeadsTo::Creation, false, "standard",
     1},
    {"Variant0", true, 0, "en_US.UTF-8", false, "login_menu.email", TapLeadsTo::Creation, false, "standard",
     0},
    {"NoVariant", true, -1, "en_US.UTF-8", false, "login_menu.email", TapLeadsTo::Creation, false, "standard",
     -1},
};

class LoginScreenLayoutTest : public LoginScreensFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LoginScreenLayoutTest, TheChoicesButtonAndHaveAccountLineFollowTheVariant) {
    const LayoutCase& c = GetParam();
    // Set before the application is constructed and the screen is reached, so both come up under
    // the row's language.
    ScopedEnv lang("LANG", c.lang);
    // The device's language is the application's.
    RecordingApplication app;
    ReachLoginScreen(c.ownClientListed ? ExperimentManager::GetClientID() : "", c.variant);
    LoginScene* login = Login();
    ASSERT_NE(login, nullptr);

    EXPECT_EQ(ShownText(login, "guestfblogin.title") != nullptr, c.singleRow);
    EXPECT_EQ(ShownText(login, "login_menu.title") != nullptr, !c.singleRow);
    EXPECT_EQ(login->GetEmailButton()->getTitleText(), Text(c.buttonKey));
    EXPECT_EQ(ShownText(login, "login_menu.have_an_acc") != nullptr, c.haveAccount);
    EXPECT_EQ(ShownText(login, "login_menu.have_an_acc_loginnow") != nullptr, c.haveAccount);
    // The total and the count for the expected name are both checked. Together they rule out a
    // second layout being counted beside the right one.
    EXPECT_EQ(LoggedCount("flows", "login_options"), c.layoutCount != nullptr ? 1 : 0);
    if (c.layoutCount != nullptr) {
        EXPECT_EQ(LoggedCount("flows", "login_options", c.layoutCount), 1);
    }
    EXPECT_EQ(GameSettings::GetLoginVariant(), c.storedVariant);

    Tap(login->GetEmailButton());
    if (c.tap == TapLeadsTo::Creation) {
        EXPECT_NE(dynamic_cast<EmailCreatePopup*>(LoginPopup()), nullptr);
        EXPECT_FALSE(GameSettings::IsGuest());
        EXPECT_FALSE(login->AreChoicesShown());
        // Rows that lead to account creation are finished; what follows concerns the guest login.
        return;
    }
    EXPECT_EQ(LoginPopup(), nullptr);
    EXPECT_TRUE(GameSettings::IsGuest());
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    const std::string email = GameSettings::GetEmailLogin();
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the address begins with "g_".
    EXPECT_EQ(email.rfind("g_", 0), 0u) << email;
    EXPECT_EQ(email.substr(email.find('@') + 1), GameSettings::GetGuestMailDomain());
    // The guest's address and password were made up by the game, so the server is asked whether
    // they belong to the stored user.
    EXPECT_TRUE(StoredPasswordLogsIn());
}

INSTANTIATE_TEST_SUITE_P(Layouts, LoginScreenLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LoginScreensFixture, TheTermsAndPrivacyLinksOpenTheirWebPages) {
    RecordingApplication app;
    ReachLoginScreen();
    // Later checks are relative to this size, so addresses recorded while reaching the screen do
    // not matter.
    const size_t before = app.getRecordedURLs().size();
    TapText(Login(), "welcome_menu.tos");
    // The link's text carries a leading space and the lookup compares whole strings, so the key
    // alone would not find it.
    Tap(ShownString(Login(), " " + Text("welcome_menu.privacy_policy")));
    ASSERT_EQ(app.getRecordedURLs().size(), before + 2);
    EXPECT_EQ(app.getRecordedURLs()[before], "https://www.drawguess.example/legal/terms-of-service");
    EXPECT_EQ(app.getRecordedURLs()[before + 1], "https://www.drawguess.example/privacy/policy");
}

}  // namespace
}  // namespace gametest
