#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "GameServer.h"
#include "StoreFixture.h"

namespace gametest {

// How often the piece occurs in the text.
inline int CountOf(const std::string& text, const std::string& piece) {
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// What the server holds under a key.
struct Held {
    bool found = false;
    std::string data;
    long long revision = -1;
};

// Two players on a loopback game server that keeps its database in a file (so it can be restarted on
// the same port and file): A plays through the game's own client and managers, with its blob cache
// open; B acts through the server's calls directly.
class RecordsServerTest : public StoreTest {
protected:
    static constexpr long long kServerNow = 2000000000;

    void SetUp() override;
    void TearDown() override;

    // Stops the server and starts a new one on the same port and database file.
    void RestartServer();
    // B logs in again with its password (after the server ended every session).
    void ReloginB();
    // A's client logs in again through the game's re-login event (its session id changes), reads its
    // login bundle as the game does, then the stores and calls the ended session cut off go on.
    void ReloginA();
    void LoadLoginBundleA();

    // B's calls, straight to the server. Each returns the reply's error name, empty on success.
    std::string RawCall(const std::string& session, const std::string& path, const std::string& query,
                        const std::string& body = "");
    std::string CreateBlob(const std::string& session, const std::string& key, const std::string& data,
                           const std::string& permission = "everyone");
    std::string StoreAs(const std::string& session, const std::string& key, const std::string& data,
                        long long revision);
    std::string StoreAsB(const std::string& key, const std::string& data, long long revision) {
        return StoreAs(sessionB, key, data, revision);
    }
    std::string AppendAsB(const std::string& key, const std::string& data);
    Held ServerHolds(const std::string& key);
    Held CacheHolds(const std::string& key);
    // The record's bytes and revision agree on the server, in A's blob cache and in A's memory.
    void ExpectAgreement(const std::string& key, const std::string& inMemory, long long memoryRevision,
                         long long revision);
    // Game G agrees everywhere, and B's queue got one "update_game" for it per stored move.
    void ExpectGameAgreement(const std::string& key, const std::string& inMemory, long long memoryRevision,
                             long long revision, int storedMoves);

    // Fault for the next call of that path and key.
    void Arm(gameserver::FaultKind kind, const std::string& path, const std::string& key, int calls = 1);
    bool AwaitIdle();

    // The client's clock agrees with the server's.
    ScopedServerClock clock{[] { return kServerNow; }};
    std::unique_ptr<gameserver::GameServer> server;
    gameserver::Options options;
    cctest::TempFolder serverFolder;
    int port = 0;
    std::unique_ptr<ScopedEnv> mainUrl;
    std::unique_ptr<ScopedEnv> dataUrl;
    std::string emailA = "a@example.test";
    std::string passwordA;
    std::string sessionA;
    unsigned long long userA = 0;
    std::string sessionB;
    std::string passwordB;
    unsigned long long userB = 0;
    int relogins = 0;
    bool reloginUnderWay = false;
    // Login bundles asked for and not yet read into the records.
    int bundlesUnread = 0;
    int multipleLoginErrors = 0;
    // Error dialogs asked for, by text key.
    std::map<std::string, int> errorDialogs;
};

}  // namespace gametest
