// The badge collection shown over the game's bundle art: filling the list of tiles and drawing its first
// frame. 300 badges, the goal: within 100 ms; 10,000 badges, far beyond any the game ships, show what
// such a collection costs (it grows with the badges).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <memory>
#include <string>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "BadgeDictionary.h"
#include "BadgeScene.h"
#include "DisplaySettings.h"
#include "HeadlessStage.h"
#include "ViewMetrics.h"
#include "WordListBuilder.h"
#include "base/Director.h"
#include "platform/FileUtils.h"

USING_NS_CC;

namespace {

// The word list with the badges, where the badge dictionary reads it.
bool WriteBenchBadges(int count) {
    const std::string path = BadgeDictionary::GetBadgeFilePath();
    const std::string folder = path.substr(0, path.rfind('/'));
    FileUtils::getInstance()->createDirectory(folder);
    std::string error;
    if (!wordlist::BuildWordList(path, "en_us", error)) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    std::string sql = "BEGIN; DELETE FROM achievements; DELETE FROM achievement_words;";
    for (int i = 1; i <= count; ++i) {
        const std::string id = std::to_string(i);
        sql += "INSERT INTO achievements VALUES (" + id + ", 'Badge " + id + "', 1, 'badge" + id + "', 50);";
        for (int w = 0; w < 3; ++w)
            sql +=
                "INSERT INTO achievement_words VALUES ('w" + id + "_" + std::to_string(w) + "', " + id + ");";
    }
    sql += "COMMIT;";
    const bool written = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return written;
}

// The director over a headless 320 x 480 frame with the bundle's sheets and fonts; false without GL or
// without the bundle.
bool BadgeStage() {
    static const bool ready = [] {
        if (!headlessStage(320, 480)) return false;
        FileUtils* files = FileUtils::getInstance();
        files->addSearchPath(CC_BUNDLE_DIR);
        files->addSearchPath(std::string(CC_BUNDLE_DIR) + "/fonts");
        for (const char* sheet : {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist",
                                  "SpriteSheets/768x1024/Graphic.plist",
                                  "SpriteSheets/768x1024/LoadScreen.plist", "UIAtlas.plist", "BGAtlas.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        DisplaySettings::init();
        ViewMetrics::initScales();
        // The word list goes to a folder of its own, removed by the system's temporary-file cleaning.
        char folder[] = "/tmp/badge_bench_XXXXXX";
        if (mkdtemp(folder) == nullptr) return false;
        files->setWritablePath(std::string(folder) + "/");
        // The pictures are asked of a closed local port: the measure is the screen's, not a network's.
        setenv("CC_STATIC_URL", "http://127.0.0.1:1", 1);
        return true;
    }();
    return ready;
}

// The stage with that many badges in the dictionary.
bool BadgesInPlace(int count) {
    if (!BadgeStage() || !WriteBenchBadges(count)) return false;
    BadgeDictionary::GetInstance()->Reset();
    BadgeDictionary::GetInstance()->Load();
    return BadgeDictionary::GetInstance()->GetMap().size() == static_cast<size_t>(count);
}

void BM_ShowBadges(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (!BadgesInPlace(count)) return state.SkipWithError("no headless GL, no bundle or no badges");
    Director* director = Director::getInstance();
    BadgeScene* screen = BadgeScene::create();
    screen->retain();
    director->getRunningScene()->addChild(screen);
    for (auto _ : state) {
        screen->screenWillAppear();
        director->drawScene();
        state.PauseTiming();
        screen->screenDidDisappear();
        director->drawScene();
        state.ResumeTiming();
    }
    screen->removeFromParent();
    screen->release();
    std::remove(BadgeDictionary::GetBadgeFilePath().c_str());
    state.SetLabel(std::to_string(count) + " badges");
}
BENCHMARK(BM_ShowBadges)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
