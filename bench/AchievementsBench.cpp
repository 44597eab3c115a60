// The game service's side of an achievements update: one report of every badge's share handed over at
// once, merged with what the service holds and written back, for 1,000 and 10,000 badges (the service
// keeps the first 1,000). Linear at most: ten times the badges should cost no more than about ten times
// the time (the badges past the service's room are only looked up).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "GameCenter.h"
#include "platform/FileUtils.h"

namespace {

// The service's file goes to a scratch folder of its own under /tmp.
bool AchievementsFolder() {
    static const bool ready = [] {
        char folder[] = "/tmp/achievements_bench_XXXXXX";
        if (mkdtemp(folder) == nullptr) return false;
        cocos2d::FileUtils::getInstance()->setWritablePath(std::string(folder) + "/");
        return true;
    }();
    return ready;
}

void BM_ReportAchievements(benchmark::State& state) {
    if (!AchievementsFolder()) return state.SkipWithError("no scratch folder");
    const int badges = static_cast<int>(state.range(0));
    std::vector<std::pair<std::string, float>> reports;
    reports.reserve(static_cast<size_t>(badges));
    for (int id = 1; id <= badges; ++id)
        reports.emplace_back("example.drawguess.paid." + std::to_string(1000 + id), 33.0f);
    const std::string file = cocos2d::FileUtils::getInstance()->getWritablePath() + GameCenter::kFileName;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(file.c_str());
        state.ResumeTiming();
        GameCenter::reportAchievements(reports);
    }
    std::remove(file.c_str());
    state.SetComplexityN(badges);
}
BENCHMARK(BM_ReportAchievements)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
