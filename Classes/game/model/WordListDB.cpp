#include "game/model/WordListDB.h"

#include <sqlite3.h>

#include <algorithm>
#include <random>

#include "Helpers/SqliteUtil.h"

namespace {

// Most special words a category offers at a time.
constexpr size_t kMaxWordsInCategory = 7;

const char kCategoryIdsSql[] = "SELECT id FROM categories";
const char kWordIdsSql[] = "SELECT id FROM words";
const char kCategorySql[] = "SELECT category, weight, price, repeatable, id FROM categories WHERE id = ";
const char kEventWordCountSql[] = "SELECT COUNT(*) from event_words";
const char kEventWordSql[] = "SELECT id, word, difficulty FROM event_words where id = ";
const char kWordSql[] = "SELECT word, difficulty FROM words where id = ";
const char kWordDetailsSql[] =
    "SELECT word_id, word, display_word, weight, reward_soft, category_reward_soft, achievement_ids, image, "
    "country, tier, difficulty, hash FROM words WHERE word_id = ";
const char kSpecialWordsSql[] = "SELECT word, payout FROM special_words where category = ";

// Every statement the game runs on a list; those that end in "= " take an id.
const char* const kStatements[] = {kCategoryIdsSql, kWordIdsSql,  kCategorySql,    kEventWordCountSql,
                                   kEventWordSql,   kWordSql,     kWordDetailsSql, kSpecialWordsSql};
const char* const kTablesRead[] = {"categories", "words", "event_words", "special_words"};
// The stored difficulties the word offer fills, one word each.
constexpr int kOfferedStoredDifficulties[] = {1, 2, 3};

// One open file and one prepared statement; both are released when it goes.
class Query {
public:
    Query(const std::string& path, const std::string& sql) : _db(WordListDB::OpenReadOnly(path)) {
        if (_db != nullptr && sqlite3_prepare_v2(_db, sql.c_str(), -1, &_statement, nullptr) != SQLITE_OK) {
            sqlite3_finalize(_statement);
            _statement = nullptr;
        }
    }
    ~Query() {
        sqlite3_finalize(_statement);
        sqlite3_close(_db);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool opened() const { return _db != nullptr; }
    bool step() { return _statement != nullptr && sqlite3_step(_statement) == SQLITE_ROW; }
    int32_t integer(int column) const { return sqlite3_column_int(_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }
    // A null text reads as the empty text.
    std::string text(int column) const {
        const auto* value = sqlite3_column_text(_statement, column);
        return value != nullptr ? reinterpret_cast<const char*>(value) : "";
    }

private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _statement = nullptr;
};

std::string withId(const char* sql, int id) {
    return std::string(sql) + std::to_string(id);
}

bool readsOnlyTables(sqlite3* db) {
    if (SqliteUtil::HasViewsOrTriggers(db)) return false;
    for (const char* table : kTablesRead) {
        if (!SqliteUtil::IsPlainTable(db, table)) return false;
    }
    return true;
}

bool everyStatementPrepares(sqlite3* db) {
    for (const char* sql : kStatements) {
        const std::string text = std::string(sql).ends_with("= ") ? withId(sql, 1) : sql;
        sqlite3_stmt* statement = SqliteUtil::Prepare(db, text.c_str());
        if (statement == nullptr) return false;
        sqlite3_finalize(statement);
    }
    return true;
}

// A list the offer can fill: a word of every offered difficulty.
bool everyDifficultyHasAWord(sqlite3* db) {
    sqlite3_stmt* statement = SqliteUtil::Prepare(
        db, "SELECT 1 FROM words WHERE difficulty = ? AND word IS NOT NULL AND word <> '' LIMIT 1");
    if (statement == nullptr) return false;
    bool found = true;
    for (int difficulty : kOfferedStoredDifficulties) {
        sqlite3_bind_int(statement, 1, difficulty);
        found = found && sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    return found;
}

}  // namespace

sqlite3* WordListDB::OpenReadOnly(const std::string& path) {
    return SqliteUtil::OpenUntrusted(path);
}

bool WordListDB::IsUsableFile(const std::string& path) {
    sqlite3* db = OpenReadOnly(path);
    if (db == nullptr) return false;
    const bool usable = SqliteUtil::CheckIntegrity(db) == SqliteUtil::Integrity::Good && readsOnlyTables(db) &&
                        everyStatementPrepares(db) && everyDifficultyHasAWord(db);
    sqlite3_close(db);
    return usable;
}

int32_t WordListDB::OfferDifficulty(int32_t stored) {
    return stored < 4 ? stored - 1 : 3;
}

bool WordListDB::initialize(const std::string& path) {
    _path = path;
    sqlite3* db = OpenReadOnly(path);
    if (db == nullptr) return false;
    sqlite3_close(db);
    initCategoryIds();
    initWordIds();
    return true;
}

void WordListDB::readIds(const char* sql, std::vector<int32_t>& out) const {
    out.clear();
    Query query(_path, sql);
    while (query.step()) out.push_back(query.integer(0));
}

void WordListDB::initCategoryIds() {
    readIds(kCategoryIdsSql, _categoryIds);
}

void WordListDB::initWordIds() {
    readIds(kWordIdsSql, _wordIds);
}

bool WordListDB::getCategoryById(int id, WordListCategory& category) const {
    Query query(_path, withId(kCategorySql, id));
    if (!query.step()) return false;
    category.category = query.text(0);
    category.weight = static_cast<float>(query.integer(1));
    category.price = query.integer(2);
    category.repeatable = query.integer(3) != 0;
    category.id = query.integer(4);
    return true;
}

int WordListDB::getEventWordCount() const {
    Query query(_path, kEventWordCountSql);
    return query.step() ? query.integer(0) : 0;
}

void WordListDB::getEventWordById(int id, WordListItem& item) const {
    Query query(_path, withId(kEventWordSql, id));
    while (query.step()) {
        item.id = query.integer(0);
        item.word = query.text(1);
        item.difficulty = query.integer(2);
        item.rawDifficulty = item.difficulty;
    }
}

bool WordListDB::getWordById(int id, WordListItem& item) const {
    Query query(_path, withId(kWordSql, id));
    while (query.step()) {
        item.id = id;
        item.word = query.text(0);
        item.rawDifficulty = query.integer(1);
        item.difficulty = OfferDifficulty(item.rawDifficulty);
    }
    return true;
}

bool WordListDB::getWordById(int id, int mode, WordListItem& item) const {
    Query query(_path, withId(kWordDetailsSql, id));
    if (!query.step()) return false;
    item.id = query.integer(0);
    if (!query.isNull(1)) item.word = query.text(1);
    if (!query.isNull(2)) item.displayWord = query.text(2);
    item.weight = static_cast<float>(query.integer(3));
    item.image = query.text(7);
    item.tier = query.integer(9);
    item.difficulty = query.integer(10);
    if (mode >= 3) item.reward = query.integer(5);
    if (item.reward == 0) item.reward = query.integer(4) != 0 ? query.integer(4) : 1;
    // The lists mark a row as genuine by an empty hash text; anything else is served as the cheat word.
    if (query.isNull(11) || !query.text(11).empty()) {
        item.id = kCheatWordId;
        item.word = "CHEAT";
        item.displayWord = "Cheat";
        item.reward = 1;
    }
    item.isValid = true;
    return true;
}

bool WordListDB::getWordsInCategoryId(int categoryId, std::vector<WordListItem>& out) const {
    std::vector<WordListItem> found;
    Query query(_path, withId(kSpecialWordsSql, categoryId));
    while (query.step()) {
        if (query.isNull(0)) continue;
        WordListItem item;
        item.word = query.text(0);
        item.rawDifficulty = query.integer(1);
        item.difficulty = OfferDifficulty(item.rawDifficulty);
        found.push_back(item);
    }
    static std::mt19937 shuffler{std::random_device{}()};
    std::shuffle(found.begin(), found.end(), shuffler);
    if (found.size() > kMaxWordsInCategory) found.resize(kMaxWordsInCategory);
    out.insert(out.end(), found.begin(), found.end());
    return true;
}
