// One mailbox is one account whatever the letter case it is typed in and whatever blanks a keyboard
// put around it, and a player writes no record under another's key nor reads another's login bundle.
#include <string>

#include "GameServerFixture.h"
#include "Secrets.h"
#include "Storage.h"

namespace {

using namespace gameservertest;

using AccountSwitchTest = GameServerFixture;

// The address as made keeps its spelling; typed in another case it finds that account and logs in.
TEST_F(AccountSwitchTest, AMailboxInAnotherLetterCaseLogsIntoItsOneAccount) {
    const Login made = CreateAccount("ann%40Example.COM");
    ASSERT_NE(made.userId, 0);
    const std::string typed = "ann%40example.com";
    EXPECT_EQ(
        ErrorOf(GetJson("/mobile_controller/login" + Signed() + "email_address=" + typed + "&password=")),
        "invalid_password")
        << "the e-mail check finds the account";
    EXPECT_EQ(ErrorOf(GetJson("/mobile_controller/create_email_login" + Signed() + "email_address=" + typed)),
              "validation");
    const rapidjson::Document login = GetJson("/mobile_controller/login" + Signed() +
                                              "email_address=" + typed + "&password=" + made.password);
    ASSERT_TRUE(Succeeded(login)) << ErrorOf(login);
    EXPECT_EQ(login["user_id"].GetInt64(), made.userId);
    EXPECT_STREQ(login["email_address"].GetString(), "ann@Example.COM");
}

// Addresses as a phone's keyboard sends them (URL-escaped).
struct TypedAddress {
    const char* name;
    const char* typed;
};

class TypedAddressTest : public AccountSwitchTest, public ::testing::WithParamInterface<TypedAddress> {};

// The account is made as " ann@x.test" would be typed on the first phone; the second types it its way.
TEST_P(TypedAddressTest, LogsIntoTheOneAccountAndMakesNoOther) {
    const Login made = CreateAccount("%20ann%40x.test");
    ASSERT_NE(made.userId, 0);
    const std::string typed = GetParam().typed;
    EXPECT_EQ(ErrorOf(GetJson("/mobile_controller/create_email_login" + Signed() + "email_address=" + typed)),
              "validation");
    const rapidjson::Document login = GetJson("/mobile_controller/login" + Signed() +
                                              "email_address=" + typed + "&password=" + made.password);
    ASSERT_TRUE(Succeeded(login)) << ErrorOf(login);
    EXPECT_EQ(login["user_id"].GetInt64(), made.userId);
    EXPECT_STREQ(login["email_address"].GetString(), "ann@x.test");
}

INSTANTIATE_TEST_SUITE_P(Typed, TypedAddressTest,
                         ::testing::Values(TypedAddress{"LeadingBlank", "%20ann%40x.test"},
                                           TypedAddress{"TrailingBlank", "ann%40x.test%20"},
                                           TypedAddress{"TrailingLineEnd", "ann%40x.test%0A"},
                                           TypedAddress{"CapitalLetters", "ANN%40x.test"},
                                           TypedAddress{"BlanksAndCapitals", "%09ANN%40X.TEST%20%20"}),
                         [](const ::testing::TestParamInfo<TypedAddress>& info) { return info.param.name; });

TEST_F(AccountSwitchTest, AnAddressWithABlankInsideIsRefusedAndAChangedOneIsKeptTrimmed) {
    EXPECT_EQ(ErrorOf(GetJson("/mobile_controller/create_email_login" + Signed() +
                              "email_address=a%20nn%40x.test")),
              "validation");
    const Login made = CreateAccount("kim%40x.test");
    const std::string update =
        "/mobile_controller/update_account" + Signed() + "session_id=" + made.session + "&email=";
    EXPECT_EQ(ErrorOf(GetJson(update + "k%20im%40x.test")), "validation");
    const rapidjson::Document changed = GetJson(update + "%20kim2%40x.test%20");
    ASSERT_TRUE(Succeeded(changed)) << ErrorOf(changed);
    EXPECT_STREQ(changed["email_address"].GetString(), "kim2@x.test");
    EXPECT_TRUE(Succeeded(GetJson("/mobile_controller/login" + Signed() +
                                  "email_address=KIM2%40x.test&password=" + made.password)));
}

// An account made before addresses were trimmed still logs in with the address as its phone keeps it.
TEST_F(AccountSwitchTest, AnAccountKeptWithABlankLogsInAsItsPhoneSendsIt) {
    gameserver::Account old{0, "old@x.test ", "", gameserver::Secrets::NewSalt(), ""};
    old.hash = gameserver::Secrets::HashPassword("secret1", old.salt);
    long long id = 0;
    {
        gameserver::Storage file(DatabasePath(), 1000);
        id = file.CreateAccount(old);
        ASSERT_EQ(file.FinishCall(), gameserver::StorageOutcome::Done);
    }
    ASSERT_NE(id, 0);
    const rapidjson::Document login =
        GetJson("/mobile_controller/login" + Signed() + "email_address=old%40x.test%20&password=secret1");
    ASSERT_TRUE(Succeeded(login)) << ErrorOf(login);
    EXPECT_EQ(login["user_id"].GetInt64(), id);
}

TEST_F(AccountSwitchTest, RecordsUnderAnothersKeyAndAnothersBundleAreRefused) {
    const Login a = CreateAccount("a%40x.test");
    const Login b = CreateAccount("b%40x.test");
    const std::string next = std::to_string(b.userId + 1);
    EXPECT_EQ(ErrorOf(Blob("create", next + "%3Auser", a.session, "{}")), "permission");
    EXPECT_EQ(ErrorOf(Blob("create", std::to_string(b.userId) + "%3Agamelist", a.session, "[]")),
              "permission");
    // A sender makes the recipient's command queue when it is missing.
    EXPECT_EQ(ErrorOf(Blob("create", std::to_string(b.userId) + "%3Acommandqueue", a.session, "\n",
                           "&permission=everyone")),
              "");
    ASSERT_EQ(ErrorOf(Blob("create", std::to_string(b.userId) + "%3Agamelist", b.session, "[]")), "");
    EXPECT_EQ(ReadError("init_app", std::to_string(b.userId) + "%3Agamelist", a.session), "permission");
    EXPECT_EQ(ReadError("init_app", std::to_string(b.userId) + "%3Agamelist", b.session), "");
}

}  // namespace
