#include "support/FreshState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "2d/FontAtlasCache.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"

namespace cctest {

namespace {

std::vector<FreshStateStep>& steps() {
    static std::vector<FreshStateStep> registered;
    return registered;
}

// A director an earlier test left behind may still run: one made without a view by a test that only
// needed its scheduler, or one ended without the tick that purges it (the purge would then strike in the
// middle of the next test). Ending it here takes every engine cache along.
void endDirector() {
    cocos2d::Director* director = cocos2d::Director::getInstance();
    director->end();
    director->mainLoop();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace

bool addFreshStateStep(FreshStateStep step) {
    std::vector<FreshStateStep>& all = steps();
    if (std::find(all.begin(), all.end(), step) == all.end()) all.push_back(step);
    return true;
}

void startFresh() {
    // The steps may still reach the director (nodes let go of their actions and timers), so it ends last.
    for (FreshStateStep step : steps()) step();
    endDirector();
    if (const size_t alive = cocos2d::FontAtlasCache::size(); alive > 0) {
        ADD_FAILURE() << alive << " font atlas(es) outlived the director: a node with text is still held";
    }
}

}  // namespace cctest
