// Another connection holds the server's database file while a call that changes it runs: the call
// either stores its change and says so, or stores nothing and answers an error that asks for it to be
// made again. It never answers success for a change it did not store.
#include <sqlite3.h>

#include <functional>
#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

enum class Hold { Reading, Writing };

struct Change {
    // Makes the change; the reply.
    std::function<rapidjson::Document()> make;
    // The stored state, read back through the server.
    std::function<std::string()> state;
    std::string before;
    std::string after;
};

struct BusyCase {
    const char* label;
    Hold hold;
    const char* call;
};

class BusyFileTest : public GameServerFixture, public ::testing::WithParamInterface<BusyCase> {
protected:
    // A busy file is waited for only briefly, so that a call meets it within the test.
    void Configure(gameserver::Options& options) override { options.busyTimeoutMilliseconds = 50; }

    Change ChangeOf(const std::string& call) {
        const Login login = CreateAccount("o%40x.test");
        const std::string blob =
            "key=" + std::to_string(login.userId) + "%3Agame&bucket=&session_id=" + login.session;
        const auto read = [this, blob] {
            const auto reply = client->Get(("/mobile_controller/blob/read" + Plain() + blob).c_str());
            return reply ? reply->body : "";
        };
        if (call == "reward") {
            const std::string session = "session_id=" + login.session;
            return {[this, session] {
                        return GetJson("/mobile_controller/reward" + Signed() + session +
                                       "&reward_id=1137&reason=ln-reward");
                    },
                    [this, session] {
                        const auto reply =
                            GetJson("/mobile_controller/currency_balance" + Signed() + session);
                        return reply.IsObject() ? std::to_string(reply["gc_mqhr_hard"].GetInt64()) : "";
                    },
                    "0", "50"};
        }
        EXPECT_TRUE(Succeeded(PostJson("/mobile_controller/blob/create" + Plain() + blob, "a")));
        if (call == "cas") {
            return {[this, blob] {
                        return PostJson("/mobile_controller/blob/cas" + Plain() + blob + "&revision=1", "b");
                    },
                    read, "a", "b"};
        }
        return {[this, blob] { return PostJson("/mobile_controller/blob/append" + Plain() + blob, "c"); },
                read, "a", "ac"};
    }
};

// A second connection to the file that holds a read or the write lock until it is destroyed.
class Holder {
public:
    Holder(const std::string& path, Hold hold) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &_db), SQLITE_OK);
        const char* sql = hold == Hold::Reading ? "BEGIN; SELECT count(*) FROM blobs;" : "BEGIN IMMEDIATE;";
        EXPECT_EQ(sqlite3_exec(_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(_db);
    }
    ~Holder() {
        sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(_db);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

private:
    sqlite3* _db = nullptr;
};

TEST_P(BusyFileTest, AChangeIsStoredOrAnsweredWithAnError) {
    const Change change = ChangeOf(GetParam().call);
    ASSERT_EQ(change.state(), change.before);
    rapidjson::Document reply;
    {
        const Holder holder(DatabasePath(), GetParam().hold);
        reply = change.make();
    }
    const std::string state = change.state();
    if (Succeeded(reply)) {
        EXPECT_EQ(state, change.after);
    } else {
        EXPECT_EQ(ErrorOf(reply), "lock");
        EXPECT_EQ(state, change.before);
    }
    // Readers of the file never stand in the way of a write.
    if (GetParam().hold == Hold::Reading) {
        EXPECT_TRUE(Succeeded(reply)) << ErrorOf(reply);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BusyFileTest,
                         ::testing::Values(BusyCase{"CompareAndStoreWhileRead", Hold::Reading, "cas"},
                                           BusyCase{"CompareAndStoreWhileWritten", Hold::Writing, "cas"},
                                           BusyCase{"AppendWhileRead", Hold::Reading, "append"},
                                           BusyCase{"AppendWhileWritten", Hold::Writing, "append"},
                                           BusyCase{"RewardWhileRead", Hold::Reading, "reward"},
                                           BusyCase{"RewardWhileWritten", Hold::Writing, "reward"}),
                         [](const ::testing::TestParamInfo<BusyCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
