// Rendering system-font text into a bitmap, as a label does at every change of its text: one word of
// 10,000 letters wrapped in a narrow box (cut between letters, line after line), and the same word on
// one line. The cost should grow with the number of letters, not with its square: the 1,000-letter
// word is the reference.
#include <benchmark/benchmark.h>

#include <string>

#include "base/FontDefinition.h"
#include "platform/Device.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

cocos2d::FontDefinition definition(float boxWidth) {
    cocos2d::FontDefinition def;
    def.fontName = kFont;
    def.fontSize = 20;
    def.dimensions = cocos2d::Size(boxWidth, 0);
    return def;
}

void render(benchmark::State& state, float boxWidth) {
    const std::string word(static_cast<size_t>(state.range(0)), 'w');
    const cocos2d::FontDefinition def = definition(boxWidth);
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        bool premultiplied = false;
        cocos2d::Data data = cocos2d::Device::getTextureDataForText(
            word.c_str(), def, static_cast<cocos2d::Device::TextAlign>(0x11), width, height, premultiplied);
        if (data.isNull()) state.SkipWithError("no bitmap");
        benchmark::DoNotOptimize(data.getBytes());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_WrappedWord(benchmark::State& state) {
    render(state, 300);
}

void BM_OneLineWord(benchmark::State& state) {
    render(state, 0);
}

}  // namespace

BENCHMARK(BM_WrappedWord)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLineWord)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
