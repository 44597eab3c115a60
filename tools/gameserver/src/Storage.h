#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace gameserver {

struct StoredBlob {
    long long owner = 0;
    std::string permission;
    long long revision = 0;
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

// The server's SQLite file: accounts (password hashes only), sessions and blobs. Every statement
// binds its values. Not locked: the server serialises its calls.
class Storage {
public:
    // ":memory:" keeps nothing after the server stops.
    explicit Storage(const std::string& path);
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    bool IsOpen() const { return _db != nullptr; }

    std::optional<StoredBlob> ReadBlob(const std::string& bucket, const std::string& key);
    void WriteBlob(const std::string& bucket, const std::string& key, const StoredBlob& blob);
    void DestroyBlob(const std::string& bucket, const std::string& key);
    // Every blob of the owner in the empty bucket, by key.
    std::vector<std::pair<std::string, StoredBlob>> BlobsOf(long long owner);

    // The new user id, or 0 when the address is taken.
    long long CreateAccount(const Account& account);
    std::optional<Account> AccountByEmail(const std::string& email);
    std::optional<Account> AccountById(long long userId);
    std::optional<Account> AccountByUsername(const std::string& username);
    // Writes the account's address, name and hash; false when the address or name is another's.
    bool UpdateAccount(const Account& account);
    void AddSession(const std::string& sessionId, long long userId);
    // 0 when the session is unknown.
    long long SessionUser(const std::string& sessionId);

    // Coins of the user, 0 for a user who never had any.
    long long Coins(long long userId);
    void SetCoins(long long userId, long long coins);
    std::vector<InventoryItem> InventoryOf(long long userId);
    // Adds to the user's item of the product, made on first use.
    InventoryItem AddItems(long long userId, long long productId, long long quantity);
    // Takes from the user's item; false (and nothing taken) when the user holds fewer.
    bool TakeItems(long long userId, long long itemId, long long quantity);

private:
    void Execute(const char* sql);

    sqlite3* _db = nullptr;
};

}  // namespace gameserver
