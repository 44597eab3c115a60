// Filling a list: the cost of pushing N rows into a list view and laying them out once must grow
// linearly with N (10,000 rows at most 12 times the cost of 1,000). Each row is a small widget with a
// child, as the game's rows are, under the list's colour- and opacity-cascading inner container.
#include <benchmark/benchmark.h>

#include <memory>

#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "platform/linux/GLContextProvider.h"
#include "ui/ListView.h"

USING_NS_CC;

namespace {

GLContextProvider* context() {
    static std::unique_ptr<GLContextProvider> gl = [] {
        auto provider = GLContextProvider::create(GLContextAttributes{}, "headless");
        if (provider) {
            provider->makeCurrent();
            Director::getInstance();
            Configuration::getInstance()->gatherGPUInfo();
        }
        return provider;
    }();
    return gl.get();
}

ui::Widget* row() {
    ui::Widget* widget = ui::Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(320, 44));
    widget->addChild(ui::Widget::create());
    return widget;
}

void BM_PushListItems(benchmark::State& state) {
    if (!context()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ui::ListView* list = ui::ListView::create();
        list->setContentSize(Size(320, 480));
        for (int i = 0; i < count; ++i) list->pushBackCustomItem(row());
        list->forceDoLayout();
        benchmark::DoNotOptimize(list->getInnerContainerSize());
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_PushListItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
