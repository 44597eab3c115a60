// Numbers from a request that do not fit the server's 64-bit arithmetic are refused by name, and
// leave the stored state as it was.
#include <sqlite3.h>

#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

struct KeyCase {
    const char* label;
    // Text, not a number, since two of the cases do not fit a 64-bit integer.
    const char* owner;
    // "" for an owner in range: the calls are then judged as for any other player's key.
    const char* error;
};

class BlobKeyRangeTest : public GameServerFixture, public ::testing::WithParamInterface<KeyCase> {
protected:
    // Counts the rows over a connection of its own to the server's file, so the answer does not
    // depend on what the server reports.
    long long StoredBlobs() {
        sqlite3* db = nullptr;
        // Stays -1 when the file or the table cannot be read, so a failed look is not taken for an
        // empty table.
        long long count = -1;
        if (sqlite3_open(DatabasePath().c_str(), &db) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM blobs", -1, &statement, nullptr);
            if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int64(statement, 0);
            sqlite3_finalize(statement);
        }
        // Also reached when opening failed, since SQLite usually hands out a handle then too, and
        // it has to be released.
        sqlite3_close(db);
        return count;
    }
};

TEST_P(BlobKeyRangeTest, TheOwnerNumberOfAKeyMustFitItsRange) {
    const std::string session = CreateAccount("o%40x.test").session;
    const std::string blob = std::string("key=") + GetParam().owner + "%3Agame&bucket=&session_id=" + session;
    const std::string error = GetParam().error;
    // One query serves the four calls, so the revision is sent with each of them.
    for (const char* call : {"create", "store", "append", "cas"}) {
        const auto reply =
            PostJson("/mobile_controller/blob/" + std::string(call) + Plain() + blob + "&revision=2", "a");
        if (!error.empty()) {
            EXPECT_EQ(ErrorOf(reply), error) << call;
        }
        // Which error comes may differ from call to call, so only the range error is ruled out.
        // That nothing was accepted is shown by the row count at the end.
        if (error.empty()) {
            EXPECT_NE(ErrorOf(reply), "invalid_params") << call;
        }
    }
    const auto read = client->Get(("/mobile_controller/blob/read" + Plain() + blob).c_str());
    ASSERT_TRUE(read);
    // A read answers with the blob's bytes, so its error is in a header and not in a JSON body.
    EXPECT_EQ(read->get_header_value("error_code"), error.empty() ? "invalid_key" : error);
    EXPECT_EQ(StoredBlobs(), 0);
}

// The first owner is 2^63 - 1, the largest signed 64-bit number, and the second is 2^63. The third
// is far too long, which a check for just one too many would miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlobKeyRangeTest,
    ::testing::Values(KeyCase{"Largest", "9223372036854775807", ""},
                      KeyCase{"OneBeyond", "9223372036854775808", "invalid_params"},
                      KeyCase{"ThirtyDigits", "123456789012345678901234567890", "invalid_params"}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.label); });

class LeaderboardRangeTest : public GameServerFixture {
protected:
    // The fixture goes first, because creating an account already needs the running server.
    void SetUp() override {
        GameServerFixture::SetUp();
        session = CreateAccount("o%40x.test").session;
    }

    // The board ids are fixed, so successive updates meet on the same four boards; the caller
    // gives only wcs, mcd, ad and gcs.
    rapidjson::Document Update(const std::string& numbers) {
        return GetJson("/mobile_controller/update_leader_board" + Signed() + "session_id=" + session +
                       "&wc_id=week&mc_id=month&alltime_id=all&gc_id=wc_1_gc_1&timer_enabled=1&version=1&" +
                       numbers);
    }
    // The caller's score on the board, or "none" (the caller's row then says 0).
    std::string Score(const std::string& board) {
        const auto reply = PostJson(
            "/mobile_controller/get_leader_board" + Signed() + "session_id=" + session + "&lb_id=" + board,
            "");
        if (!reply.IsObject() || !reply.HasMember("leaderBoardData")) return "no reply";
        const auto& rows = reply["leaderBoardData"];
        // The first row is taken as the caller's, which holds because these tests create a single
        // account.
        if (rows.Empty() || rows[0]["score"].GetInt64() == 0) return "none";
        return std::to_string(rows[0]["score"].GetInt64());
    }

    std::string session;
};

TEST_F(LeaderboardRangeTest, ASumBeyondTheRangeRefusesTheWholeUpdate) {
    ASSERT_TRUE(Succeeded(Update("wcs=1&mcd=9223372036854775807&ad=1&gcs=5")));
    // Adding 1 to the month's 2^63 - 1 would overflow. The other three numbers are fine, yet their
    // boards must keep 1, 1 and 5, so nothing may be written before the sums are checked.
    EXPECT_EQ(ErrorOf(Update("wcs=2&mcd=1&ad=1&gcs=4")), "invalid_params");
    EXPECT_EQ(Score("month"), "9223372036854775807");
    EXPECT_EQ(Score("all"), "1");
    EXPECT_EQ(Score("week"), "1");
    EXPECT_EQ(Score("wc_1_gc_1"), "5");
    // The refusal leaves the player able to go on: month falls by 1 and all grows from 1 to 2.
    ASSERT_TRUE(Succeeded(Update("wcs=2&mcd=-1&ad=1&gcs=4")));
    EXPECT_EQ(Score("month"), "9223372036854775806");
    EXPECT_EQ(Score("all"), "2");
}

TEST_F(LeaderboardRangeTest, AScoreBeyondTheRangeIsRefused) {
    // Each text has one bad number among good ones: 2^63, twenty digits, one below -2^63, and a
    // number with an exponent.
    for (const char* numbers :
         {"wcs=9223372036854775808&mcd=1&ad=1&gcs=1", "wcs=1&mcd=99999999999999999999&ad=1&gcs=1",
          "wcs=1&mcd=1&ad=-9223372036854775809&gcs=1", "wcs=1&mcd=1&ad=1&gcs=1e30"}) {
        EXPECT_EQ(ErrorOf(Update(numbers)), "invalid_params") << numbers;
    }
    for (const char* board : {"week", "month", "all", "wc_1_gc_1"}) EXPECT_EQ(Score(board), "none") << board;
}

}  // namespace
