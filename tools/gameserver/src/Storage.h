#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gameserver {

class WalCheckpointer;

struct StoredBlob {
    long long owner = 0;
    std::string permission;
    long long revision = 0;
    std::string data;
};

// A fact the server keeps of its own (a completed video, a day's video count, a granted reward, a
// checked install): outside the blob table, so that no blob call reads, stores or destroys it.
struct Fact {
    long long owner = 0;
    long long count = 0;
    std::string data;
};

struct Account {
    long long userId = 0;
    std::string email;
    std::string username;
    std::string salt;
    std::string hash;
};

struct InventoryItem {
    long long itemId = 0;
    long long productId = 0;
    long long quantity = 0;
};

// How a call's work on the file ended.
enum class StorageOutcome {
    Done,
    // Another connection held the file for longer than the busy timeout.
    Busy,
    // Any other failed step.
    Failed,
};

// The server's SQLite file: accounts (password hashes only), sessions and blobs. Every statement
// binds its values. Not locked: the server serialises its calls.
//
// The work of one call is one transaction: it opens at the call's first statement (so that a call
// that never touches the file never waits for it) and ends with FinishCall, which commits it only
// when every step of the call succeeded. A failed step is kept until then, so that the call is
// answered with an error instead of a success that stored nothing.
class Storage {
public:
    // ":memory:" keeps nothing after the server stops. A busy file is waited for at most
    // busyTimeoutMilliseconds.
    Storage(const std::string& path, int busyTimeoutMilliseconds);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    bool IsOpen() const { return _db != nullptr; }

    // Commits the call's work, or rolls all of it back when a step failed.
    StorageOutcome FinishCall();
    // Rolls back the call's work, for a call that ended without an answer.
    void AbandonCall();

    std::optional<StoredBlob> ReadBlob(const std::string& bucket, const std::string& key);
    void WriteBlob(const std::string& bucket, const std::string& key, const StoredBlob& blob);
    void DestroyBlob(const std::string& bucket, const std::string& key);
    // Every blob of the owner in the empty bucket, by key.
    std::vector<std::pair<std::string, StoredBlob>> BlobsOf(long long owner);
    // The keys and revisions of the owner's blobs in the bucket whose key starts with the prefix.
    std::vector<std::pair<std::string, long long>> KeysOf(long long owner, const std::string& bucket,
                                                          const std::string& prefix);

    // The new user id, or 0 when the address is taken. Addresses are told apart without letter case
    // (one mailbox, one account); each account keeps the spelling it was made or changed with.
    long long CreateAccount(const Account& account);
    std::optional<Account> AccountByEmail(const std::string& email);
    std::optional<Account> AccountById(long long userId);
    std::optional<Account> AccountByUsername(const std::string& username);
    // Writes the account's address, name and hash; false when the address or name is another's.
    bool UpdateAccount(const Account& account);
    void AddSession(const std::string& sessionId, long long userId);
    void EndAllSessions();
    // 0 when the session is unknown.
    long long SessionUser(const std::string& sessionId);

    // Coins of the user, 0 for a user who never had any.
    long long Coins(long long userId);
    void SetCoins(long long userId, long long coins);
    std::vector<InventoryItem> InventoryOf(long long userId);
    // Notes a store payment credited to the user; false (and nothing noted) for a transaction id noted
    // before, whoever it was credited to.
    bool RecordStorePayment(const std::string& transactionId, long long userId, long long paidAt);
    // The time of the user's newest credited store payment; 0 when none.
    long long LastStorePayment(long long userId);
    // Adds to the user's item of the product, made on first use.
    InventoryItem AddItems(long long userId, long long productId, long long quantity);
    // New items get ids from this one on, unless items were made before.
    void StartItemIdsAt(long long first);
    // Takes from the user's item; false (and nothing taken) when the user holds fewer.
    bool TakeItems(long long userId, long long itemId, long long quantity);

    // Counts the server keeps so that what it paid or counted survives a restart: one number per
    // kind, user and subject, with the time it last changed (0 and 0 when never).
    long long Tally(const std::string& kind, long long user, const std::string& subject);
    long long TallyTime(const std::string& kind, long long user, const std::string& subject);
    void AddTally(const std::string& kind, long long user, const std::string& subject, long long delta,
                  long long at);

    // The first reply to a request id of a user, kept for repeats sent after a restart. A reply kept
    // until a time (keptUntil > 0) stays until then; the others are trimmed to the user's newest.
    struct KeptReply {
        int status = 200;
        std::string contentType;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    std::optional<KeptReply> RequestReply(long long user, const std::string& requestId, size_t keptPerUser);
    void KeepRequestReply(long long user, const std::string& requestId, const KeptReply& reply,
                          long long keptUntil);
    // Keeps the user's newest keptPerUser replies without a time (RequestReply answers from no other),
    // and every reply whose time is not past.
    void TrimRequestReplies(long long user, size_t keptPerUser, long long now);

    std::optional<Fact> ReadFact(const std::string& kind, const std::string& key);
    void WriteFact(const std::string& kind, const std::string& key, const Fact& fact);

    // The last number handed out of a named sequence, and the next one (kept).
    long long NextInSequence(const std::string& name, long long atLeast);

    // For services that keep tables of their own in the file: one statement of the call's
    // transaction, its values bound in order (integers, or texts bound as bytes). Rows gives each
    // row's columns as bytes; Run is false when a step failed.
    using Value = std::variant<long long, std::string>;
    bool Run(const char* sql, const std::vector<Value>& values = {});
    std::vector<std::vector<std::string>> Rows(const char* sql, const std::vector<Value>& values = {});

private:
    class Statement;
    static void BindAll(Statement& statement, const std::vector<Value>& values);

    // The open database handle once the call's transaction has begun; null after a failed step.
    sqlite3* Use();
    // False (and the failure kept for FinishCall) for a code that is no success.
    bool Note(int code);
    bool Execute(const char* sql);
    bool KeepRepliesByAge();
    bool MoveFactsOutOfBlobs();
    // A file whose log is written ahead gets its checkpoints off the calls' path.
    void CheckpointAside(const std::string& path);

    // A statement of the cache, or a fresh one when the cache's is in use or the cache is full; null
    // when it does not prepare.
    sqlite3_stmt* Acquire(const char* sql);
    // Resets the statement for its next use, or finalises one the cache does not hold.
    void Release(sqlite3_stmt* statement);
    // Runs a statement without values or rows (a transaction's begin or end); its result code.
    int Step(const char* sql);

    sqlite3* _db = nullptr;
    std::unique_ptr<WalCheckpointer> _checkpointer;
    // Prepared statements by their text, kept while the file is open: preparing one costs more than
    // the work of most calls. The flag marks the one a caller is stepping.
    struct Prepared {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    std::unordered_map<std::string, Prepared> _prepared;
    bool _inTransaction = false;
    StorageOutcome _outcome = StorageOutcome::Done;
};

}  // namespace gameserver
