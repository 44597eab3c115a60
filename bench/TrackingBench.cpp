// Queueing 1,000 counts and serialising them in batches of 100, as the tracking client does between
// two requests: each count becomes a call, the calls go to the queue file in one transaction, and each
// batch is read back, written as JSON with the arguments added at send time (its URL escaping aside),
// kept with its request id and dropped once answered. Goal: within 5 ms for the 1,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TrackingQueue.h"
#include "XCall.h"
#include "XTRackWebInterface.h"
#include "platform/FileUtils.h"

namespace {

XCall TrackingBenchCount(int i) {
    XCall call("Track.logCount", true);
    call.AddArg("clientId", "2");
    call.AddArg("counter", "flows");
    call.AddArg("kingdom", "login_success");
    call.AddArg("phylum", "email");
    call.AddArg("value", std::to_string(i));
    return call;
}

void BM_QueueAndSerialiseThousandCounts(benchmark::State& state) {
    char folder[] = "/tmp/trackingbenchXXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string base = std::string(folder) + "/";
    cocos2d::FileUtils::getInstance()->setWritablePath(base);
    // The client sends nothing: the scheme it may use is not the root's.
    setenv("CC_TRACKING_SCHEME", "none", 1);
    auto* web = new XTRackWebInterface(base + "client.db3");
    TrackingQueue queue(base + "queue.db3");
    int batches = 0;
    for (auto _ : state) {
        std::vector<std::string> pending;
        for (int i = 0; i < 1000; ++i) pending.push_back(TrackingBenchCount(i).Serialize());
        queue.Append(pending);
        for (std::vector<TrackingQueue::Call> stored = queue.Peek(XTRackWebInterface::kMaxBatchCalls);
             !stored.empty(); stored = queue.Peek(XTRackWebInterface::kMaxBatchCalls)) {
            std::vector<XCall> calls;
            for (const TrackingQueue::Call& one : stored) calls.push_back(*XCall::Parse(one.bytes));
            const std::string body = "payload=" + web->BuildPost(calls) + "&version=1.2";
            queue.SaveBatch({"0123456789abcdef0123456789abcdef", body}, stored.back().sequence);
            queue.DropBatch();
            ++batches;
        }
    }
    state.counters["batches"] = benchmark::Counter(batches, benchmark::Counter::kAvgIterations);
    web->release();
    std::filesystem::remove_all(base);
}
BENCHMARK(BM_QueueAndSerialiseThousandCounts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
