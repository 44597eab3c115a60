// Reading a player's game list from its blob, at 1,000 and at 10,000 entries. Each entry's id is
// checked against those already read (a repeated id is dropped); done one by one against the whole
// list, a list ten times longer took a hundred times longer. Goal: far below that hundred; ten is
// linear, and the cost per entry is printed beside it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ServerBlob.h"
#include "game/model/GameListState.h"

namespace {

std::string ListText(int entries) {
    std::string text = "[";
    for (int i = 0; i < entries; ++i) {
        if (i > 0) text += ",";
        text += "{\"ID\":\"123456789:game_" + std::to_string(1000000 + i) +
                "ABCDEFGHIJKLMNOP\",\"OpponentID\":" + std::to_string(5000000000LL + i) +
                ",\"CreationTime\":1700000000,\"IsRandom\":false}";
    }
    return text + "]";
}

void BM_ReadGameList(benchmark::State& state) {
    const int entries = static_cast<int>(state.range(0));
    ServerBlob blob("123456789:gamelist", "");
    blob.SetRevision(7);
    blob.SetData(ListText(entries));
    GameListState list;
    for (auto _ : state) {
        if (!list.ReadFromBlob(&blob) || list.Size() != static_cast<size_t>(entries))
            return state.SkipWithError("the list did not read whole");
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

// Keeps each size's time per read so that the ratio can be printed after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            _seconds[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio() const {
        const auto small = _seconds.find("BM_ReadGameList/1000");
        const auto large = _seconds.find("BM_ReadGameList/10000");
        if (small == _seconds.end() || large == _seconds.end() || small->second <= 0) return;
        const double ratio = large->second / small->second;
        std::printf(
            "game list of 10,000 entries against 1,000: %.2f times as long (linear: 10, quadratic: "
            "100), %.2f times the cost per entry\n",
            ratio, ratio / 10);
    }

private:
    std::map<std::string, double> _seconds;
};

}  // namespace

BENCHMARK(BM_ReadGameList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
