#pragma once

#include <string>
#include <vector>

#include "Database.h"
#include "LocalNotificationTemplate.h"
#include "NotificationDatabaseRow.h"

struct sqlite3_stmt;
struct LocalNotificationInfo;

// Every local notification the game schedules, kept in "notifications.db3" so it can later be found,
// counted, cancelled and rewarded by name.
//
// Name patterns are a name prefix followed by "%", or a whole name. They match names literally: "_"
// and "%" inside them are plain characters, and a prefix ending in a digit does not reach into a
// longer number, so the pattern of opponent 12's notifications never takes opponent 123's.
class NotificationDatabase : public Database {
public:
    explicit NotificationDatabase(const char* name);
    ~NotificationDatabase() override;

    void OpenSync();
    bool SaveNotificationSync(LocalNotificationInfo* info);
    bool LoadAllNotificationsSync(std::vector<NotificationDatabaseRow*>* rows);
    bool LoadSomeNotificationsSync(std::vector<NotificationDatabaseRow*>* rows, std::string pattern);
    void UnloadNotificationsSync(std::vector<NotificationDatabaseRow*>* rows);
    bool DeleteNotificationSync(std::string id);
    bool DeleteNotificationLikeSync(std::string pattern);
    int GetNotifyTypeCountSync(NotifyType type);

    // The changes made from the outermost BeginBatch to its EndBatch land in the file together, in one
    // journal cycle: a planning pass writes and deletes dozens of rows, and a journal file made and
    // removed for each of them cost most of the pass. Reads in between see the changes.
    void BeginBatch();
    void EndBatch();

    // Whether a notification name matches a name pattern, as the store applies it.
    static bool NameMatches(const std::string& name, const std::string& pattern);

protected:
    void CreateTables() override;
    void CreatePreparedStatements() override;
    void DestroyPreparedStatements() override;

private:
    // Appends the rows the statement yields that match the pattern (every row for an empty one).
    void LoadRows(sqlite3_stmt* statement, std::vector<NotificationDatabaseRow*>* rows,
                  const std::string& pattern);
    sqlite3_stmt* Prepare(const char* sql);

    sqlite3_stmt* _saveStatement = nullptr;
    sqlite3_stmt* _loadAllStatement = nullptr;
    sqlite3_stmt* _loadSomeStatement = nullptr;
    sqlite3_stmt* _deleteStatement = nullptr;
    sqlite3_stmt* _deleteSomeStatement = nullptr;
    sqlite3_stmt* _countByTypeStatement = nullptr;
    int _batchDepth = 0;
};
