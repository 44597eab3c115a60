/*
 * Reads categories, words, event words and special words from a downloaded SQLite list, and judges
 * whether such a list can be used. Each read builds a Query, which opens the file, prepares one
 * statement, steps through its rows and closes again, so reads share only the stored path.
 * Initialization stores that path first, then loads the ids and each word's offer difficulty into
 * memory. The usability check works on its own connection and applies the same row test as the
 * loading code, so both agree on which words can be offered.
 */
#include "game/model/WordListDB.h"

#include <sqlite3.h>

#include <utf8.h>

#include <algorithm>
#include <random>

#include "Helpers/SqliteUtil.h"

namespace {

// Most special words a category offers at a time.
constexpr size_t kMaxWordsInCategory = 7;

// Results are read by column position, so a changed column order here must be matched in the code
// that reads the rows.
const char kCategoryIdsSql[] = "SELECT id FROM categories";
// The ids, with what the offer needs to know of each word.
const char kWordIdsSql[] = "SELECT id, word, difficulty FROM words";
// The trailing "= " matters: everyStatementPrepares recognises by it the statements that still
// need an id.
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
// Must name each table used in kStatements, or a list could pass with that table unchecked.
const char* const kTablesRead[] = {"categories", "words", "event_words", "special_words"};
// The stored difficulties the word offer fills, one word each.
constexpr int kFirstOfferedLevel = 1;
constexpr int kLastOfferedLevel = 3;
// 3 - 1 + 1 = 3, which sizes the array indexed by offer difficulties 0 to 2 in offerCanBeFilled.
constexpr int kOfferedDifficultyCount = kLastOfferedLevel - kFirstOfferedLevel + 1;
// The most bytes a UTF-8 letter takes.
constexpr int kMaxUtf8LetterBytes = 4;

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
        // The statement goes first, because sqlite3_close refuses a connection that still has an
        // unfinalized statement. Both calls accept null, which covers a failed open or prepare.
        sqlite3_finalize(_statement);
        sqlite3_close(_db);
    }
    // A copy would finalize and close the same handles a second time.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool opened() const { return _db != nullptr; }
    // False at the last row, on an error, and when the open or prepare failed, so callers see a
    // broken file as one without rows. The column readers below may be used only after this
    // returned true.
    bool step() { return _statement != nullptr && sqlite3_step(_statement) == SQLITE_ROW; }
    sqlite3_stmt* statement() const { return _statement; }
    int32_t integer(int column) const { return sqlite3_column_int(_statement, column); }
    bool isNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }
    // A null text reads as the empty text.
    std::string text(int column) const {
        // SQLite owns this buffer and may drop it at the next step, hence the copy into a string.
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

// Preparing resolves table and column names without running anything, so a list that lacks, say,
// the payout column is turned down here.
bool everyStatementPrepares(sqlite3* db) {
    for (const char* sql : kStatements) {
        // The id 1 only completes the SQL text; no row with that id has to exist.
        const std::string text = std::string(sql).ends_with("= ") ? withId(sql, 1) : sql;
        sqlite3_stmt* statement = SqliteUtil::Prepare(db, text.c_str());
        if (statement == nullptr) return false;
        sqlite3_finalize(statement);
    }
    return true;
}

// The offer difficulty of the current row of kWordIdsSql, or kNotOffered. A text too long for the
// rack is judged by its size alone, so a huge one is never copied.
int8_t offerDifficultyOfRow(sqlite3_stmt* row) {
    const int stored = sqlite3_column_int(row, 2);
    const int bytes = sqlite3_column_bytes(row, 1);
    // The limit is 10 * 4 = 40 bytes; a word within it can still have too many letters, which
    // IsOfferable finds out.
    if (bytes > WordListDB::kMaxWordLetters * kMaxUtf8LetterBytes) return WordListDB::kNotOffered;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    const std::string word = text != nullptr ? std::string(text, static_cast<size_t>(bytes)) : "";
    if (!WordListDB::IsOfferable(word, stored)) return WordListDB::kNotOffered;
    // IsOfferable let only levels 1 to 3 through, so the result is 0 to 2 and fits the narrow
    // type.
    return static_cast<int8_t>(WordListDB::OfferDifficulty(stored));
}

// A list the offer can fill: a word it may show of every offered difficulty.
bool offerCanBeFilled(sqlite3* db) {
    sqlite3_stmt* row = SqliteUtil::Prepare(db, kWordIdsSql);
    if (row == nullptr) return false;
    bool found[kOfferedDifficultyCount] = {};
    while (sqlite3_step(row) == SQLITE_ROW) {
        const int8_t difficulty = offerDifficultyOfRow(row);
        // The kNotOffered test must come first: -1 would index before the array. Reserved ids
        // don't count, as the offer can't use them.
        if (difficulty != WordListDB::kNotOffered &&
            !WordListDB::IsReservedWordId(sqlite3_column_int(row, 0)))
            found[difficulty] = true;
    }
    sqlite3_finalize(row);
    return std::all_of(std::begin(found), std::end(found), [](bool f) { return f; });
}

}  // namespace

sqlite3* WordListDB::OpenReadOnly(const std::string& path) {
    return SqliteUtil::OpenUntrusted(path);
}

bool WordListDB::IsUsableFile(const std::string& path) {
    sqlite3* db = OpenReadOnly(path);
    if (db == nullptr) return false;
    // The checks run from left to right and stop at the first failure, so the game's statements
    // are only prepared and run on a file that passed the integrity and table checks.
    const bool usable = SqliteUtil::CheckIntegrity(db) == SqliteUtil::Integrity::Good &&
                        readsOnlyTables(db) && everyStatementPrepares(db) && offerCanBeFilled(db);
    sqlite3_close(db);
    return usable;
}

int32_t WordListDB::OfferDifficulty(int32_t stored) {
    // Level 9 gives 3 just as 4 does, while level 0 gives -1, the value of kNotOffered.
    return stored < 4 ? stored - 1 : 3;
}

bool WordListDB::IsReservedWordId(int32_t id) {
    return id == 1 || id == 2 || id == 1000;
}

bool WordListDB::IsOfferableWord(const std::string& word) {
    if (word.empty() || word.size() > static_cast<size_t>(kMaxWordLetters * kMaxUtf8LetterBytes))
        return false;
    if (!utf8::is_valid(word.begin(), word.end())) return false;
    // utf8::distance throws on malformed text, so the validity test has to precede it. It counts
    // code points: a letter followed by a separate combining accent counts as two.
    return utf8::distance(word.begin(), word.end()) <= kMaxWordLetters;
}

bool WordListDB::IsOfferable(const std::string& word, int32_t storedDifficulty) {
    return storedDifficulty >= kFirstOfferedLevel && storedDifficulty <= kLastOfferedLevel &&
           IsOfferableWord(word);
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
    // Cleared before the query, so a file that can't be read leaves no ids of an earlier list.
    out.clear();
    Query query(_path, sql);
    while (query.step()) out.push_back(query.integer(0));
}

void WordListDB::initCategoryIds() {
    readIds(kCategoryIdsSql, _categoryIds);
}

void WordListDB::initWordIds() {
    _wordIds.clear();
    _offerDifficulties.clear();
    Query query(_path, kWordIdsSql);
    while (query.step()) {
        // Both vectors grow once per row to keep their indexes paired. Reserved ids are stored
        // too, with their ordinary difficulty, so an offer must test IsReservedWordId itself.
        _wordIds.push_back(query.integer(0));
        _offerDifficulties.push_back(offerDifficultyOfRow(query.statement()));
    }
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
    // 0 stands for an empty table as well as for a failed read.
    return query.step() ? query.integer(0) : 0;
}

void WordListDB::getEventWordById(int id, WordListItem& item) const {
    Query query(_path, withId(kEventWordSql, id));
    while (query.step()) {
        item.id = query.integer(0);
        item.word = query.text(1);
        item.difficulty = query.integer(2);
        // Both fields hold the stored level: 3 stays 3 and 3, whereas getWordById turns it into
        // difficulty 2 and raw 3.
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
    // A null column leaves the text the caller's item already had.
    if (!query.isNull(1)) item.word = query.text(1);
    if (!query.isNull(2)) item.displayWord = query.text(2);
    item.weight = static_cast<float>(query.integer(3));
    item.image = query.text(7);
    item.tier = query.integer(9);
    item.difficulty = query.integer(10);
    // From mode 3 the category reward is tried first. With a category reward of 0 and a plain
    // reward of 5 the item gets 5; with both 0 it gets 1. Below mode 3 a nonzero reward already in
    // the item is kept.
    if (mode >= 3) item.reward = query.integer(5);
    if (item.reward == 0) item.reward = query.integer(4) != 0 ? query.integer(4) : 1;
    // The lists mark a row as genuine by an empty hash text; anything else is served as the cheat word.
    if (query.isNull(11) || !query.text(11).empty()) {
        // Runs after the row was read, so it overrides the id, texts and reward; weight, image,
        // tier and difficulty remain the row's.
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
        // A special word is offered as it stands: one the rack cannot take is left out.
        if (query.isNull(0) || !IsOfferableWord(query.text(0))) continue;
        WordListItem item;
        item.word = query.text(0);
        item.rawDifficulty = query.integer(1);
        item.difficulty = OfferDifficulty(item.rawDifficulty);
        found.push_back(item);
    }
    // Seeded at the first call and shared by all instances, so calls must not overlap on different
    // threads.
    static std::mt19937 shuffler{std::random_device{}()};
    std::shuffle(found.begin(), found.end(), shuffler);
    // Cutting after the shuffle makes the choice random: of 20 fitting words, any 7 may remain.
    if (found.size() > kMaxWordsInCategory) found.resize(kMaxWordsInCategory);
    // Appends, so whatever the caller already collected stays in front.
    out.insert(out.end(), found.begin(), found.end());
    return true;
}
