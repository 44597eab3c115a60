// One mailbox is one account whatever the letter case it is typed in, and a player writes no record
// under another's key nor reads another's login bundle.
#include <string>

#include "GameServerFixture.h"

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
