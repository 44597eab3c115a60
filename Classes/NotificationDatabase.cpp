/*
 * Keeps scheduled notifications in one SQLite table and reads them back as heap rows, which the
 * caller must release through UnloadNotificationsSync. The statements are prepared once and shared
 * by the Sync methods, which step and then reset theirs so that it is ready for its next use. Name
 * patterns are applied twice: SQLite narrows the rows with an escaped LIKE, then NameMatches
 * decides. Statement results go to RecordResult, and the bool results are true even when nothing
 * was written. Batches nest through a depth counter, and only the outermost pair opens and ends a
 * transaction.
 */
#include "NotificationDatabase.h"

#include <sqlite3.h>

#include <cctype>

#include "GameSettings.h"
#include "Helpers/SqliteUtil.h"
#include "LocalNotificationInfo.h"
#include "Util.h"
#include "YondelServer.h"

namespace {

// The order is a contract: SaveNotificationSync binds parameters 1 to 10 and rowOf reads columns 0
// to 9 by position, so a column added or moved here must change in both, along with the ten
// placeholders.
const char kColumns[] =
    "notificationid, playerid, timeregistered, timetofire, rewardid, rewardexpiretime, notificationtype, "
    "rewardurl, "
    "rewardmessage, messageid";
constexpr size_t kRewardMessageLimit = 511;

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A LIKE pattern that matches the same names literally, for SQLite to narrow the rows with; the exact
// rule is applied to what it returns.
std::string literalLikePattern(const std::string& pattern) {
    // Only a last "%" is a wildcard; any other one is escaped, like "_" and the backslash.
    // "duel_12%" becomes "duel\_12%", while "50%_off" becomes "50\%\_off".
    const bool isPrefix = !pattern.empty() && pattern.back() == '%';
    const std::string literal = isPrefix ? pattern.substr(0, pattern.size() - 1) : pattern;
    std::string like;
    for (char c : literal) {
        if (c == '%' || c == '_' || c == '\\') like.push_back('\\');
        like.push_back(c);
    }
    if (isPrefix) like.push_back('%');
    return like;
}

std::string textColumn(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text != nullptr
               ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column))
               : "";
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once; callers pass temporaries that are gone
    // before the statement is stepped.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

NotificationDatabaseRow* rowOf(sqlite3_stmt* statement) {
    auto* row = new NotificationDatabaseRow();
    row->notificationId = textColumn(statement, 0);
    // Ids above the signed 64-bit maximum are stored as negative integers, and this cast turns
    // them back.
    row->playerId = static_cast<unsigned long long>(sqlite3_column_int64(statement, 1));
    row->timeRegistered = sqlite3_column_int64(statement, 2);
    row->timeToFire = sqlite3_column_int64(statement, 3);
    row->rewardId = sqlite3_column_int64(statement, 4);
    row->rewardExpireTime = sqlite3_column_int64(statement, 5);
    row->notificationType = sqlite3_column_int(statement, 6);
    row->rewardUrl = textColumn(statement, 7);
    row->setRewardMessage(textColumn(statement, 8));
    row->messageId = sqlite3_column_int(statement, 9);
    return row;
}

}  // namespace

NotificationDatabase::NotificationDatabase(const char* name) : Database(name) {}

NotificationDatabase::~NotificationDatabase() {
    // Called here because a virtual call from the base destructor would no longer reach this
    // class's overrides.
    DrainAndClose();
}

void NotificationDatabase::OpenSync() {
    ExecuteOpenDatabaseOp();
}

void NotificationDatabase::CreateTables() {
    sqlite3_exec(GetHandle(),
                 "create table if not exists notifications(notificationid varchar not null primary key, "
                 "playerid integer, "
                 "timeregistered integer, timetofire integer, rewardid integer, rewardexpiretime integer, "
                 "notificationtype integer, rewardurl varchar, rewardmessage varchar, messageid integer);",
                 nullptr, nullptr, nullptr);
    // Without syncing, a write returns once the system has the data, so a power loss can damage
    // the file though a crash of the game alone does not.
    sqlite3_exec(GetHandle(), "pragma synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(GetHandle(), "pragma journal_mode=DELETE;", nullptr, nullptr, nullptr);
}

sqlite3_stmt* NotificationDatabase::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    // On failure the statement stays null, which the methods using it test before binding.
    RecordResult(sqlite3_prepare_v2(GetHandle(), sql, -1, &statement, nullptr));
    return statement;
}

void NotificationDatabase::CreatePreparedStatements() {
    const std::string columns = kColumns;
    _saveStatement =
        Prepare(("replace into notifications(" + columns + ") values (?,?,?,?,?,?,?,?,?,?)").c_str());
    _loadAllStatement = Prepare(("select " + columns + " from notifications").c_str());
    _loadSomeStatement = Prepare(
        ("select " + columns + " from notifications where notificationid like ? escape '\\'").c_str());
    _deleteStatement = Prepare("delete from notifications where notificationid=?");
    _deleteSomeStatement = Prepare("delete from notifications where notificationid like ? escape '\\'");
    _countByTypeStatement = Prepare("select count(*) from notifications where notificationtype=?");
}

void NotificationDatabase::DestroyPreparedStatements() {
    // SQLite will not fully close a connection with statements left open, so each one prepared
    // above has to be listed here.
    SqliteUtil::Finalize({&_saveStatement, &_loadAllStatement, &_loadSomeStatement, &_deleteStatement,
                          &_deleteSomeStatement, &_countByTypeStatement});
}

bool NotificationDatabase::SaveNotificationSync(LocalNotificationInfo* info) {
    if (_saveStatement == nullptr || info == nullptr || info->notificationTemplate == nullptr) return true;
    const LocalNotificationTemplate& t = *info->notificationTemplate;
    sqlite3_stmt* s = _saveStatement;
    bindText(s, 1, info->id);
    sqlite3_bind_int64(s, 2, static_cast<sqlite3_int64>(GameSettings::GetMobileUserID()));
    sqlite3_bind_int64(s, 3, YondelServer::GetNow());
    sqlite3_bind_int64(s, 4, info->fireTime);
    sqlite3_bind_int64(s, 5, t.hasReward ? static_cast<sqlite3_int64>(t.rewardId) : -1);
    sqlite3_bind_int64(s, 6, t.hasReward ? static_cast<sqlite3_int64>(t.rewardExpireTime) : -1);
    sqlite3_bind_int(s, 7, t.notificationType);
    bindText(s, 8, t.hasReward ? t.rewardUrl : "");
    bindText(s, 9, t.hasReward ? Util::CutAtCharacter(info->rewardMessage, kRewardMessageLimit) : "");
    sqlite3_bind_int(s, 10, info->messageIndex);
    RecordResult(sqlite3_step(s));
    // Binding to a statement that has been stepped but not reset fails, so the next save depends
    // on this.
    sqlite3_reset(s);
    return true;
}

void NotificationDatabase::LoadRows(sqlite3_stmt* statement, std::vector<NotificationDatabaseRow*>* rows,
                                    const std::string& pattern) {
    int result = SQLITE_DONE;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        NotificationDatabaseRow* row = rowOf(statement);
        // LIKE ignores ASCII case by default and knows nothing of where a number ends, so for
        // "duel12%" it also yields "DUEL12" and "duel123"; both are dropped here.
        if (pattern.empty() || NameMatches(row->notificationId, pattern)) {
            rows->push_back(row);
        } else {
            delete row;
        }
    }
    RecordResult(result);
    sqlite3_reset(statement);
}

bool NotificationDatabase::LoadAllNotificationsSync(std::vector<NotificationDatabaseRow*>* rows) {
    if (!rows->empty()) UnloadNotificationsSync(rows);
    if (_loadAllStatement != nullptr) LoadRows(_loadAllStatement, rows, "");
    return true;
}

bool NotificationDatabase::LoadSomeNotificationsSync(std::vector<NotificationDatabaseRow*>* rows,
                                                     std::string pattern) {
    if (!rows->empty()) UnloadNotificationsSync(rows);
    // LoadRows takes an empty pattern as no filter, so it is stopped here and finds nothing.
    if (_loadSomeStatement == nullptr || pattern.empty()) return true;
    bindText(_loadSomeStatement, 1, literalLikePattern(pattern));
    LoadRows(_loadSomeStatement, rows, pattern);
    return true;
}

void NotificationDatabase::UnloadNotificationsSync(std::vector<NotificationDatabaseRow*>* rows) {
    for (NotificationDatabaseRow* row : *rows) delete row;
    rows->clear();
}

bool NotificationDatabase::DeleteNotificationSync(std::string id) {
    if (_deleteStatement == nullptr) return true;
    bindText(_deleteStatement, 1, id);
    RecordResult(sqlite3_step(_deleteStatement));
    sqlite3_reset(_deleteStatement);
    return true;
}

bool NotificationDatabase::DeleteNotificationLikeSync(std::string pattern) {
    // LIKE alone would also take names that only share the first characters of a number; the rows
    // are picked by the exact rule and deleted one by one.
    std::vector<NotificationDatabaseRow*> rows;
    LoadSomeNotificationsSync(&rows, pattern);
    // The rows are collected first, so the select has been reset before the first delete changes
    // the table it reads.
    for (const NotificationDatabaseRow* row : rows) DeleteNotificationSync(row->notificationId);
    UnloadNotificationsSync(&rows);
    return true;
}

int NotificationDatabase::GetNotifyTypeCountSync(NotifyType type) {
    if (_countByTypeStatement == nullptr) return 0;
    sqlite3_bind_int(_countByTypeStatement, 1, type);
    const int result = sqlite3_step(_countByTypeStatement);
    const int count = result == SQLITE_ROW ? sqlite3_column_int(_countByTypeStatement, 0) : 0;
    RecordResult(result);
    sqlite3_reset(_countByTypeStatement);
    return count;
}

void NotificationDatabase::BeginBatch() {
    // The depth grows even without an open database, so the matching EndBatch still balances.
    // Going from 0 to 1 begins a transaction; from 1 to 2 only counts.
    if (_batchDepth++ > 0 || GetHandle() == nullptr) return;
    RecordResult(sqlite3_exec(GetHandle(), "begin", nullptr, nullptr, nullptr));
}

void NotificationDatabase::EndBatch() {
    // An EndBatch without a BeginBatch is ignored, which keeps the depth from going negative. At
    // depth 2 the first call only lowers it to 1, and the second goes on to commit.
    if (_batchDepth == 0 || --_batchDepth > 0 || GetHandle() == nullptr) return;
    // A failed write (a full disk) may already have ended the transaction.
    if (sqlite3_get_autocommit(GetHandle()) != 0) return;
    const int result = sqlite3_exec(GetHandle(), "commit", nullptr, nullptr, nullptr);
    RecordResult(result);
    // A commit that cannot land leaves nothing half-written and the store usable.
    if (result != SQLITE_OK) sqlite3_exec(GetHandle(), "rollback", nullptr, nullptr, nullptr);
}

bool NotificationDatabase::NameMatches(const std::string& name, const std::string& pattern) {
    if (pattern.empty() || pattern.back() != '%') return name == pattern;
    const std::string prefix = pattern.substr(0, pattern.size() - 1);
    if (name.compare(0, prefix.size(), prefix) != 0) return false;
    // For "duel12%" the prefix has 6 characters: "duel123" has the digit "3" at index 6 and is
    // refused, "duel12_a" has "_" there and matches, and "duel12" matches as nothing follows. A
    // lone "%" leaves an empty prefix that every name matches.
    const bool endsInNumber = !prefix.empty() && isDigit(prefix.back());
    return !(endsInNumber && name.size() > prefix.size() && isDigit(name[prefix.size()]));
}
