// Merging a reply's header fields on the network thread: cost per field as the field count grows, for
// distinct names and for one name repeated (both merge by name).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "network/HttpHeaderParser.h"

namespace {

std::vector<std::string> replyLines(int fields, bool distinct) {
    std::vector<std::string> lines{"HTTP/1.1 200 OK\r\n"};
    for (int i = 0; i < fields; ++i) {
        lines.push_back("X-Field-" + std::to_string(distinct ? i : 0) + ": value\r\n");
    }
    lines.emplace_back("\r\n");
    return lines;
}

void parse(benchmark::State& state, bool distinct) {
    const std::vector<std::string> lines = replyLines(static_cast<int>(state.range(0)), distinct);
    for (auto _ : state) {
        cocos2d::network::HttpHeaderParser parser;
        for (const auto& line : lines) parser.feedLine(line.data(), line.size());
        benchmark::DoNotOptimize(parser.fields().data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DistinctFields(benchmark::State& state) {
    parse(state, true);
}
void BM_RepeatedField(benchmark::State& state) {
    parse(state, false);
}

BENCHMARK(BM_DistinctFields)->Arg(100)->Arg(25000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedField)->Arg(100)->Arg(25000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
