// The word offer of a drawing turn on the game's own list (about 250 words) and on a list of 200,000
// rows of which only three can be offered (the rest empty words). The offer reads every candidate
// from the file when it reaches it; reading the file once per id held the main thread for over a
// minute on the large list. Goal: the large list's offer in milliseconds, whatever the list's size.
// Opening the list (reading its ids once) is measured beside it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "WordListBuilder.h"
#include "game/model/WordListModel.h"
#include "platform/FileUtils.h"

namespace {

constexpr int kLargeRows = 200000;

// A writable folder with the game's list in its downloads folder, made large on request.
class ListFolder {
public:
    explicit ListFolder(int rows) {
        char pattern[] = "/tmp/wordofferbench.XXXXXX";
        _path = mkdtemp(pattern);
        std::system(("mkdir -p '" + _path + "/downloads'").c_str());
        cocos2d::FileUtils::getInstance()->setWritablePath(_path + "/");
        const std::string list = _path + "/downloads/special_wordlist_en_us.db";
        std::string error;
        if (!wordlist::BuildWordList(list, "en_us", error)) std::fprintf(stderr, "%s\n", error.c_str());
        if (rows > 0) fill(list, rows);
    }
    ~ListFolder() { std::system(("rm -rf '" + _path + "'").c_str()); }

private:
    // Three offerable words, one per difficulty, and empty words up to the row count.
    static void fill(const std::string& list, int rows) {
        sqlite3* db = nullptr;
        sqlite3_open(list.c_str(), &db);
        const std::string sql =
            "DELETE FROM words; INSERT INTO words (id, word_id, word, difficulty, hash) VALUES (5, 5, 'cat', "
            "1, ''),"
            " (6, 6, 'rocket', 2, ''), (7, 7, 'volcano', 3, ''); WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL "
            "SELECT "
            "i + 1 FROM n WHERE i < " +
            std::to_string(rows - 4) +
            ") INSERT INTO words (id, word_id, word, difficulty, hash) SELECT 10000 + i, 10000 + i, '', i % "
            "3 + 1, "
            "'' FROM n";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    std::string _path;
};

void BM_WordOffer(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ListFolder folder(rows);
    WordListModel model;
    if (!model.init("en_us")) return state.SkipWithError("the list did not open");
    uint64_t seed = 1;
    for (auto _ : state) {
        if (model.getWordsForUser(seed++, 2, false).size() != 3) return state.SkipWithError("no full offer");
    }
    state.SetLabel(rows > 0 ? "200,000 rows, 3 offerable" : "the game's own list");
}
BENCHMARK(BM_WordOffer)->Arg(0)->Arg(kLargeRows)->Unit(benchmark::kMillisecond);

void BM_OpenList(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ListFolder folder(rows);
    WordListModel model;
    for (auto _ : state) {
        if (!model.init("en_us")) return state.SkipWithError("the list did not open");
    }
    state.SetLabel(rows > 0 ? "200,000 rows" : "the game's own list");
}
BENCHMARK(BM_OpenList)->Arg(0)->Arg(kLargeRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
