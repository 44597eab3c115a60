// Retain and release are on every hot path (children, actions, events): they must stay a single
// atomic step each, and a frame's autorelease drain must stay cheap.
#include <benchmark/benchmark.h>

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/Ref.h"
#include "base/Vector.h"

namespace {

class Thing : public cocos2d::Ref {};

void BM_RetainRelease(benchmark::State& state) {
    Thing* thing = new Thing();
    for (auto _ : state) {
        thing->retain();
        thing->release();
        benchmark::DoNotOptimize(thing);
    }
    thing->release();
}
BENCHMARK(BM_RetainRelease);

void BM_AutoreleaseAndDrain1000(benchmark::State& state) {
    cocos2d::AutoreleasePool* pool = cocos2d::PoolManager::getInstance()->getCurrentPool();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) (new Thing())->autorelease();
        pool->clear();
    }
}
BENCHMARK(BM_AutoreleaseAndDrain1000);

void BM_VectorPushAndClear100(benchmark::State& state) {
    Thing* thing = new Thing();
    cocos2d::Vector<Thing*> things(100);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) things.pushBack(thing);
        things.clear();
    }
    thing->release();
}
BENCHMARK(BM_VectorPushAndClear100);

}  // namespace

BENCHMARK_MAIN();
