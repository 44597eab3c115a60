// The timed mode's friends' leaderboard built from a cached board over the bundle's art: 1,000 rows
// (goal: under 250 ms), and 10,000 rows, whose time per row must stay within 1.5 times that of 1,000 (a
// build linear in the rows). Half the players have a score. Measured: 84 ms and 1,129 ms (1.35 times per
// row).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "BlitzquizLeaderBoardMenu.h"
#include "BlitzquizManager.h"
#include "DisplaySettings.h"
#include "HeadlessStage.h"
#include "LocalizationManager.h"
#include "ViewMetrics.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "platform/FileUtils.h"

USING_NS_CC;

namespace {

constexpr int kBoardWidth = 480;
constexpr int kBoardHeight = 320;
constexpr const char* kBoardId = "wc_42";

// The director over a headless frame with the bundle's sprite sheets, fonts and texts; null without GL
// or without the bundle.
struct BoardStage {
    static BoardStage* get() {
        static std::unique_ptr<BoardStage> stage = [] {
            auto made = std::make_unique<BoardStage>();
            return made->init() ? std::move(made) : nullptr;
        }();
        return stage.get();
    }

    bool init() {
        if (!headlessStage(kBoardWidth, kBoardHeight)) return false;
        FileUtils* files = FileUtils::getInstance();
        files->addSearchPath(CC_BUNDLE_DIR);
        files->addSearchPath(std::string(CC_BUNDLE_DIR) + "/fonts");
        for (const char* sheet : {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist",
                                  "SpriteSheets/768x1024/Graphic.plist", "UIAtlas.plist", "BGAtlas.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        if (!SpriteFrameCache::getInstance()->getSpriteFrameByName("MenuItem.png")) return false;
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        DisplaySettings::init();
        ViewMetrics::initScales();
        return true;
    }
};

std::vector<LeaderBoardData> BoardRows(int count) {
    std::vector<LeaderBoardData> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        LeaderBoardData& row = rows[static_cast<size_t>(i)];
        row.memberId = 700000000 + static_cast<uint64_t>(i);
        row.hasScore = i < count / 2;
        row.score = row.hasScore ? count - i : 0;
        row.time = row.hasScore ? 30 + i % 90 : 0;
        row.position = row.hasScore ? i + 1 : 0;
        row.userName = "player_number_" + std::to_string(i);
    }
    return rows;
}

void BM_BuildLeaderboard(benchmark::State& state) {
    if (BoardStage::get() == nullptr) return state.SkipWithError("no headless GL or no bundle");
    const int count = static_cast<int>(state.range(0));
    BlitzquizManager::GetInstance()->SetLeaderBoardDataForTests(kBoardId, BoardRows(count));
    for (auto _ : state) {
        BlitzquizLeaderBoardMenu* menu = BlitzquizLeaderBoardMenu::create(kBoardId);
        if (menu == nullptr || menu->getRowCount() != count) return state.SkipWithError("rows lost");
        // The menu and its rows go with the autorelease pool, outside the measure.
        state.PauseTiming();
        PoolManager::getInstance()->getCurrentPool()->clear();
        state.ResumeTiming();
    }
    BlitzquizManager::GetInstance()->SetLeaderBoardDataForTests(kBoardId, {});
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BuildLeaderboard)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
