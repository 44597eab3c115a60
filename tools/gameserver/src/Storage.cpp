/*
 * Keeps the server's accounts, sessions, blobs, coins, items, tallies, facts and request replies
 * in one SQLite file. The constructor opens the file, brings its tables up to date and hands
 * checkpoints to a WalCheckpointer where it can. The first statement of a call opens a transaction
 * through Use, and FinishCall commits it or rolls it back. The first failure stays in _outcome and
 * turns the call's later statements into no-ops, so an empty result can also mean a failure.
 * Connection and outcome are shared without a lock here: calls must run one after another, each
 * ended by FinishCall or AbandonCall.
 */
#include "Storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "WalCheckpointer.h"

namespace gameserver {

namespace {

bool IsBusy(int code) {
    // SQLite's extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY.
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

// One prepared statement of the call's transaction, finalised when it goes out of scope. Once a step
// of the call has failed, later statements do nothing and read nothing.
class Storage::Statement {
public:
    Statement(Storage& storage, const char* sql) : _storage(storage) {
        // Use opens the call's transaction if none is open yet. When it gives nothing, _statement
        // stays null and the binds and steps below do nothing, so callers need no check between
        // them.
        if (storage.Use() != nullptr) _statement = storage.Acquire(sql);
    }
    // Hands the statement back to the storage, which keeps it prepared for the next use or
    // finalises it.
    ~Statement() { _storage.Release(_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text) {
        if (_statement != nullptr) {
            // Binds the text as a BLOB. SQLite does not hold a BLOB equal to a TEXT of the same
            // bytes, so a column written through this overload must also be searched through it,
            // and one written with BindText through BindText. SQLITE_TRANSIENT makes SQLite copy
            // the bytes, which lets callers pass temporaries. An empty string is bound as a BLOB
            // of no bytes, not as NULL, and so satisfies NOT NULL.
            _storage.Note(sqlite3_bind_blob(_statement, index, text.data(), static_cast<int>(text.size()),
                                            SQLITE_TRANSIENT));
        }
        return *this;
    }
    Statement& BindText(int index, const std::string& text) {
        if (_statement != nullptr) {
            // For columns compared as text, such as the address, whose NOCASE comparison has no
            // effect on BLOBs.
            _storage.Note(sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()),
                                            SQLITE_TRANSIENT));
        }
        return *this;
    }
    Statement& Bind(int index, long long value) {
        if (_statement != nullptr) _storage.Note(sqlite3_bind_int64(_statement, index, value));
        return *this;
    }
    // True for a row; false at the end, and after a failed step, which the storage keeps.
    bool Step() {
        // The outcome is checked again at each step, since a failed bind or another statement of
        // the call may have changed it after this one was prepared.
        if (_statement == nullptr || _storage._outcome != StorageOutcome::Done) return false;
        const int code = sqlite3_step(_statement);
        if (code == SQLITE_ROW) return true;
        if (code != SQLITE_DONE) _storage.Note(code);
        return false;
    }
    // True when the statement ran to its end.
    bool Run() {
        // Rows are skipped; the loop matters because a statement has finished only at SQLITE_DONE.
        while (Step()) {
        }
        return _statement != nullptr && _storage._outcome == StorageOutcome::Done;
    }
    // Int and Bytes may be read only after Step returned true. A NULL column reads as 0 here and
    // as "" in Bytes.
    long long Int(int column) { return sqlite3_column_int64(_statement, column); }
    int Columns() { return sqlite3_column_count(_statement); }
    std::string Bytes(int column) {
        // The pointer is fetched before the length, the order SQLite asks for, since fetching it
        // may convert the value. A value of no bytes gives a null pointer, which becomes "".
        const void* bytes = sqlite3_column_blob(_statement, column);
        const int length = sqlite3_column_bytes(_statement, column);
        return bytes != nullptr ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(length))
                                : "";
    }

private:
    Storage& _storage;
    sqlite3_stmt* _statement = nullptr;
};

// When opening or preparing the tables fails, _db is left null, and the statements of later calls
// do nothing.
Storage::Storage(const std::string& path, int busyTimeoutMilliseconds) {
    if (sqlite3_open_v2(path.c_str(), &_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "gameserver: cannot open %s: %s\n", path.c_str(), sqlite3_errmsg(_db));
        // A failed open can still leave a handle, which holds the message printed above and has to
        // be closed.
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    // Set before the first statement, so that the table set-up also waits for another process
    // holding the file.
    sqlite3_busy_timeout(_db, busyTimeoutMilliseconds);
    // Readers of the file (another process, a backup) then never make a write fail, and a commit
    // writes the log alone: it is synced at checkpoints, which keeps every call whole after a crash of
    // the server and costs no sync per call.
    const bool ready =
        Execute("PRAGMA journal_mode=WAL") && Execute("PRAGMA synchronous=NORMAL") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS accounts(user_id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT "
            "UNIQUE "
            "NOT NULL, username TEXT NOT NULL, salt BLOB NOT NULL, hash BLOB NOT NULL)") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS sessions(session_id TEXT PRIMARY KEY, user_id INTEGER NOT NULL)") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS blobs(bucket BLOB NOT NULL, key BLOB NOT NULL, owner INTEGER NOT "
            "NULL,"
            " permission BLOB NOT NULL, revision INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(bucket, "
            "key))") &&
        Execute("CREATE TABLE IF NOT EXISTS coins(user_id INTEGER PRIMARY KEY, coins INTEGER NOT NULL)") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS inventory(item_id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER "
            "NOT NULL, product_id INTEGER NOT NULL, quantity INTEGER NOT NULL, UNIQUE(user_id, "
            "product_id))") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS store_payments(transaction_id TEXT PRIMARY KEY, user_id INTEGER NOT "
            "NULL, paid_at INTEGER NOT NULL)") &&
        Execute("CREATE INDEX IF NOT EXISTS accounts_by_mailbox ON accounts(email COLLATE NOCASE)") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS tallies(kind TEXT NOT NULL, user_id INTEGER NOT NULL, subject BLOB "
            "NOT "
            "NULL, amount INTEGER NOT NULL, changed_at INTEGER NOT NULL, PRIMARY KEY(kind, user_id, "
            "subject))") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS request_replies(seq INTEGER PRIMARY KEY AUTOINCREMENT, user_id "
            "INTEGER "
            "NOT NULL, request_id BLOB NOT NULL, status INTEGER NOT NULL, content_type BLOB NOT NULL, body "
            "BLOB "
            "NOT NULL, headers BLOB NOT NULL, UNIQUE(user_id, request_id))") &&
        Execute("CREATE TABLE IF NOT EXISTS sequences(name TEXT PRIMARY KEY, last INTEGER NOT NULL)") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS facts(kind TEXT NOT NULL, key BLOB NOT NULL, owner INTEGER NOT NULL, "
            "count INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(kind, key))") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS board_scores(board BLOB NOT NULL, user_id INTEGER NOT NULL, score "
            "INTEGER NOT NULL, seconds INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(board, user_id))") &&
        Execute(
            "CREATE TABLE IF NOT EXISTS board_counted(user_id INTEGER NOT NULL, board BLOB NOT NULL, score "
            "INTEGER NOT NULL, PRIMARY KEY(user_id, board, score))") &&
        KeepRepliesByAge() && MoveFactsOutOfBlobs();
    // The chain stops at the first step that fails. The two migrations stand last because they
    // change tables created before them. Each step can be repeated, so the chain runs at every
    // opening, on new and old files alike.
    if (!ready) {
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    CheckpointAside(path);
}

Storage::~Storage() {
    // The order matters. Detach needs the connection while it is still open, and the checkpointer
    // goes before it closes. The kept statements are finalised before sqlite3_close, which refuses
    // to close a connection that still has some. After a failed opening there is nothing to detach
    // or finalise, and closing a null handle does nothing.
    if (_checkpointer) _checkpointer->Detach(_db);
    _checkpointer.reset();
    for (auto& [sql, prepared] : _prepared) sqlite3_finalize(prepared.statement);
    sqlite3_close(_db);
}

void Storage::CheckpointAside(const std::string& path) {
    sqlite3_stmt* mode = nullptr;
    bool wal = false;
    if (sqlite3_prepare_v2(_db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mode, 0));
        wal = text != nullptr && std::strcmp(text, "wal") == 0;
    }
    sqlite3_finalize(mode);
    if (!wal) return;
    auto checkpointer = std::make_unique<WalCheckpointer>(path);
    // Without it the calls' connection keeps checkpointing as it commits.
    if (!checkpointer->Ready()) return;
    // Attached only once it is ready, so that a checkpointer that could not start changes nothing
    // on this connection.
    checkpointer->Attach(_db);
    _checkpointer = std::move(checkpointer);
}

// Enough for every statement the server and its services run; texts beyond it are prepared each time.
constexpr size_t kMaxPreparedStatements = 256;

// Lends out a prepared statement for the text, to be given back through Release. A kept one is
// reused if it is free. If it is in use, as when two statements of the same text are alive at
// once, a second one is prepared for this use alone, because one statement cannot run two queries
// at the same time.
sqlite3_stmt* Storage::Acquire(const char* sql) {
    const auto kept = _prepared.find(sql);
    if (kept != _prepared.end() && !kept->second.inUse) {
        kept->second.inUse = true;
        return kept->second.statement;
    }
    sqlite3_stmt* statement = nullptr;
    // Kept only when the text is new and there is room. The persistent flag tells SQLite that the
    // statement will live long.
    const bool keep = kept == _prepared.end() && _prepared.size() < kMaxPreparedStatements;
    const unsigned flags = keep ? SQLITE_PREPARE_PERSISTENT : 0;
    // The failure is noted here, so the call's outcome is already set when the caller receives
    // null.
    if (!Note(sqlite3_prepare_v3(_db, sql, -1, flags, &statement, nullptr))) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (keep) _prepared.emplace(sql, Prepared{statement, true});
    return statement;
}

void Storage::Release(sqlite3_stmt* statement) {
    if (statement == nullptr) return;
    const auto kept = _prepared.find(sqlite3_sql(statement));
    // The text alone does not decide: an extra statement has the same text as the kept one. Only
    // the kept pointer goes back for reuse, and the extra one is finalised.
    if (kept == _prepared.end() || kept->second.statement != statement) {
        sqlite3_finalize(statement);
        return;
    }
    // The reset ends the run, even one stopped in the middle of its rows, so that the next user
    // starts from the beginning. A reset leaves the bindings in place; clearing them keeps one
    // call's values from reaching the next.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    kept->second.inUse = false;
}

// Runs a statement without rows, such as BEGIN, and returns its code with SQLITE_DONE turned into
// SQLITE_OK. Unlike Statement it does not go through Use: Use itself needs it to open the
// transaction, and FinishCall to roll back after a failure.
int Storage::Step(const char* sql) {
    sqlite3_stmt* statement = Acquire(sql);
    // Acquire has noted the real cause by now. When the caller notes this general code as well,
    // the outcome does not change, since the first failure stands.
    if (statement == nullptr) return SQLITE_ERROR;
    const int code = sqlite3_step(statement);
    Release(statement);
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Files made before money calls' replies were kept by age hold none of them: each of their replies stays
// one of its user's newest.
bool Storage::KeepRepliesByAge() {
    // SQLite has no "ADD COLUMN IF NOT EXISTS", so the column is looked up first: adding it a
    // second time would fail and stop the opening.
    bool has = false;
    sqlite3_stmt* columns = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT 1 FROM pragma_table_info('request_replies') WHERE name = 'kept_until'",
                           -1, &columns, nullptr) == SQLITE_OK)
        has = sqlite3_step(columns) == SQLITE_ROW;
    sqlite3_finalize(columns);
    // Rows already in the table get 0, which stands for a reply without a time. The indexes below
    // name the column, so it must exist before them.
    if (!has &&
        !Execute("ALTER TABLE request_replies ADD COLUMN kept_until INTEGER NOT NULL DEFAULT 0"))
        return false;
    // Each call that keeps its reply trims the user's replies without a time to his newest: this index
    // finds the newest of them without reading and sorting all of them.
    return Execute(
               "CREATE INDEX IF NOT EXISTS request_replies_by_age ON request_replies(kept_until) WHERE "
               "kept_until > 0") &&
           Execute(
               "CREATE INDEX IF NOT EXISTS request_replies_newest ON request_replies(user_id, seq) WHERE "
               "kept_until = 0");
}

// Files made when the server kept its own facts in the blob table, under these buckets, get them moved
// to the facts table: blob calls reach only the blob table.
bool Storage::MoveFactsOutOfBlobs() {
    // Buckets are stored as BLOBs, hence the cast before they are compared with text. The copy
    // comes before the delete, and each commits by itself. If the server stops between the two,
    // the next opening finds the rows in both tables: OR IGNORE passes over the copied ones, and
    // the delete then removes the rest. The blob's revision becomes the fact's count.
    return Execute(
               "INSERT OR IGNORE INTO facts(kind, key, owner, count, data) SELECT CAST(bucket AS TEXT), key, "
               "owner, revision, data FROM blobs WHERE CAST(bucket AS TEXT) IN ('ad_completions', 'ad_video_days', "
               "'granted_rewards', 'invite_install_checks')") &&
           Execute(
               "DELETE FROM blobs WHERE CAST(bucket AS TEXT) IN ('ad_completions', 'ad_video_days', 'granted_rewards', "
               "'invite_install_checks')");
}

bool Storage::Execute(const char* sql) {
    char* error = nullptr;
    // For the set-up before any call: failures are printed and returned but not put into _outcome.
    const int code = sqlite3_exec(_db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) std::fprintf(stderr, "gameserver: %s: %s\n", sql, error != nullptr ? error : "");
    sqlite3_free(error);
    return code == SQLITE_OK;
}

bool Storage::Note(int code) {
    // The three codes that are no failure pass, so the result of a bind, a prepare or a step can
    // be handed in as it is.
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return true;
    std::fprintf(stderr, "gameserver: storage step failed: %s\n", sqlite3_errstr(code));
    // Only the first failure sets the outcome. A call that met a lock stays Busy even if a later
    // step fails for another reason, so the caller learns the first cause.
    if (_outcome == StorageOutcome::Done)
        _outcome = IsBusy(code) ? StorageOutcome::Busy : StorageOutcome::Failed;
    return false;
}

// The gate each Statement passes through. It gives null once the call has failed, and otherwise
// the connection with a transaction open. The transaction starts with the call's first statement,
// so a call that does not touch the storage takes no lock.
sqlite3* Storage::Use() {
    if (_db == nullptr || _outcome != StorageOutcome::Done) return nullptr;
    if (_inTransaction) return _db;
    // The write lock is taken at the start: a call that reads and then writes could otherwise find
    // the lock taken between the two, where waiting for it cannot help.
    if (!Note(Step("BEGIN IMMEDIATE"))) return nullptr;
    _inTransaction = true;
    return _db;
}

void Storage::AbandonCall() {
    // Marking the call failed makes FinishCall skip the commit and roll back. The outcome it
    // returns is dropped, since the caller has already given the call up.
    if (_outcome == StorageOutcome::Done) _outcome = StorageOutcome::Failed;
    FinishCall();
}

// Ends the call and makes the storage ready for the next one. Without it the write lock would stay
// held, and a failed outcome would silence the next call's statements too. The call's Statement
// objects should be gone by then. A call that opened no transaction gets its outcome without a
// commit.
StorageOutcome Storage::FinishCall() {
    if (_inTransaction && _outcome == StorageOutcome::Done) Note(Step("COMMIT"));
    // Autocommit is off while a transaction is open. That is so after a failed step or a failed
    // commit, but SQLite rolls back by itself on some errors, such as a full disk, and a second
    // ROLLBACK would then fail.
    if (_inTransaction && !sqlite3_get_autocommit(_db)) Step("ROLLBACK");
    _inTransaction = false;
    const StorageOutcome outcome = _outcome;
    _outcome = StorageOutcome::Done;
    return outcome;
}

std::optional<StoredBlob> Storage::ReadBlob(const std::string& bucket, const std::string& key) {
    Statement read(*this, "SELECT owner, permission, revision, data FROM blobs WHERE bucket = ? AND key = ?");
    read.Bind(1, bucket).Bind(2, key);
    // No row and a failed step look alike here; FinishCall's outcome tells them apart. The same
    // holds for the reads below.
    if (!read.Step()) return std::nullopt;
    return StoredBlob{read.Int(0), read.Bytes(1), read.Int(2), read.Bytes(3)};
}

// Replaces the whole row of that bucket and key. Owner, permission and revision are not compared
// with the old row, so a caller that depends on them has to read the blob first, in the same call.
void Storage::WriteBlob(const std::string& bucket, const std::string& key, const StoredBlob& blob) {
    Statement write(*this,
                    "INSERT OR REPLACE INTO blobs(bucket, key, owner, permission, revision, data)"
                    " VALUES(?, ?, ?, ?, ?, ?)");
    write.Bind(1, bucket).Bind(2, key).Bind(3, blob.owner).Bind(4, blob.permission).Bind(5, blob.revision);
    write.Bind(6, blob.data).Run();
}

void Storage::DestroyBlob(const std::string& bucket, const std::string& key) {
    Statement destroy(*this, "DELETE FROM blobs WHERE bucket = ? AND key = ?");
    // Deleting a key that is not there is no failure.
    destroy.Bind(1, bucket).Bind(2, key).Run();
}

std::vector<std::pair<std::string, StoredBlob>> Storage::BlobsOf(long long owner) {
    Statement read(
        *this,
        "SELECT key, permission, revision, data FROM blobs WHERE owner = ? AND bucket = ? ORDER BY key");
    // The owner is not among the selected columns: the query fixes it, so the blobs below take it
    // from the argument.
    read.Bind(1, owner).Bind(2, std::string());
    std::vector<std::pair<std::string, StoredBlob>> blobs;
    while (read.Step())
        blobs.emplace_back(read.Bytes(0), StoredBlob{owner, read.Bytes(1), read.Int(2), read.Bytes(3)});
    return blobs;
}

std::vector<std::pair<std::string, long long>> Storage::KeysOf(long long owner, const std::string& bucket,
                                                               const std::string& prefix) {
    // Keys are expected to begin with the owner's id: owner 7 and prefix "save" give "7:save". The
    // length bound below is 6, and substr counts bytes because the keys are BLOBs, just as size()
    // does. Comparing with substr instead of LIKE lets a prefix contain "%" or "_" as plain
    // characters. The keys come back whole, with the "7:" still in front.
    const std::string start = std::to_string(owner) + ":" + prefix;
    Statement read(*this,
                   "SELECT key, revision FROM blobs WHERE owner = ? AND bucket = ? AND substr(key, 1, ?) = ?"
                   " ORDER BY key");
    read.Bind(1, owner).Bind(2, bucket).Bind(3, static_cast<long long>(start.size())).Bind(4, start);
    std::vector<std::pair<std::string, long long>> keys;
    while (read.Step()) keys.emplace_back(read.Bytes(0), read.Int(1));
    return keys;
}

long long Storage::CreateAccount(const Account& account) {
    // The column's UNIQUE rule compares addresses with case, so this lookup is what refuses
    // "Ann@x" when "ann@x" exists. Another process cannot add the address between the lookup and
    // the insert, because the call already holds the write lock.
    if (AccountByEmail(account.email)) return 0;
    Statement insert(*this, "INSERT INTO accounts(email, username, salt, hash) VALUES(?, ?, ?, ?)");
    insert.BindText(1, account.email)
        .BindText(2, account.username)
        .Bind(3, account.salt)
        .Bind(4, account.hash);
    // The id is given by the table, and the one in the argument is ignored. 0 means that the
    // address is taken or that the insert failed; ids start at 1, so 0 belongs to nobody.
    return insert.Run() ? sqlite3_last_insert_rowid(_db) : 0;
}

// A file made before addresses were compared without case may hold one mailbox twice: the older
// account is the one it names.
std::optional<Account> Storage::AccountByEmail(const std::string& email) {
    Statement read(*this,
                   "SELECT user_id, email, username, salt, hash FROM accounts WHERE email = ? COLLATE NOCASE"
                   " ORDER BY user_id LIMIT 1");
    // Bound as TEXT because NOCASE works on text only. It folds the letters A to Z, and other
    // letters must match exactly.
    read.BindText(1, email);
    if (!read.Step()) return std::nullopt;
    // The columns are selected in the order of Account's fields, here and in the two lookups
    // below; a change to one side needs the same change to the other.
    return Account{read.Int(0), read.Bytes(1), read.Bytes(2), read.Bytes(3), read.Bytes(4)};
}

std::optional<Account> Storage::AccountById(long long userId) {
    Statement read(*this, "SELECT user_id, email, username, salt, hash FROM accounts WHERE user_id = ?");
    read.Bind(1, userId);
    if (!read.Step()) return std::nullopt;
    return Account{read.Int(0), read.Bytes(1), read.Bytes(2), read.Bytes(3), read.Bytes(4)};
}

std::optional<Account> Storage::AccountByUsername(const std::string& username) {
    // An empty name means that none was chosen, and many accounts may have it. Without this line
    // UpdateAccount would take another nameless account for a clash. Unlike addresses, names are
    // compared with case.
    if (username.empty()) return std::nullopt;
    Statement read(*this, "SELECT user_id, email, username, salt, hash FROM accounts WHERE username = ?");
    read.BindText(1, username);
    if (!read.Step()) return std::nullopt;
    return Account{read.Int(0), read.Bytes(1), read.Bytes(2), read.Bytes(3), read.Bytes(4)};
}

bool Storage::UpdateAccount(const Account& account) {
    const std::optional<Account> byEmail = AccountByEmail(account.email);
    // Finding the account itself is no clash, so a user can keep his address or name while
    // changing the rest. Both checks come before the write, so a refused update changes nothing.
    if (byEmail && byEmail->userId != account.userId) return false;
    const std::optional<Account> byName = AccountByUsername(account.username);
    if (byName && byName->userId != account.userId) return false;
    Statement update(*this,
                     "UPDATE accounts SET email = ?, username = ?, salt = ?, hash = ? WHERE user_id = ?");
    update.BindText(1, account.email)
        .BindText(2, account.username)
        .Bind(3, account.salt)
        .Bind(4, account.hash);
    // True says that the statement ran, not that a row had this id.
    return update.Bind(5, account.userId).Run();
}

void Storage::AddSession(const std::string& sessionId, long long userId) {
    // An id that already exists is given to the new user instead of failing.
    Statement insert(*this, "INSERT OR REPLACE INTO sessions(session_id, user_id) VALUES(?, ?)");
    insert.BindText(1, sessionId).Bind(2, userId).Run();
}

void Storage::EndAllSessions() {
    Statement(*this, "DELETE FROM sessions").Run();
}

long long Storage::SessionUser(const std::string& sessionId) {
    Statement read(*this, "SELECT user_id FROM sessions WHERE session_id = ?");
    read.BindText(1, sessionId);
    // 0 stands for an unknown session, as no account has that id.
    return read.Step() ? read.Int(0) : 0;
}

long long Storage::Coins(long long userId) {
    Statement read(*this, "SELECT coins FROM coins WHERE user_id = ?");
    read.Bind(1, userId);
    // A user without a row has 0 coins, so accounts need no row until the first SetCoins.
    return read.Step() ? read.Int(0) : 0;
}

// Stores the amount as given and adds nothing. A caller changing a balance reads it with Coins in
// the same call, where the write lock keeps the two steps together.
void Storage::SetCoins(long long userId, long long coins) {
    Statement write(*this, "INSERT OR REPLACE INTO coins(user_id, coins) VALUES(?, ?)");
    write.Bind(1, userId).Bind(2, coins).Run();
}

bool Storage::RecordStorePayment(const std::string& transactionId, long long userId, long long paidAt) {
    Statement known(*this, "SELECT 1 FROM store_payments WHERE transaction_id = ?");
    known.Bind(1, transactionId);
    // False means that this transaction was recorded before, for whichever user, and must not be
    // credited again. The insert below shares the transaction with what the caller grants, so both
    // are kept or neither. Its failure shows in FinishCall's outcome and not in the result here.
    if (known.Step()) return false;
    Statement write(*this, "INSERT INTO store_payments(transaction_id, user_id, paid_at) VALUES(?, ?, ?)");
    write.Bind(1, transactionId).Bind(2, userId).Bind(3, paidAt).Run();
    return true;
}

long long Storage::LastStorePayment(long long userId) {
    Statement read(*this, "SELECT MAX(paid_at) FROM store_payments WHERE user_id = ?");
    read.Bind(1, userId);
    // MAX over no rows still gives one row holding NULL, which Int reads as 0, so a user who has
    // not paid gets 0.
    return read.Step() ? read.Int(0) : 0;
}

std::vector<InventoryItem> Storage::InventoryOf(long long userId) {
    Statement read(*this,
                   "SELECT item_id, product_id, quantity FROM inventory WHERE user_id = ? ORDER BY item_id");
    read.Bind(1, userId);
    std::vector<InventoryItem> items;
    while (read.Step()) items.push_back({read.Int(0), read.Int(1), read.Int(2)});
    // In the order of item ids, which is the order in which the user first got each product.
    return items;
}

InventoryItem Storage::AddItems(long long userId, long long productId, long long quantity) {
    // A user has one row per product: adding 3 and later 2 leaves one row with 5 and the item id
    // of the first time.
    Statement add(*this,
                  "INSERT INTO inventory(user_id, product_id, quantity) VALUES(?, ?, ?)"
                  " ON CONFLICT(user_id, product_id) DO UPDATE SET quantity = quantity + excluded.quantity");
    add.Bind(1, userId).Bind(2, productId).Bind(3, quantity).Run();
    // Read back because after the update of an existing row SQLite's last insert id does not name
    // that row. A failure gives an item of default values.
    Statement read(
        *this, "SELECT item_id, product_id, quantity FROM inventory WHERE user_id = ? AND product_id = ?");
    read.Bind(1, userId).Bind(2, productId);
    if (!read.Step()) return {};
    return {read.Int(0), read.Int(1), read.Int(2)};
}

void Storage::StartItemIdsAt(long long first) {
    // The sqlite_sequence table holds the last id used, hence first - 1: for 1000 it stores 999,
    // and the next new item gets 1000. SQLite adds the inventory row there at the first insert, so
    // this works only before any item exists; later calls change nothing.
    Statement start(*this,
                    "INSERT INTO sqlite_sequence(name, seq) SELECT 'inventory', ? WHERE NOT EXISTS"
                    " (SELECT 1 FROM sqlite_sequence WHERE name = 'inventory')");
    start.Bind(1, first - 1).Run();
}

bool Storage::TakeItems(long long userId, long long itemId, long long quantity) {
    // Check and subtraction are one statement: taking 7 of 5 matches no row and changes nothing.
    // Taking 5 of 5 leaves the row with 0, so it is still listed by InventoryOf and keeps its item
    // id.
    Statement take(
        *this,
        "UPDATE inventory SET quantity = quantity - ? WHERE item_id = ? AND user_id = ? AND quantity >= ?");
    take.Bind(1, quantity).Bind(2, itemId).Bind(3, userId).Bind(4, quantity);
    // The count of changed rows belongs to the last statement that completed, so it is read only
    // when this one ran. No change means a wrong item, a wrong user or too few left.
    return take.Run() && sqlite3_changes(_db) > 0;
}

long long Storage::Tally(const std::string& kind, long long user, const std::string& subject) {
    Statement read(*this, "SELECT amount FROM tallies WHERE kind = ? AND user_id = ? AND subject = ?");
    read.BindText(1, kind).Bind(2, user).Bind(3, subject);
    // A tally not yet started reads as 0, and so does its time in TallyTime.
    return read.Step() ? read.Int(0) : 0;
}

long long Storage::TallyTime(const std::string& kind, long long user, const std::string& subject) {
    Statement read(*this, "SELECT changed_at FROM tallies WHERE kind = ? AND user_id = ? AND subject = ?");
    read.BindText(1, kind).Bind(2, user).Bind(3, subject);
    return read.Step() ? read.Int(0) : 0;
}

void Storage::AddTally(const std::string& kind, long long user, const std::string& subject, long long delta,
                       long long at) {
    // The first call creates the row with the delta as its amount, and later ones add to it: 4
    // with a delta of -1 gives 3. The time is replaced by the latest call's, even if that is the
    // earlier one.
    Statement add(*this,
                  "INSERT INTO tallies(kind, user_id, subject, amount, changed_at) VALUES(?, ?, ?, ?, ?)"
                  " ON CONFLICT(kind, user_id, subject) DO UPDATE SET amount = amount + excluded.amount,"
                  " changed_at = excluded.changed_at");
    add.BindText(1, kind).Bind(2, user).Bind(3, subject).Bind(4, delta).Bind(5, at).Run();
}

namespace {

// Header names and values, each ended by a zero byte.
std::string PackHeaders(const std::vector<std::pair<std::string, std::string>>& headers) {
    // The pair "A", "b" becomes four bytes: A, zero, b, zero. A name or value that contained a
    // zero byte would be split when read back.
    std::string packed;
    for (const auto& [name, value] : headers) {
        packed += name;
        packed += '\0';
        packed += value;
        packed += '\0';
    }
    return packed;
}

std::vector<std::pair<std::string, std::string>> UnpackHeaders(const std::string& packed) {
    std::vector<std::pair<std::string, std::string>> headers;
    size_t at = 0;
    // Walks pair by pair: in the four bytes of "A" and "b" the name ends at 1 and the value at 3,
    // and the next pair would start at 4, the end. A pair that lacks one of its zeros ends the
    // loop, and the pairs before it are kept.
    while (at < packed.size()) {
        const size_t nameEnd = packed.find('\0', at);
        if (nameEnd == std::string::npos) break;
        const size_t valueEnd = packed.find('\0', nameEnd + 1);
        if (valueEnd == std::string::npos) break;
        headers.emplace_back(packed.substr(at, nameEnd - at),
                             packed.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        at = valueEnd + 1;
    }
    return headers;
}

}  // namespace

// A reply without a time answers only while it is one of the user's newest keptPerUser such replies:
// those beyond them wait for the next batch of the trim.
std::optional<Storage::KeptReply> Storage::RequestReply(long long user, const std::string& requestId,
                                                        size_t keptPerUser) {
    // The inner query finds the oldest reply that still counts. With keptPerUser 3 and replies 1
    // to 5, the offset is 2 and gives 3, so 3, 4 and 5 answer while 1 and 2 do not. With fewer
    // than 3 replies it finds none, and COALESCE puts 0 in its place, so all of them answer. A
    // reply with a time is not held to this limit.
    Statement read(*this,
                   "SELECT status, content_type, body, headers FROM request_replies WHERE user_id = ?1 AND "
                   "request_id = ?2 AND (kept_until > 0 OR seq >= COALESCE((SELECT seq FROM request_replies "
                   "WHERE user_id = ?1 AND kept_until = 0 ORDER BY seq DESC LIMIT 1 OFFSET ?3), 0))");
    read.Bind(1, user).Bind(2, requestId).Bind(3, static_cast<long long>(keptPerUser) - 1);
    if (!read.Step()) return std::nullopt;
    return KeptReply{static_cast<int>(read.Int(0)), read.Bytes(1), read.Bytes(2),
                     UnpackHeaders(read.Bytes(3))};
}

void Storage::KeepRequestReply(long long user, const std::string& requestId, const KeptReply& reply,
                               long long keptUntil) {
    // A reply of the id beyond the user's newest, not yet trimmed, gives way to this one.
    Statement keep(*this,
                   "INSERT OR REPLACE INTO request_replies(user_id, request_id, status, content_type, body, "
                   "headers, kept_until) VALUES(?, ?, ?, ?, ?, ?, ?)");
    keep.Bind(1, user).Bind(2, requestId).Bind(3, static_cast<long long>(reply.status));
    keep.Bind(4, reply.contentType).Bind(5, reply.body).Bind(6, PackHeaders(reply.headers));
    // A keptUntil of 0 puts the reply among the user's newest, and a positive one keeps it by age.
    // A replaced row is deleted and inserted anew, so it gets a fresh seq and counts as the
    // newest.
    keep.Bind(7, keptUntil).Run();
}

// Replies beyond the user's newest are deleted a batch at a time: each delete writes the pages that held
// them, and one for many calls writes them once.
constexpr long long kTrimBatch = 64;

void Storage::TrimRequestReplies(long long user, size_t keptPerUser, long long now) {
    // Looks whether a full batch has gathered. For 256 kept replies the offset is 319, which finds
    // a row only when there are at least 320 replies without a time.
    Statement due(
        *this,
        "SELECT 1 FROM request_replies WHERE user_id = ? AND kept_until = 0 ORDER BY seq DESC LIMIT 1 "
        "OFFSET ?");
    due.Bind(1, user).Bind(2, static_cast<long long>(keptPerUser) + kTrimBatch - 1);
    if (due.Step()) {
        // Offset 256 is the 257th newest reply; it and the older ones go. Of 320 replies 64 are
        // deleted and 256 stay.
        Statement trim(
            *this,
            "DELETE FROM request_replies WHERE user_id = ? AND kept_until = 0 AND seq <= (SELECT seq "
            "FROM request_replies WHERE user_id = ? AND kept_until = 0 ORDER BY seq DESC LIMIT 1 "
            "OFFSET ?)");
        trim.Bind(1, user).Bind(2, user).Bind(3, static_cast<long long>(keptPerUser)).Run();
    }
    // Covers the replies of every user, not just this one. The time now must be in the unit of
    // keptUntil, and a reply whose time equals now still stays. Without the first condition the
    // replies kept by number, which have 0, would be deleted too.
    Statement expire(*this, "DELETE FROM request_replies WHERE kept_until > 0 AND kept_until < ?");
    expire.Bind(1, now).Run();
}

std::optional<Fact> Storage::ReadFact(const std::string& kind, const std::string& key) {
    Statement read(*this, "SELECT owner, count, data FROM facts WHERE kind = ? AND key = ?");
    // The kind is bound as TEXT and the key as a BLOB, as WriteFact stores them; a mismatch would
    // find nothing.
    read.BindText(1, kind).Bind(2, key);
    if (!read.Step()) return std::nullopt;
    return Fact{read.Int(0), read.Int(1), read.Bytes(2)};
}

void Storage::WriteFact(const std::string& kind, const std::string& key, const Fact& fact) {
    // The whole fact is replaced, so a caller that raises the count reads the fact first.
    Statement write(*this, "INSERT OR REPLACE INTO facts(kind, key, owner, count, data) VALUES(?, ?, ?, ?, ?)");
    write.BindText(1, kind).Bind(2, key).Bind(3, fact.owner).Bind(4, fact.count).Bind(5, fact.data).Run();
}

long long Storage::NextInSequence(const std::string& name, long long atLeast) {
    Statement read(*this, "SELECT last FROM sequences WHERE name = ?");
    read.BindText(1, name);
    const long long last = read.Step() ? read.Int(0) : 0;
    // Gives a number above both the last one and atLeast: with last 5 and atLeast 10 it is 11, and
    // then 12. A new sequence with atLeast 0 starts at 1. The number is taken for good only when
    // the call commits; after a rollback it is given out again.
    const long long next = std::max(last, atLeast) + 1;
    Statement write(*this, "INSERT OR REPLACE INTO sequences(name, last) VALUES(?, ?)");
    write.BindText(1, name).Bind(2, next).Run();
    return next;
}

void Storage::BindAll(Statement& statement, const std::vector<Value>& values) {
    // SQLite counts parameters from 1. The values must stand in the order of the statement's
    // question marks. Texts are bound as BLOBs, so a statement that compares one with a TEXT
    // column has to cast it.
    int index = 1;
    for (const Value& value : values) {
        if (const long long* number = std::get_if<long long>(&value)) {
            statement.Bind(index++, *number);
        } else {
            statement.Bind(index++, std::get<std::string>(value));
        }
    }
}

bool Storage::Run(const char* sql, const std::vector<Value>& values) {
    Statement statement(*this, sql);
    BindAll(statement, values);
    // True when the statement ran to its end, even if it matched no row.
    return statement.Run();
}

std::vector<std::vector<std::string>> Storage::Rows(const char* sql, const std::vector<Value>& values) {
    Statement statement(*this, sql);
    BindAll(statement, values);
    std::vector<std::vector<std::string>> rows;
    while (statement.Step()) {
        std::vector<std::string> row;
        // Each value comes back as text whatever its type: the integer 42 as "42", and NULL as "",
        // the same as an empty text.
        for (int column = 0; column < statement.Columns(); ++column) row.push_back(statement.Bytes(column));
        rows.push_back(std::move(row));
    }
    // After a failure partway, the rows read so far are returned, so the list counts only if
    // FinishCall reports Done.
    return rows;
}

}  // namespace gameserver
