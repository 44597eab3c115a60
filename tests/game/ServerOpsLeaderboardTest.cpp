// Leaderboards: the server ranks what the client reports, and board requests started from worker
// threads while the main thread starts others reach the server and their requesters unmixed.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "GameSettings.h"
#include "LeaderboardOps.h"
#include "ServerOpsFixture.h"
#include "YondelServer.h"
#include "engine/network/NetworkTestSupport.h"

namespace {

using gametest::RequestRecorder;
using Y = YondelServer;

using ServerOpsLeaderboardTest = gametest::ServerOpsTest;

std::vector<unsigned char> Bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST_F(ServerOpsLeaderboardTest, ReportedScoresComeBackRanked) {
    // LogIn replaces the current session, so the first player's is saved here and put back before
    // his own report.
    const unsigned long long me = userId;
    const std::string mine = GameSettings::GetSessionID();
    // From here until the session is put back, calls are made as the rival.
    const unsigned long long rival = LogIn("rival@example.test");
    RequestRecorder theirs;
    Y::UpdateChallengeLeaderBoard("wc_1", "mc_1", "all_1", 7, 1, 1, "wc_1_gc_3", 20, true, &theirs, nullptr);
    ASSERT_TRUE(Await(theirs));
    GameSettings::SetSessionID(mine);
    RequestRecorder ours;
    Y::UpdateChallengeLeaderBoard("wc_1", "mc_1", "all_1", 4, 1, 1, "wc_1_gc_3", 12, true, &ours, nullptr);
    ASSERT_TRUE(Await(ours));

    std::map<std::string, std::vector<std::string>> rows;
    RequestRecorder read;
    // One callback serves all three reads. It files rows under the board id held by the op itself,
    // so the order of the replies does not matter. A member 42 with score 7 in first place becomes
    // "42@7#1".
    read.onCallback = [&rows](YondelServerOp* op) {
        const auto* board = static_cast<GetChallengeLeaderBoardOp*>(op);
        for (const auto& row : op->reply["leaderBoardData"].GetArray()) {
            rows[board->lbId].push_back(std::string(row["member"].GetString()) + "@" +
                                        std::to_string(row["score"].GetInt64()) + "#" +
                                        std::to_string(row["rank"].GetInt()));
        }
    };
    // Only the rival is listed; the player's own row comes back without being asked for.
    const std::string wanted = "{\"gamelist_ids\":[" + std::to_string(rival) + "]}";
    Y::GetChallengeLeaderBoard("wc_1", Bytes(wanted), Y::LeaderboardBoard, false, &read, nullptr);
    Y::GetChallengeLeaderBoard("wc_1_gc_3", Bytes(wanted), Y::LeaderboardTimer, false, &read, nullptr);
    // Without the rival in the body only the player's own row comes back.
    Y::GetChallengeLeaderBoard("all_1", {}, Y::LeaderboardBoard, false, &read, nullptr);
    ASSERT_TRUE(Await(read, 3));
    const std::string r = std::to_string(rival);
    const std::string m = std::to_string(me);
    // The weekly board puts the higher score first, so 7 beats 4. The timer board below puts the
    // lower one first, so 12 beats 20.
    EXPECT_EQ(rows["wc_1"], (std::vector<std::string>{r + "@7#1", m + "@4#2"}));
    EXPECT_EQ(rows["wc_1_gc_3"], (std::vector<std::string>{m + "@12#1", r + "@20#2"}));
    EXPECT_EQ(rows["all_1"], (std::vector<std::string>{m + "@1#1"}));

    RequestRecorder count;
    // Starts at -1, so a callback that never runs cannot pass for a count.
    long long players = -1;
    count.onCallback = [&players](YondelServerOp* op) { players = op->reply["count"].GetInt64(); };
    Y::GetChallengePlayerCount("wc_1", &count, nullptr);
    ASSERT_TRUE(Await(count));
    EXPECT_EQ(players, 2);
}

// Each request carries a pointer to its expected values as context, so its reply can be checked
// against what that very call asked for. The server's log is then checked the same way from the
// other end.
TEST_F(ServerOpsLeaderboardTest, WorkerThreadRequestsDoNotCorruptEachOther) {
    constexpr int kThreads = 4;
    constexpr int kCallsEach = 6;
    struct Expected {
        std::string lbId;
        Y::LeaderboardMode mode;
        bool flag;
    };
    std::vector<Expected> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kCallsEach; ++i) {
            // Ids differ in length as well as in text, so a buffer shared between threads would
            // show. Thread 2 with i = 1 gives "wc_2_xx", the timer mode and a false flag.
            expected.push_back({"wc_" + std::to_string(t) + "_" + std::string(static_cast<size_t>(i + 1), 'x'),
                                i % 2 == 0 ? Y::LeaderboardBoard : Y::LeaderboardTimer, (t + i) % 2 == 0});
        }
    }
    RequestRecorder boards;
    // A plain int without a lock: the test counts on callbacks not running at the same time as one
    // another.
    int mixed = 0;
    boards.onCallback = [&mixed](YondelServerOp* op) {
        const auto* board = static_cast<GetChallengeLeaderBoardOp*>(op);
        const auto* want = static_cast<const Expected*>(op->context);
        if (op->result != 1 || board->lbId != want->lbId || board->mode != want->mode || board->flag != want->flag)
            ++mixed;
    };
    RequestRecorder counts;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t, &expected, &boards] {
            for (int i = 0; i < kCallsEach; ++i) {
                // Thread 2 with i = 1 reads entry 2 * 6 + 1 = 13. The vector is full before the
                // first worker starts and must not change afterwards, as the entries' addresses
                // serve as contexts until the last reply.
                const Expected& want = expected[static_cast<size_t>(t * kCallsEach + i)];
                // Position 3 of the id is the thread's digit, so "wc_2_xx" sends the list [2].
                // This holds only while thread numbers have one digit.
                Y::GetChallengeLeaderBoard(want.lbId.c_str(), Bytes("{\"gamelist_ids\":[" + want.lbId.substr(3, 1) + "]}"),
                                           want.mode, want.flag, &boards, &want);
            }
        });
    }
    // The main thread starts its own requests while the workers may still be starting theirs.
    for (int i = 0; i < kCallsEach; ++i) Y::GetChallengePlayerCount("main_board", &counts, nullptr);
    // Joining comes before the assertions, since a failed one returns at once and destroying a
    // thread that is not joined ends the program.
    for (auto& worker : workers) worker.join();
    ASSERT_TRUE(Await(boards, kThreads * kCallsEach));
    ASSERT_TRUE(Await(counts, kCallsEach));
    EXPECT_EQ(mixed, 0);

    int seen = 0;
    for (const auto& request : Received()) {
        std::multimap<std::string, std::string> params;
        httplib::detail::parse_query_text(request.target.substr(request.target.find('?') + 1), params);
        // Relies on each logged request having an lb_id, which both kinds of call made here send.
        const std::string board = params.find("lb_id")->second;
        if (board == "main_board") {
            EXPECT_EQ(request.method, "GET");
            continue;
        }
        ++seen;
        // The body must name the same thread digit as the board in the query, so one request's
        // body sent with another's address is caught.
        EXPECT_EQ(request.body, "{\"gamelist_ids\":[" + board.substr(3, 1) + "]}") << request.target;
        EXPECT_EQ(params.count("session_id"), 1u);
    }
    EXPECT_EQ(seen, kThreads * kCallsEach);
}

}  // namespace
