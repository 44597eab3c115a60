// A password typed into the login popup is drawn as bullets and found, plain or percent-escaped, in no
// log line, no file of the writable folder but the scrambled setting, no count and not in the server's
// database.

#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE

#include <filesystem>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "LoginScreensFixture.h"
#include "Secrets.h"
#include "XTracker.h"
#include "game/ui/CustomButton.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/EmailLoginPopup.h"
#include "game/view/login/LoginScene.h"
#include "support/FileBytes.h"
#include "support/OutputCapture.h"

namespace gametest {
namespace {

// Has a space, a two-byte letter, "&" and "=", so escaping always changes it. The hex escape \xb6
// ends before "r", which is not a hex digit.
constexpr char kTypedPassword[] = "Pa55 w\xc3\xb6rd&=";

// The form of the password found in the bytes, or empty.
std::string PasswordFoundIn(const std::string& bytes) {
    // The plain form, then the escaped ones: the space as %20 or as +, with hex digits in upper or
    // lower case. Returning the form found lets a failed check show how the password got there.
    for (const char* form : {kTypedPassword, "Pa55%20w%C3%B6rd%26%3D", "Pa55+w%C3%B6rd%26%3D",
                             "Pa55%20w%c3%b6rd%26%3d", "Pa55+w%c3%b6rd%26%3d"}) {
        if (bytes.find(form) != std::string::npos) return form;
    }
    return "";
}

// Gives an account a known password directly on the server, so the later login can be followed
// through log, files and counts.
class ScreenSecretsTest : public LoginScreensFixture {
protected:
    // Sets the account's password as its account screen would.
    void SetPassword(const Account& account, const std::string& password) {
        // Goes straight to the server with the account's session, so the game itself has not seen
        // the password before it is typed.
        httplib::Client client("127.0.0.1", port);
        httplib::Params params{{"app_name", "vellorymobile"},
                               {"device_id", "iPhone9,1"},
                               {"signature", gameserver::Secrets::Signature("vellorymobile", "iPhone9,1",
                                                                            GameSettings::GetServerSecret())},
                               {"sku", "paid"},
                               {"v", "1"},
                               {"session_id", account.session},
                               {"password", password}};
        const auto reply = client.Get("/mobile_controller/update_account", params, httplib::Headers());
        ASSERT_TRUE(reply && reply->status == 200) << (reply ? reply->body : "no reply");
    }
};

TEST_F(ScreenSecretsTest, ATypedPasswordIsShownAsBulletsAndLeavesNoTrace) {
    const Account account = MakeAccount("typed@example.test");
    // Done before the capture starts, so this request cannot put the password into the log that is
    // searched.
    SetPassword(account, kTypedPassword);
    // A folder of its own keeps the captured log apart from the writable folder, which is searched
    // separately.
    cctest::TempFolder logFolder;
    cctest::OutputCapture log(logFolder.path() + "/log.txt");
    ReachLoginScreen();
    Tap(Login()->GetEmailButton());
    auto* creation = dynamic_cast<EmailCreatePopup*>(LoginPopup());
    ASSERT_NE(creation, nullptr);
    // The address already has an account, so "play" must lead to the login popup instead of
    // creating one.
    Type(creation, "email_create_menu.email_hint", account.email);
    TapText(creation, "email_create_menu.play");
    ASSERT_TRUE(PumpUntil([this] { return dynamic_cast<EmailLoginPopup*>(LoginPopup()) != nullptr; }));
    // The popup was exchanged, so it is looked up anew; the creation pointer must not be used from
    // here on.
    auto* login = dynamic_cast<EmailLoginPopup*>(LoginPopup());
    Type(login, "associate_account_menu.password", kTypedPassword);
    PumpFrames(2);
    // Searches the whole scene, so the plain text would be noticed outside the field as well.
    EXPECT_EQ(ShownString(scene(), kTypedPassword), nullptr) << "the field shows bullets";
    TapText(login, "email_login_menu.login");
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    // Waits for outstanding work, so late writes and requests are included in the searches below.
    ASSERT_TRUE(AwaitIdle());
    // Ends the capture before its text is read.
    log.restore();

    // The setting must give the password back in plain, while the file search below must not find
    // it in the stored bytes.
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), kTypedPassword) << "kept for the next start";
    // An empty capture would pass the next check without proving anything.
    ASSERT_FALSE(log.text().empty());
    EXPECT_EQ(PasswordFoundIn(log.text()), "") << "in the log";
    // Goes through subfolders too; directories are skipped because they have no bytes to read.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(writable.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(PasswordFoundIn(cctest::fileBytes(entry.path())), "") << entry.path();
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(serverFolder.path())) {
        EXPECT_EQ(PasswordFoundIn(cctest::fileBytes(entry.path())), "") << entry.path();
    }
    for (const auto& count : XTracker::GetTracker()->GetLoggedCounts()) {
        // The fields are joined so that one search covers them together.
        EXPECT_EQ(PasswordFoundIn(count.counter + count.kingdom + count.phylum + count.className +
                                  count.family + count.genus + count.attribute + count.milestone),
                  "");
    }
}

}  // namespace
}  // namespace gametest
