// The cost of one keystroke in a text field that already holds 100, 2,000 or 20,000 characters: the
// field takes the letter and its labels are laid out and drawn again, as the next frame would. A
// keystroke is a letter typed and taken away again, so the length stays where it was; the time column
// is per pair of keys, the "key" column per key. The text is one long word, or words of five letters.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "2d/Label.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "platform/linux/TextFieldView.h"

#include "HeadlessContext.h"

USING_NS_CC;

namespace {

GLContextProvider* context() {
    return headlessContext();
}

// Lays out and draws what the next frame would show.
void drawLabels(TextFieldView* field) {
    for (Node* child : field->getChildren()) {
        if (auto* label = dynamic_cast<Label*>(child)) benchmark::DoNotOptimize(label->getContentSize());
    }
}

void keystroke(benchmark::State& state, TextFieldView::Kind kind, bool words) {
    if (!context()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    TextFieldView* field = TextFieldView::create(kind, Rect(0, 0, 200, 40));
    field->retain();
    field->setContentSize(Size(200, kind == TextFieldView::Kind::MULTI_LINE ? 120 : 40));
    field->setFont(TextFieldView::systemFontOfSize(16));
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i) {
        text += words && i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 26);
    }
    field->setText(text);
    drawLabels(field);
    for (auto _ : state) {
        field->insertText("x");
        drawLabels(field);
        field->deleteBackward();
        drawLabels(field);
    }
    state.SetItemsProcessed(state.iterations() * 2);
    state.counters["key"] = benchmark::Counter(static_cast<double>(state.iterations() * 2),
                                               benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    field->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

void BM_KeystrokeOneLine(benchmark::State& state) {
    keystroke(state, TextFieldView::Kind::SINGLE_LINE, false);
}
void BM_KeystrokeSeveralLines(benchmark::State& state) {
    keystroke(state, TextFieldView::Kind::MULTI_LINE, false);
}
void BM_KeystrokeSeveralLinesOfWords(benchmark::State& state) {
    keystroke(state, TextFieldView::Kind::MULTI_LINE, true);
}

}  // namespace

BENCHMARK(BM_KeystrokeOneLine)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeSeveralLines)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeSeveralLinesOfWords)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
