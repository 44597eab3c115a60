/*
 * Stands in for a device's notification service by keeping pending notifications in an SQLite
 * table, one row per name. A per-frame callback looks about once a second for rows whose time has
 * come, removes them and hands them to the receiver; those that came due while the game was closed
 * can be collected as a list instead. Statements are prepared on first use and shared through a
 * cache, so they must be reset after each run and finalized before the database closes. Planned,
 * cancelled, opened and delivered notifications also leave a line in a log file beside the store.
 */
#include "platform/linux/notifications/StoredLocalNotificationService.h"

#include <cstdio>
#include <ctime>
#include <fstream>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

NS_CC_BEGIN

namespace {

const char kStoreFile[] = "device_notifications.db3";
const char kLogFile[] = "local_notifications.log";

// One line of the log whatever the texts hold.
std::string oneLine(const std::string& text) {
    std::string line = text;
    for (char& c : line) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return line;
}

// A null column reads as an empty string. The length comes from SQLite, so a text holding a zero
// byte is not cut short.
std::string storedText(sqlite3_stmt* statement, int column) {
    const auto* text = sqlite3_column_text(statement, column);
    return text != nullptr
               ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column))
               : "";
}

void bindStoredText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string need not outlive this call.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The column numbers follow the order in kSelect; change both together.
LocalNotificationService::Notification storedNotification(sqlite3_stmt* statement) {
    LocalNotificationService::Notification notification;
    notification.name = storedText(statement, 0);
    notification.body = storedText(statement, 1);
    notification.data = storedText(statement, 2);
    notification.fireTime = sqlite3_column_int64(statement, 3);
    notification.badge = sqlite3_column_int(statement, 4);
    return notification;
}

// Runs a prepared statement that yields rows, calling back with each, and resets it for its next use;
// false when it could not be run.
template <class OnRow>
bool eachRow(sqlite3_stmt* statement, const std::function<void(sqlite3_stmt*)>& bind, OnRow onRow) {
    // Null is what statement() returns when preparing failed. While rows are being read, onRow
    // must not run the same SQL again: it would get the same cached statement and reset it under
    // this loop.
    if (statement == nullptr) return false;
    if (bind) bind(statement);
    int result = SQLITE_DONE;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) onRow(statement);
    sqlite3_reset(statement);
    // A reset alone keeps the bound values, which would carry over into the next use.
    sqlite3_clear_bindings(statement);
    return result == SQLITE_DONE;
}

bool run(sqlite3_stmt* statement, const std::function<void(sqlite3_stmt*)>& bind) {
    return eachRow(statement, bind, [](sqlite3_stmt*) {});
}

const char kSelect[] = "select name, body, data, firetime, badge from pending";

}  // namespace

std::unique_ptr<LocalNotificationService> LocalNotificationService::createPlatformService() {
    return std::make_unique<StoredLocalNotificationService>(FileUtils::getInstance()->getWritablePath(),
                                                            nullptr);
}

// A null clock means system time. The callback is registered under this object, the key by which
// the destructor removes it.
StoredLocalNotificationService::StoredLocalNotificationService(const std::string& folder, Clock clock)
    : _folder(folder), _clock(std::move(clock)) {
    if (!open()) openFresh();
    if (Director* director = Director::getInstance()) {
        director->getScheduler()->schedulePerFrame([this](float dt) { tick(dt); }, this, 0, false);
    }
}

StoredLocalNotificationService::~StoredLocalNotificationService() {
    // Comes before closing, since the scheduled callback holds a bare pointer to this object.
    if (Director* director = Director::getInstance()) director->getScheduler()->unscheduleUpdate(this);
    close();
}

// True only when the file opens, passes the check and has the table. On failure _db may still hold
// a handle, which openFresh closes.
bool StoredLocalNotificationService::open() {
    const std::string path = _folder + kStoreFile;
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        return false;
    }
    std::string check;
    const auto firstColumn = [](void* out, int, char** values, char**) {
        if (values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
        return 0;
    };
    // SQLite opens a file without reading it, so damage shows only here. The check can run without
    // error and still report problems as rows; a sound file gives the single row "ok".
    const bool checked = sqlite3_exec(_db, "pragma quick_check", firstColumn, &check, nullptr) == SQLITE_OK;
    if (!checked || check != "ok") return false;
    // A crash of the desktop could lose only a stand-in's pending reminders: no sync and no journal file
    // per change, which cost most of a return to the game over a full store.
    sqlite3_exec(_db, "pragma synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(_db, "pragma journal_mode=MEMORY", nullptr, nullptr, nullptr);
    // The primary key on name lets schedule replace an earlier entry of the same name.
    return sqlite3_exec(_db,
                        "create table if not exists pending(name text primary key not null, body text, "
                        "data text, firetime integer, badge integer)",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

void StoredLocalNotificationService::close() {
    // SQLite refuses to close a connection that still has statements, so they are finalized first.
    for (auto& [sql, prepared] : _statements) sqlite3_finalize(prepared);
    _statements.clear();
    sqlite3_close(_db);
    _db = nullptr;
}

// Each statement is prepared once: preparing one for every change cost as much as the change itself.
sqlite3_stmt* StoredLocalNotificationService::statement(const std::string& sql) {
    // The SQL text is the key and the cache owns the statement, so callers must not finalize it.
    const auto found = _statements.find(sql);
    if (found != _statements.end()) return found->second;
    sqlite3_stmt* prepared = nullptr;
    // A failure is not cached. Its null makes schedule return false and pending return an empty
    // list.
    if (_db == nullptr || sqlite3_prepare_v2(_db, sql.c_str(), -1, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    _statements.emplace(sql, prepared);
    return prepared;
}

// A store the device cannot read holds nothing it could deliver.
void StoredLocalNotificationService::openFresh() {
    log("Local notifications: \"%s\" could not be read; starting with none pending", kStoreFile);
    close();
    // The std:: is needed: a plain remove would find the member function, which deletes a row and
    // not the file.
    std::remove((_folder + kStoreFile).c_str());
    if (!open()) log("Local notifications: \"%s\" cannot be made", kStoreFile);
}

int64_t StoredLocalNotificationService::now() const {
    // Seconds since the epoch, the unit in which fire times are compared.
    return _clock ? _clock() : static_cast<int64_t>(std::time(nullptr));
}

void StoredLocalNotificationService::setClock(Clock clock) {
    _clock = std::move(clock);
}

bool StoredLocalNotificationService::schedule(const Notification& notification) {
    // At time 1000 a fire time of 1000 is refused and 1001 is stored. A refusal leaves an earlier
    // entry of the same name in place.
    if (notification.fireTime <= now()) return false;
    const bool stored = run(statement("replace into pending(name, body, data, firetime, badge) values (?,?,?,?,?)"),
        [&notification](sqlite3_stmt* statement) {
            bindStoredText(statement, 1, notification.name);
            bindStoredText(statement, 2, notification.body);
            bindStoredText(statement, 3, notification.data);
            sqlite3_bind_int64(statement, 4, notification.fireTime);
            sqlite3_bind_int(statement, 5, notification.badge);
        });
    if (stored) note("planned", notification);
    return stored;
}

// An empty name cancels everything. The log gets its line even when no row matched.
void StoredLocalNotificationService::cancel(const std::string& name) {
    if (name.empty()) {
        run(statement("delete from pending"), nullptr);
    } else {
        remove(name);
    }
    Notification cancelled;
    cancelled.name = name.empty() ? "(all)" : name;
    note("cancelled", cancelled);
}

void StoredLocalNotificationService::remove(const std::string& name) {
    run(statement("delete from pending where name=?"),
        [&name](sqlite3_stmt* statement) { bindStoredText(statement, 1, name); });
}

std::vector<LocalNotificationService::Notification> StoredLocalNotificationService::pending() {
    std::vector<Notification> all;
    // Entries that are due but not yet delivered are included.
    eachRow(statement(std::string(kSelect) + " order by firetime, name"), nullptr,
            [&all](sqlite3_stmt* statement) { all.push_back(storedNotification(statement)); });
    return all;
}

void StoredLocalNotificationService::setBadgeNumber(int number) {
    _badge = number;
}

// Works by name whatever the fire time, so an entry taken early is not delivered later. When
// nothing is found, *taken stays unchanged.
bool StoredLocalNotificationService::take(const std::string& name, Notification* taken) {
    bool found = false;
    eachRow(
        statement(std::string(kSelect) + " where name=?"),
        [&name](sqlite3_stmt* statement) { bindStoredText(statement, 1, name); },
        [&](sqlite3_stmt* statement) {
            *taken = storedNotification(statement);
            found = true;
        });
    if (!found) return false;
    remove(name);
    note("opened", *taken);
    return true;
}

std::vector<LocalNotificationService::Notification>
StoredLocalNotificationService::collectShownWhileClosed() {
    std::vector<Notification> shown;
    Notification due;
    // Draws on the same due rows as deliverDue, so this has to run before the first delivery tick,
    // or the receiver gets them instead.
    while (nextDue(&due)) {
        remove(due.name);
        note("delivered while closed", due);
        shown.push_back(due);
    }
    return shown;
}

// Finds the earliest entry due by now, ties going by name, and leaves it in the table; the callers
// remove it, which is what moves their loops on.
bool StoredLocalNotificationService::nextDue(Notification* due) {
    bool found = false;
    const int64_t time = now();
    eachRow(
        statement(std::string(kSelect) + " where firetime<=? order by firetime, name limit 1"),
        [time](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 1, time); },
        [&](sqlite3_stmt* statement) {
            *due = storedNotification(statement);
            found = true;
        });
    return found;
}

void StoredLocalNotificationService::deliverDue() {
    Notification due;
    while (nextDue(&due)) {
        // Removed before the receiver runs, so the receiver can schedule the same name again
        // without losing the new entry. Asking for one row at a time also lets a cancel made by
        // the receiver take effect at once. Without a receiver the entry is still removed and
        // logged.
        remove(due.name);
        note("delivered", due);
        if (_receiver) _receiver(due);
    }
}

void StoredLocalNotificationService::tick(float dt) {
    _sinceDelivery += dt;
    if (_sinceDelivery < 1.0f) return;
    // Drops the whole seconds and keeps the fraction: 0.9 plus a frame of 2.5 gives 3.4, which
    // means one delivery and 0.4 carried over. A long frame thus causes no burst of checks.
    _sinceDelivery -= static_cast<float>(static_cast<int>(_sinceDelivery));
    deliverDue();
}

// Writes six columns parted by tabs: time, event, name, fire time, body and data. oneLine turns
// tabs and line breaks inside the texts into spaces, which keeps the columns countable.
void StoredLocalNotificationService::note(const char* what, const Notification& notification) {
    const std::string line = std::to_string(now()) + "\t" + what + "\t" + oneLine(notification.name) + "\t" +
                             std::to_string(notification.fireTime) + "\t" + oneLine(notification.body) +
                             "\t" + oneLine(notification.data);
    log("Local notification %s", line.c_str());
    // Opened at the first note and in append mode, so lines from earlier runs stay.
    if (!_log.is_open()) _log.open(_folder + kLogFile, std::ios::app);
    // Flushed line by line so that a person reading the file sees each at once.
    _log << line << std::endl;
}

NS_CC_END
