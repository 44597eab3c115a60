// Counting 1,000 events through the analytics tracker and serialising them in batches of 100, as the
// game does between two requests: each count becomes a call (kept in the tracker's records too), the
// frame's calls go to the queue file in one transaction, and each batch is built with the arguments
// added at send time, URL-escaped, kept with its request id in the queue file and dropped once
// answered. The tracker's records are full, as in a long game. Goal: within 5 ms for the 1,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "XTRackWebInterface.h"
#include "XTracker.h"
#include "platform/FileUtils.h"

namespace {

void TrackingBenchCounts(XTracker* tracker) {
    for (int i = 0; i < 1000; ++i)
        tracker->LogCount("flows", "login_success", "email", nullptr, nullptr, nullptr, i + 1);
}

int TrackingBenchDrain(XTRackWebInterface* web) {
    int batches = 0;
    while (web->NextBatch()) {
        web->BatchDelivered();
        ++batches;
    }
    return batches;
}

void BM_CountAndBatchThousandCounts(benchmark::State& state) {
    char folder[] = "/tmp/trackingbenchXXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string base = std::string(folder) + "/";
    cocos2d::FileUtils::getInstance()->setWritablePath(base);
    // The client sends nothing: the scheme it may use is not the root's.
    setenv("CC_TRACKING_SCHEME", "none", 1);
    XTracker* tracker = XTracker::GetTracker();
    tracker->StartSending(base + "tracking.db3");
    tracker->setXid("20000000001");
    XTRackWebInterface* web = tracker->GetWebInterface();
    TrackingBenchCounts(tracker);
    TrackingBenchDrain(web);
    int batches = 0;
    for (auto _ : state) {
        TrackingBenchCounts(tracker);
        batches += TrackingBenchDrain(web);
    }
    state.counters["batches"] = benchmark::Counter(batches, benchmark::Counter::kAvgIterations);
    std::filesystem::remove_all(base);
}
BENCHMARK(BM_CountAndBatchThousandCounts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
