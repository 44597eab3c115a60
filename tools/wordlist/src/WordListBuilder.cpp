/*
 * Builds a word list database from the compiled-in tables and packs files as gzip. BuildWordList
 * creates the file, then runs schema and rows in one transaction, with writeTables and writeWords
 * feeding every row through Insert. A failure at any step comes back as false up the chain, and
 * BuildWordList then deletes the file. GzipFile works from a path alone, so it must run after
 * BuildWordList has closed the database.
 */
#include "WordListBuilder.h"

#include <sqlite3.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "WordListData.h"

namespace wordlist {
namespace {

const char kSchema[] =
    "CREATE TABLE categories (id INTEGER PRIMARY KEY, category TEXT, weight INTEGER, price INTEGER,"
    " repeatable INTEGER);"
    "CREATE TABLE words (id INTEGER PRIMARY KEY, word_id INTEGER, word TEXT, display_word TEXT,"
    " weight INTEGER, reward_soft INTEGER, category_reward_soft INTEGER, achievement_ids TEXT,"
    " image TEXT, country TEXT, tier INTEGER, difficulty INTEGER, hash TEXT);"
    "CREATE TABLE event_words (id INTEGER PRIMARY KEY, word TEXT, difficulty INTEGER);"
    "CREATE TABLE special_words (word TEXT, payout INTEGER, category INTEGER);";
// Created for "en_us" only, under the same flag that makes writeTables fill these tables.
const char kBadgeSchema[] =
    "CREATE TABLE achievements (id INTEGER PRIMARY KEY, name TEXT, free INTEGER, image TEXT, reward INTEGER);"
    "CREATE TABLE achievement_words (word TEXT, achievement_id INTEGER);";

// Binds the values in order, steps once and resets.
class Insert {
public:
    // Preparing checks table names, so the schema must exist first. On failure the statement stays
    // null and run() returns false.
    Insert(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr); }
    ~Insert() { sqlite3_finalize(_statement); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the text, so the binding never depends on how long the
    // caller's string lives; writeWords passes temporaries. The index is raised before use because
    // SQLite counts parameters from 1.
    Insert& text(const std::string& value) {
        sqlite3_bind_text(_statement, ++_index, value.c_str(), -1, SQLITE_TRANSIENT);
        return *this;
    }
    Insert& integer(int value) {
        sqlite3_bind_int(_statement, ++_index, value);
        return *this;
    }
    // The reset readies the statement for the next row, even after a failed step. Old bindings
    // survive a reset, so each row must bind all its values again, in column order.
    bool run() {
        const bool done = _statement != nullptr && sqlite3_step(_statement) == SQLITE_DONE;
        sqlite3_reset(_statement);
        _index = 0;
        return done;
    }

private:
    sqlite3_stmt* _statement = nullptr;
    int _index = 0;
};

// The cast keeps toupper defined for bytes above 127. "apple" becomes "Apple".
std::string capitalised(std::string word) {
    if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

// Rewards and tier derive from difficulty: difficulty 2 gives reward_soft 2, category_reward_soft
// 3 and tier 2. The id fills both id and word_id, and every weight is 1.
bool writeWords(sqlite3* db) {
    Insert insert(db,
                  "INSERT INTO words (id, word_id, word, display_word, weight, reward_soft, category_reward_soft,"
                  " achievement_ids, image, country, tier, difficulty, hash)"
                  " VALUES (?, ?, ?, ?, ?, ?, ?, '', ?, '', ?, ?, '')");
    for (const Word& w : Words()) {
        const int reward = w.difficulty;
        if (!insert.integer(w.id).integer(w.id).text(w.word).text(capitalised(w.word)).integer(1)
                 .integer(reward).integer(reward + 1).text(std::string("word_") + w.word).integer(w.difficulty)
                 .integer(w.difficulty).run()) {
            return false;
        }
    }
    return true;
}

// The Insert objects finalize their statements on return, so none is still open when BuildWordList
// commits and closes.
bool writeTables(sqlite3* db, bool withBadges) {
    Insert category(db, "INSERT INTO categories VALUES (?, ?, ?, ?, ?)");
    for (const Category& c : Categories()) {
        if (!category.integer(c.id).text(c.name).integer(c.weight).integer(c.price).integer(c.repeatable).run()) {
            return false;
        }
    }
    Insert special(db, "INSERT INTO special_words VALUES (?, ?, ?)");
    for (const SpecialWord& s : SpecialWords()) {
        if (!special.text(s.word).integer(s.payout).integer(s.category).run()) return false;
    }
    Insert event(db, "INSERT INTO event_words VALUES (?, ?, ?)");
    for (const Word& e : EventWords()) {
        if (!event.integer(e.id).text(e.word).integer(e.difficulty).run()) return false;
    }
    if (!writeWords(db)) return false;
    if (!withBadges) return true;
    Insert badge(db, "INSERT INTO achievements VALUES (?, ?, ?, ?, ?)");
    Insert badgeWord(db, "INSERT INTO achievement_words VALUES (?, ?)");
    for (const Badge& b : Badges()) {
        if (!badge.integer(b.id).text(b.name).integer(b.inFreeEdition).text(b.image).integer(b.reward).run()) {
            return false;
        }
        // One row per word and badge pair, so a word may belong to several badges.
        for (const char* word : b.words) {
            if (!badgeWord.text(word).integer(b.id).run()) return false;
        }
    }
    return true;
}

}  // namespace

bool BuildWordList(const std::string& path, const std::string& locale, std::string& error) {
    // An old file would make CREATE TABLE fail on its existing tables.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails; it carries the message
        // and still has to be closed.
        error = db != nullptr ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return false;
    }
    const bool withBadges = locale == "en_us";
    // The chain stops at the first failure, so COMMIT runs only after every row is in.
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK &&
              (!withBadges || sqlite3_exec(db, kBadgeSchema, nullptr, nullptr, nullptr) == SQLITE_OK) &&
              writeTables(db, withBadges) && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The message belongs to the connection, so it is copied before the close.
    if (!ok) error = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (!ok) std::remove(path.c_str());
    return ok;
}

std::string Gzip(const std::string& bytes) {
    z_stream stream{};
    // 16 + window bits: a gzip header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return "";
    // deflateBound gives the worst-case size, which lets a single Z_FINISH call complete the
    // stream. The buffer is then cut to the bytes produced.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Even empty input yields a gzip header and trailer, so an empty result always means failure.
    return result == Z_STREAM_END ? out : "";
}

std::string GzipFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return Gzip(bytes.str());
}

}  // namespace wordlist
