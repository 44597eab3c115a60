// Calls that hash a password let other calls run meanwhile; what those calls store is never lost.
#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

// At the moment the first password is being hashed, the test makes another call of its own.
class ConcurrentCallTest : public GameServerFixture {
protected:
    void Configure(gameserver::Options& options) override {
        options.onUnlockedWork = [this] {
            if (!meanwhile) return;
            const auto call = std::exchange(meanwhile, nullptr);
            call();
        };
    }

    std::string Profile(const Login& login) {
        const auto reply = GetJson("/mobile_controller/update_account" + Signed() + "session_id=" + login.session);
        return reply.IsObject() && reply.HasMember("username")
                   ? std::string(reply["username"].GetString()) + " " + reply["email_address"].GetString()
                   : ErrorOf(reply);
    }

    std::function<void()> meanwhile;
};

TEST_F(ConcurrentCallTest, ANameChangedWhileThePasswordIsHashedIsKept) {
    const Login login = CreateAccount("p%40x.test");
    const std::string update = "/mobile_controller/update_account" + Signed() + "session_id=" + login.session;
    std::string renamed;
    meanwhile = [&] {
        httplib::Client other("127.0.0.1", port);
        const auto reply = other.Get((update + "&username=Renamed").c_str());
        renamed = reply ? reply->body : "";
    };
    const auto changed = GetJson(update + "&password=secret99");
    ASSERT_TRUE(Succeeded(changed)) << ErrorOf(changed);
    ASSERT_NE(renamed.find("\"success\":true"), std::string::npos) << renamed;

    EXPECT_EQ(Profile(login), "Renamed p@x.test");
    const auto loggedIn =
        GetJson("/mobile_controller/login" + Signed() + "email_address=p%40x.test&password=secret99");
    EXPECT_TRUE(loggedIn.IsObject() && loggedIn.HasMember("session_id")) << ErrorOf(loggedIn);
}

}  // namespace
