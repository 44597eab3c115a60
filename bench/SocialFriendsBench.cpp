// The social client reading one friends page of 10,000 friends, as a hostile or runaway graph could
// send, and a page nested 10,000 deep: each reply is parsed and listed on the main thread. Goal: each
// under 50 ms, and the time linear in the friends (10,000 costs about ten times 1,000).
#include <benchmark/benchmark.h>

#include <string>

#include "FacebookImpl.h"

namespace {

std::string FriendsReply(int count) {
    std::string data;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        data += (i == 0 ? "" : ",") + std::string(R"({"id":")") + std::to_string(100000000000000LL + i) +
                R"(","first_name":"First)" + n + R"(","last_name":"Last)" + n + R"(","name":"First)" + n +
                " Last" + n + R"(","installed":true,"picture":{"data":{"url":"http://127.0.0.1/graph/)" + n +
                R"(/picture","width":100,"height":100}}})";
    }
    return R"({"data":[)" + data + R"(],"paging":{"cursors":{"before":"a","after":"b"}}})";
}

void BM_FriendsPage(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string reply = FriendsReply(count);
    FacebookImpl* client = FacebookImpl::GetInstance();
    for (auto _ : state) {
        client->onAPI("my_friends", reply);
        if (client->GetFriendList().size() != static_cast<size_t>(count))
            return state.SkipWithError("the page was not read whole");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FriendsPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DeepFriendsPage(benchmark::State& state) {
    const std::string reply =
        std::string(R"({"data":)") + std::string(10000, '[') + std::string(10000, ']') + "}";
    FacebookImpl* client = FacebookImpl::GetInstance();
    for (auto _ : state) {
        client->onAPI("my_friends", reply);
        if (!client->GetFriendList().empty()) return state.SkipWithError("a nested page listed friends");
    }
}
BENCHMARK(BM_DeepFriendsPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
