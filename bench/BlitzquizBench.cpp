// The timed mode reading what the server sends at its largest: a leaderboard reply of 10,000 rows (goal:
// under 20 ms) and a challenge of 10,000 drawings (goal: under 50 ms), parse included.
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <string>

#include "BlitzquizManager.h"
#include "base/JsonReader.h"

namespace {

std::string RowsText(int rows) {
    std::string text = "{\"leaderBoardData\":[";
    for (int i = 1; i <= rows; ++i) {
        if (i > 1) text += ",";
        // The member numbers start at 5000000001, past the range of 32 bits, so they are sent as
        // strings.
        text += "{\"member\":\"" + std::to_string(5000000000LL + i) +
                "\",\"score\":" + std::to_string(rows - i) + ".99873,\"rank\":" + std::to_string(i) +
                ",\"member_data\":{\"kdid:username\":\"player" + std::to_string(i) + "\"}}";
    }
    return text + "],\"maxFraction\":100000}";
}

// Every drawing has the same user but its own key, whose part before the colon repeats user_id.
std::string ChallengeText(int drawings) {
    std::string text =
        "{\"starttime\":1,\"endtime\":2,\"cids\":{\"current_cid\":42,\"previous_cid\":41,"
        "\"month_cid\":7},\"drawings\":[";
    for (int i = 1; i <= drawings; ++i) {
        if (i > 1) text += ",";
        text += "{\"key\":\"900001:drawing_" + std::to_string(i) +
                "\",\"user_id\":900001,\"reward\":3,\"username\":\"artist\",\"drawing_mode\":{\"mode_type\":"
                "\"speed\",\"draw_time\":20}}";
    }
    return text + "],\"milestones\":[{\"reward_id\":1,\"drawing_comp\":5,\"quantity\":2}]}";
}

// The text is built once, outside the timed loop; the document is made anew in each pass, so its
// allocation and release count too.
void BM_LeaderboardRows(benchmark::State& state) {
    const std::string text = RowsText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document reply;
        if (!cocos2d::JsonReader::parse(text, reply)) return state.SkipWithError("no JSON");
        // The 100000 repeats the maxFraction that RowsText writes, so change both together. No row
        // carries "kdid:fbid".
        const auto rows = BlitzquizManager::PopulateLeaderBoardData(reply["leaderBoardData"], 100000,
                                                                    "kdid:username", "kdid:fbid");
        // Without this check, a reader that dropped rows would merely look faster.
        if (rows.size() != static_cast<size_t>(state.range(0))) return state.SkipWithError("rows lost");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ChallengeDrawings(benchmark::State& state) {
    const std::string text = ChallengeText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rapidjson::Document entry;
        if (!cocos2d::JsonReader::parse(text, entry)) return state.SkipWithError("no JSON");
        const auto challenge = BlitzquizManager::ParseChallengeJson(entry);
        // The result is tested before it is dereferenced, so a failed parse also ends the run
        // here.
        if (!challenge || challenge->drawingCount != state.range(0))
            return state.SkipWithError("drawings lost");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Comparing the two sizes shows whether the time per row stays level as the reply grows tenfold.
BENCHMARK(BM_LeaderboardRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChallengeDrawings)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
