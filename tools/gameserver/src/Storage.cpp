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
    Execute("CREATE TABLE IF NOT EXISTS coins(user_id INTEGER PRIMARY KEY, coins INTEGER NOT NULL)");
    Execute(
        "CREATE TABLE IF NOT EXISTS inventory(item_id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL,"
        " product_id INTEGER NOT NULL, quantity INTEGER NOT NULL, UNIQUE(user_id, product_id))");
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

std::optional<Account> Storage::AccountById(long long userId) {
    Statement read(_db, "SELECT user_id, email, username, salt, hash FROM accounts WHERE user_id = ?");
    read.Bind(1, userId);
    if (!read.Step()) return std::nullopt;
    return Account{read.Int(0), read.Bytes(1), read.Bytes(2), read.Bytes(3), read.Bytes(4)};
}

std::optional<Account> Storage::AccountByUsername(const std::string& username) {
    if (username.empty()) return std::nullopt;
    Statement read(_db, "SELECT user_id, email, username, salt, hash FROM accounts WHERE username = ?");
    read.BindText(1, username);
    if (!read.Step()) return std::nullopt;
    return Account{read.Int(0), read.Bytes(1), read.Bytes(2), read.Bytes(3), read.Bytes(4)};
}

bool Storage::UpdateAccount(const Account& account) {
    const std::optional<Account> byEmail = AccountByEmail(account.email);
    if (byEmail && byEmail->userId != account.userId) return false;
    const std::optional<Account> byName = AccountByUsername(account.username);
    if (byName && byName->userId != account.userId) return false;
    Statement update(_db, "UPDATE accounts SET email = ?, username = ?, salt = ?, hash = ? WHERE user_id = ?");
    update.BindText(1, account.email).BindText(2, account.username).Bind(3, account.salt).Bind(4, account.hash);
    update.Bind(5, account.userId).Step();
    return true;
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

long long Storage::Coins(long long userId) {
    Statement read(_db, "SELECT coins FROM coins WHERE user_id = ?");
    read.Bind(1, userId);
    return read.Step() ? read.Int(0) : 0;
}

void Storage::SetCoins(long long userId, long long coins) {
    Statement write(_db, "INSERT OR REPLACE INTO coins(user_id, coins) VALUES(?, ?)");
    write.Bind(1, userId).Bind(2, coins).Step();
}

std::vector<InventoryItem> Storage::InventoryOf(long long userId) {
    Statement read(_db, "SELECT item_id, product_id, quantity FROM inventory WHERE user_id = ? ORDER BY item_id");
    read.Bind(1, userId);
    std::vector<InventoryItem> items;
    while (read.Step()) items.push_back({read.Int(0), read.Int(1), read.Int(2)});
    return items;
}

InventoryItem Storage::AddItems(long long userId, long long productId, long long quantity) {
    Statement add(_db,
                  "INSERT INTO inventory(user_id, product_id, quantity) VALUES(?, ?, ?)"
                  " ON CONFLICT(user_id, product_id) DO UPDATE SET quantity = quantity + excluded.quantity");
    add.Bind(1, userId).Bind(2, productId).Bind(3, quantity).Step();
    Statement read(_db, "SELECT item_id, product_id, quantity FROM inventory WHERE user_id = ? AND product_id = ?");
    read.Bind(1, userId).Bind(2, productId);
    if (!read.Step()) return {};
    return {read.Int(0), read.Int(1), read.Int(2)};
}

bool Storage::TakeItems(long long userId, long long itemId, long long quantity) {
    Statement take(_db,
                   "UPDATE inventory SET quantity = quantity - ? WHERE item_id = ? AND user_id = ? AND quantity >= ?");
    take.Bind(1, quantity).Bind(2, itemId).Bind(3, userId).Bind(4, quantity).Step();
    return sqlite3_changes(_db) > 0;
}

}  // namespace gameserver
