// Filling a list: the cost of pushing N rows into a list view and laying them out once must grow
// linearly with N (10,000 rows at most 12 times the cost of 1,000). Each row is a small widget with a
// child, as the game's rows are, under the list's colour- and opacity-cascading inner container.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "ui/ListView.h"

#include "HeadlessContext.h"

USING_NS_CC;

namespace {

GLContextProvider* context() {
    // Freed rows stay with the allocator between runs: otherwise every run of 10,000 rows pays for the
    // kernel handing the pages back and faulting them in again, which is not the list's cost.
    static const bool tuned = [] {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_TOP_PAD, 256 << 20);
        return true;
    }();
    (void)tuned;
    return headlessContext();
}

ui::Widget* row() {
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(320, 44));
    widget->addChild(ui::Widget::create());
    return widget;
}

void fill(benchmark::State& state, bool layOut) {
    if (!context()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ui::ListView* list = ui::ListView::create();
        list->setContentSize(Size(320, 480));
        // Each row is made just before it is pushed, as a screen filling its list does.
        for (int i = 0; i < count; ++i) list->pushBackCustomItem(row());
        if (layOut) list->forceDoLayout();
        benchmark::DoNotOptimize(list->getInnerContainerSize());
        state.PauseTiming();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PushListItems(benchmark::State& state) {
    fill(state, false);
}
void BM_PushAndLayOutListItems(benchmark::State& state) {
    fill(state, true);
}

}  // namespace

BENCHMARK(BM_PushListItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushAndLayOutListItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
