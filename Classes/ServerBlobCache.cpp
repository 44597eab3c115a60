#include "ServerBlobCache.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "Helpers/SqliteUtil.h"
#include "ServerBlob.h"
#include "YondelServer.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {

const char kCacheFileName[] = "blobcache.db3";

sqlite3* _Database = nullptr;
sqlite3_stmt* _UpdateRowStatement = nullptr;
sqlite3_stmt* _GetValueStatement = nullptr;
sqlite3_stmt* _UpdateTimestampStatement = nullptr;
sqlite3_stmt* _DeleteRowStatement = nullptr;
sqlite3_stmt* _DeleteRowLikeStatement = nullptr;

// The writable folder, not the working directory: the process may start anywhere.
std::string cachePath() {
    return cocos2d::FileUtils::getInstance()->getWritablePath() + kCacheFileName;
}

void CloseDatabase() {
    if (_Database == nullptr) return;
    SqliteUtil::Finalize({&_UpdateRowStatement, &_GetValueStatement, &_UpdateTimestampStatement,
                          &_DeleteRowStatement, &_DeleteRowLikeStatement});
    sqlite3_close(_Database);
    _Database = nullptr;
}

void DestroyDatabase() {
    CloseDatabase();
    cocos2d::FileUtils::getInstance()->removeFile(cachePath());
}

void OpenDatabase(bool allowRetry) {
    if (_Database != nullptr) return;
    _Database = SqliteUtil::Open(cachePath());
    if (_Database == nullptr) return;
    const SqliteUtil::Integrity integrity = SqliteUtil::CheckIntegrity(_Database);
    if (integrity == SqliteUtil::Integrity::Unchecked) {
        // Another process holds the file: it is left as it is, and the cache stays shut until the
        // next open finds it free.
        cocos2d::log("The blob cache is busy; it is not used until the next login");
        CloseDatabase();
        return;
    }
    if (integrity == SqliteUtil::Integrity::Damaged) {
        cocos2d::log("The blob cache is damaged; it starts again empty");
        if (allowRetry) {
            DestroyDatabase();
            OpenDatabase(false);
        } else {
            CloseDatabase();
        }
        return;
    }
    sqlite3_exec(_Database,
                 "create table if not exists objects(key text primary key, timestamp integer, revision "
                 "integer, value blob);",
                 nullptr, nullptr, nullptr);
    // The file holds what a run keeps for the next one (changes not stored yet, commands not sent), and
    // a run can be killed in the middle of any write. Without a journal a write cut between two of its
    // pages damaged the file, and the next open replaced it with an empty one; with one, the next open
    // rolls the cut write back. No sync to the disk: a killed process's writes are in the system's hands.
    sqlite3_exec(_Database, "pragma synchronous=OFF;", nullptr, nullptr, nullptr);
    sqlite3_exec(_Database, "pragma journal_mode=TRUNCATE;", nullptr, nullptr, nullptr);
    _UpdateRowStatement = SqliteUtil::Prepare(
        _Database, "replace into objects (key,revision,timestamp,value) values (?,?,?,?)");
    _GetValueStatement = SqliteUtil::Prepare(
        _Database, "select rowid, revision, length(value), value, timestamp from objects where key = ?");
    _UpdateTimestampStatement = SqliteUtil::Prepare(_Database, "update objects set timestamp=? where key=?");
    _DeleteRowStatement = SqliteUtil::Prepare(_Database, "delete from objects where key=?");
    _DeleteRowLikeStatement = SqliteUtil::Prepare(_Database, "delete from objects where key like ?");
}

void bindKey(sqlite3_stmt* statement, int index, const std::string& key) {
    sqlite3_bind_text(statement, index, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

bool stepFinished(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
}

}  // namespace

ServerBlobCache* ServerBlobCache::GetInstance() {
    static ServerBlobCache instance;
    return &instance;
}

bool ServerBlobCache::LoadBlob(ServerBlob* blob) {
    if (_GetValueStatement == nullptr || blob == nullptr) return false;
    bindKey(_GetValueStatement, 1, blob->GetKey());
    const bool found = sqlite3_step(_GetValueStatement) == SQLITE_ROW;
    if (found) {
        blob->SetRevision(sqlite3_column_int64(_GetValueStatement, 1));
        const int length = sqlite3_column_int(_GetValueStatement, 2);
        const void* bytes = sqlite3_column_blob(_GetValueStatement, 3);
        // The stored length and the bytes SQLite hands back must agree before any are copied.
        blob->SetData(bytes, std::min(length, sqlite3_column_bytes(_GetValueStatement, 3)));
        blob->SetCacheTimestamp(sqlite3_column_int(_GetValueStatement, 4));
    }
    sqlite3_reset(_GetValueStatement);
    return found;
}

bool ServerBlobCache::SaveBlob(ServerBlob* blob) {
    if (_UpdateRowStatement == nullptr || blob == nullptr) return true;
    bindKey(_UpdateRowStatement, 1, blob->GetKey());
    sqlite3_bind_int64(_UpdateRowStatement, 2, blob->GetRevision());
    sqlite3_bind_int(_UpdateRowStatement, 3, static_cast<int>(YondelServer::GetNow()));
    const auto& data = blob->GetData();
    sqlite3_bind_blob(_UpdateRowStatement, 4, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    sqlite3_step(_UpdateRowStatement);
    sqlite3_reset(_UpdateRowStatement);
    return true;
}

bool ServerBlobCache::UpdateTimestamp(const char* key) {
    if (_UpdateTimestampStatement == nullptr || key == nullptr) return false;
    sqlite3_bind_int(_UpdateTimestampStatement, 1, static_cast<int>(YondelServer::GetNow()));
    bindKey(_UpdateTimestampStatement, 2, key);
    return stepFinished(_UpdateTimestampStatement);
}

bool ServerBlobCache::Invalidate(const char* key) {
    if (_DeleteRowStatement == nullptr || key == nullptr) return false;
    bindKey(_DeleteRowStatement, 1, key);
    return stepFinished(_DeleteRowStatement);
}

void ServerBlobCache::KeepText(const std::string& key, const std::string& text) {
    if (text.empty()) {
        Invalidate(key.c_str());
        return;
    }
    ServerBlob blob(key.c_str(), "");
    blob.SetData(text);
    SaveBlob(&blob);
}

void ServerBlobCache::Clear() {
    DestroyDatabase();
    OpenDatabase(true);
}

void ServerBlobCache::Open() {
    OpenDatabase(true);
}

void ServerBlobCache::Close() {
    CloseDatabase();
}
