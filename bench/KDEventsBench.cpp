// The special event's document at a hostile size: 100 challenges of 100 drawings each, parse included
// (goal: under 20 ms).
#include <benchmark/benchmark.h>

#include <rapidjson/document.h>

#include <string>

#include "KDEventsManager.h"
#include "base/JsonReader.h"

namespace {

// Builds one event's JSON text before timing starts, then parses it and hands it to the events
// manager in each timed pass. The manager's static challenge list outlives a pass, so its size is
// checked after each one. A parse failure or a wrong count ends the run with an error instead of a
// time.
std::string EventText(int challenges, int drawings) {
    std::string text = "{\"ID\":7,\"challenges\":[";
    for (int c = 1; c <= challenges; ++c) {
        if (c > 1) text += ",";
        text += "{\"ID\":" + std::to_string(c) + ",\"ads_e\":3,\"name\":\"Part " + std::to_string(c) +
                "\",\"name_v2\":{\"fr_fr\":\"Partie\"},\"unlock\":{\"b\":1},\"drawings\":[";
        for (int d = 0; d < drawings; ++d) {
            if (d > 0) text += ",";
            // The keys stay distinct for up to 1,000 drawings a challenge: challenge 2, drawing 5
            // gives 2005.
            text += "{\"k\":\"900001:drawing_" + std::to_string(c * 1000 + d) + "\",\"w\":\"cat\",\"c\":2}";
        }
        text += "]}";
    }
    return text +
           "],\"event\":{\"name\":\"Spring\"},\"words_completion\":3,\"rewards\":{\"draw\":2,\"challenges\":"
           "3}}";
}

void BM_EventDocument(benchmark::State& state) {
    const std::string text = EventText(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        rapidjson::Document document;
        if (!cocos2d::JsonReader::parse(text, document)) return state.SkipWithError("no JSON");
        KDEventsManager::ParseKDEventsJson(document);
        // The count must be exact on every pass: leftovers from the previous one would make it
        // 200, not 100.
        if (KDEventsManager::_KDEventChallengeItems.size() != static_cast<size_t>(state.range(0)))
            return state.SkipWithError("challenges lost");
    }
    // Counts drawings, so 100 by 100 is 10,000 items a pass.
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

}  // namespace

BENCHMARK(BM_EventDocument)->Args({100, 100})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
