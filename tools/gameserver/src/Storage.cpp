#include "Storage.h"

#include <sqlite3.h>

#include <cstdio>

namespace gameserver {

namespace {

// One prepared statement, finalised when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "gameserver: %s\n", sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text) {
        sqlite3_bind_blob(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& BindText(int index, const std::string& text) {
        sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, long long value) {
        sqlite3_bind_int64(_statement, index, value);
        return *this;
    }
    bool Step() { return _statement != nullptr && sqlite3_step(_statement) == SQLITE_ROW; }
    long long Int(int column) { return sqlite3_column_int64(_statement, column); }
    std::string Bytes(int column) {
        const void* bytes = sqlite3_column_blob(_statement, column);
        const int length = sqlite3_column_bytes(_statement, column);
        return bytes != nullptr ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(length))
                                : "";
    }

private:
    sqlite3_stmt* _statement = nullptr;
};

}  // namespace

Storage::Storage(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "gameserver: cannot open %s: %s\n", path.c_str(), sqlite3_errmsg(_db));
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    Execute(
        "CREATE TABLE IF NOT EXISTS accounts(user_id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT UNIQUE "
        "NOT NULL,"
        " username TEXT NOT NULL, salt BLOB NOT NULL, hash BLOB NOT NULL)");
    Execute("CREATE TABLE IF NOT EXISTS sessions(session_id TEXT PRIMARY KEY, user_id INTEGER NOT NULL)");
    Execute(
        "CREATE TABLE IF NOT EXISTS blobs(bucket BLOB NOT NULL, key BLOB NOT NULL, owner INTEGER NOT NULL,"
        " permission BLOB NOT NULL, revision INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(bucket, "
        "key))");
}

Storage::~Storage() {
    sqlite3_close(_db);
}

void Storage::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "gameserver: %s\n", error != nullptr ? error : "");
    }
    sqlite3_free(error);
}

std::optional<StoredBlob> Storage::ReadBlob(const std::string& bucket, const std::string& key) {
    Statement read(_db, "SELECT owner, permission, revision, data FROM blobs WHERE bucket = ? AND key = ?");
    read.Bind(1, bucket).Bind(2, key);
    if (!read.Step()) return std::nullopt;
    return StoredBlob{read.Int(0), read.Bytes(1), read.Int(2), read.Bytes(3)};
}

void Storage::WriteBlob(const std::string& bucket, const std::string& key, const StoredBlob& blob) {
    Statement write(_db,
                    "INSERT OR REPLACE INTO blobs(bucket, key, owner, permission, revision, data)"
                    " VALUES(?, ?, ?, ?, ?, ?)");
    write.Bind(1, bucket).Bind(2, key).Bind(3, blob.owner).Bind(4, blob.permission).Bind(5, blob.revision);
    write.Bind(6, blob.data).Step();
}

void Storage::DestroyBlob(const std::string& bucket, const std::string& key) {
    Statement destroy(_db, "DELETE FROM blobs WHERE bucket = ? AND key = ?");
    destroy.Bind(1, bucket).Bind(2, key).Step();
}

std::vector<std::pair<std::string, StoredBlob>> Storage::BlobsOf(long long owner) {
    Statement read(
        _db, "SELECT key, permission, revision, data FROM blobs WHERE owner = ? AND bucket = ? ORDER BY key");
    read.Bind(1, owner).Bind(2, std::string());
    std::vector<std::pair<std::string, StoredBlob>> blobs;
    while (read.Step())
        blobs.emplace_back(read.Bytes(0), StoredBlob{owner, read.Bytes(1), read.Int(2), read.Bytes(3)});
    return blobs;
}

long long Storage::CreateAccount(const Account& account) {
    if (AccountByEmail(account.email)) return 0;
    Statement insert(_db, "INSERT INTO accounts(email, username, salt, hash) VALUES(?, ?, ?, ?)");
    insert.BindText(1, account.email)
        .BindText(2, account.username)
        .Bind(3, account.salt)
        .Bind(4, account.hash);
    insert.Step();
    return sqlite3_last_insert_rowid(_db);
}

std::optional<Account> Storage::AccountByEmail(const std::string& email) {
    Statement read(_db, "SELECT user_id, email, username, salt, hash FROM accounts WHERE email = ?");
    read.BindText(1, email);
    if (!read.Step()) return std::nullopt;
    return Account{read.Int(0), read.Bytes(1), read.Bytes(2), read.Bytes(3), read.Bytes(4)};
}

void Storage::AddSession(const std::string& sessionId, long long userId) {
    Statement insert(_db, "INSERT OR REPLACE INTO sessions(session_id, user_id) VALUES(?, ?)");
    insert.BindText(1, sessionId).Bind(2, userId).Step();
}

long long Storage::SessionUser(const std::string& sessionId) {
    Statement read(_db, "SELECT user_id FROM sessions WHERE session_id = ?");
    read.BindText(1, sessionId);
    return read.Step() ? read.Int(0) : 0;
}

}  // namespace gameserver
