#include "ServerBlobCache.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "Helpers/SqliteUtil.h"
#include "ServerBlob.h"
#include "StoreFixture.h"
#include "YondelServer.h"
#include "platform/FileUtils.h"

namespace {

long long sNow = 1700000000;

class ServerBlobCacheTest : public gametest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        ServerBlobCache::Close();
        sNow = 1700000000;
    }
    void TearDown() override {
        ServerBlobCache::Close();
        StoreTest::TearDown();
    }

    gametest::ScopedServerClock clock{[] { return sNow; }};
    ServerBlobCache* cache = ServerBlobCache::GetInstance();
};

std::string dataOf(const ServerBlob& blob) {
    return std::string(blob.GetData().begin(), blob.GetData().end());
}

// A running game's writes: records of many sizes stored over and dropped, one byte to the pipe after each.
[[noreturn]] void WriteUntilKilled(int progress) {
    ServerBlobCache* cache = ServerBlobCache::GetInstance();
    cache->Open();
    std::mt19937 draw(static_cast<unsigned>(getpid()));
    for (int write = 0;; ++write) {
        const std::string key = "1:game_" + std::to_string(draw() % 60);
        if (draw() % 10 < 3) {
            cache->Invalidate(key.c_str());
        } else {
            ServerBlob blob(key.c_str(), "");
            blob.SetData(std::string(100 + draw() % 30000, static_cast<char>('a' + write % 26)));
            cache->SaveBlob(&blob);
        }
        const char byte = 0;
        if (::write(progress, &byte, 1) != 1) _exit(1);
    }
}

}  // namespace

// The phone ends an app at any moment, and what a run keeps here (changes the server has not taken
// yet) is what the next start sends. A kill between the pages of one write left a damaged file without
// a journal, and the next open replaced it with an empty one: every kept change was gone.
TEST_F(ServerBlobCacheTest, AKillDuringAWriteLeavesWhatWasKept) {
    cache->Clear();
    ServerBlob kept("1:unsent:1:gamelist", "");
    kept.SetData("[\"kept\"]");
    cache->SaveBlob(&kept);
    ServerBlobCache::Close();
    std::mt19937 draw(20261217);
    for (int round = 0; round < 20; ++round) {
        int progress[2];
        ASSERT_EQ(pipe(progress), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(progress[0]);
            WriteUntilKilled(progress[1]);
        }
        close(progress[1]);
        // The kill lands while the child is in the write after the last one it told of.
        const int writes = std::uniform_int_distribution<int>(1, 40)(draw);
        char byte = 0;
        for (int told = 0; told < writes && read(progress[0], &byte, 1) == 1; ++told) {
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(progress[0]);

        cache->Open();
        ServerBlob loaded("1:unsent:1:gamelist", "");
        ASSERT_TRUE(cache->LoadBlob(&loaded)) << "the kept change is gone after kill " << round + 1;
        EXPECT_EQ(dataOf(loaded), "[\"kept\"]");
        ServerBlobCache::Close();
    }
}

TEST_F(ServerBlobCacheTest, EveryLookupMissesUntilTheFirstClear) {
    ServerBlob saved("77:gamelist", "");
    saved.SetRevision(5);
    saved.SetData("{\"games\":[]}");
    EXPECT_TRUE(cache->SaveBlob(&saved));

    ServerBlob loaded("77:gamelist", "");
    EXPECT_FALSE(cache->LoadBlob(&loaded));
    EXPECT_EQ(loaded.GetRevision(), 0);
    EXPECT_TRUE(loaded.GetData().empty());
    EXPECT_FALSE(cache->UpdateTimestamp("77:gamelist"));
    EXPECT_FALSE(cache->Invalidate("77:gamelist"));

    cache->Clear();
    EXPECT_FALSE(cache->LoadBlob(&loaded)) << "Clear starts from an empty file";
    EXPECT_TRUE(cache->SaveBlob(&saved));
    ASSERT_TRUE(cache->LoadBlob(&loaded));
    EXPECT_EQ(loaded.GetRevision(), 5);
    EXPECT_EQ(dataOf(loaded), "{\"games\":[]}");
    EXPECT_EQ(loaded.GetCacheTimestamp(), 1700000000);
}

TEST_F(ServerBlobCacheTest, TheFileLivesInTheWritableFolderNotTheWorkingDirectory) {
    cctest::TempFolder elsewhere;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(elsewhere.path().c_str()), 0);
    cache->Clear();
    ServerBlob blob(9, "user");
    blob.SetData(std::string("\x00\x01\x02", 3));
    cache->SaveBlob(&blob);
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_NE(readWritable("blobcache.db3").find("9:user"), std::string::npos);
    EXPECT_EQ(access((elsewhere.path() + "blobcache.db3").c_str(), F_OK), -1);
}

// Revisions grow past 32 bits on a long-lived server; a narrowed copy would send a compare-and-store
// with a revision the server never had.
TEST_F(ServerBlobCacheTest, RevisionsBeyond32BitsComeBackWholeFromTheFile) {
    cache->Clear();
    for (const long long revision : {0x1'8000'0001LL, 0x7FFF'FFFF'FFFF'FFFFLL}) {
        ServerBlob blob("1:game_a", "");
        blob.SetRevision(revision);
        blob.SetData("x");
        cache->SaveBlob(&blob);
        ServerBlobCache::Close();
        cache->Open();
        ServerBlob loaded("1:game_a", "");
        ASSERT_TRUE(cache->LoadBlob(&loaded));
        EXPECT_EQ(loaded.GetRevision(), revision);
    }
}

TEST_F(ServerBlobCacheTest, TouchingAndInvalidating) {
    cache->Clear();
    EXPECT_TRUE(cache->UpdateTimestamp("no:such:key"));

    ServerBlob blob("3:incfeature", "");
    blob.SetData("features");
    cache->SaveBlob(&blob);
    sNow += 90;
    EXPECT_TRUE(cache->UpdateTimestamp("3:incfeature"));
    ServerBlob loaded("3:incfeature", "");
    ASSERT_TRUE(cache->LoadBlob(&loaded));
    EXPECT_EQ(loaded.GetCacheTimestamp(), 1700000090);

    EXPECT_TRUE(cache->Invalidate("3:incfeature"));
    ServerBlob missed("3:incfeature", "");
    EXPECT_FALSE(cache->LoadBlob(&missed));
}

TEST_F(ServerBlobCacheTest, ADamagedFileIsReplacedByAnEmptyOne) {
    writable.write("blobcache.db3", std::string(4096, 'z'));
    cache->Clear();
    ServerBlob blob("4:user", "");
    blob.SetData("fresh");
    cache->SaveBlob(&blob);
    ServerBlob loaded("4:user", "");
    ASSERT_TRUE(cache->LoadBlob(&loaded));
    EXPECT_EQ(dataOf(loaded), "fresh");
}

// Another process holding the file's lock past the wait used to count as damage: the cache was deleted
// with every blob in it. A busy file is left as it is and read at the next open.
TEST_F(ServerBlobCacheTest, AFileThatIsOnlyBusyIsKeptForTheNextOpen) {
    cache->Clear();
    ServerBlob blob("5:game_kept", "");
    blob.SetRevision(3);
    blob.SetData("kept");
    cache->SaveBlob(&blob);
    ServerBlobCache::Close();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((cocos2d::FileUtils::getInstance()->getWritablePath() + "blobcache.db3").c_str(),
                           &other),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "begin exclusive;", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        gametest::ScopedBusyWait giveUpAtOnce([](int) { return false; });
        cache->Open();
        ServerBlob whileBusy("5:game_kept", "");
        EXPECT_FALSE(cache->LoadBlob(&whileBusy)) << "the cache is not used while another process holds it";
    }
    sqlite3_exec(other, "rollback;", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    cache->Open();
    ServerBlob loaded("5:game_kept", "");
    ASSERT_TRUE(cache->LoadBlob(&loaded));
    EXPECT_EQ(dataOf(loaded), "kept");
    EXPECT_EQ(loaded.GetRevision(), 3);
}

TEST(ServerBlobTest, KeysAndOwners) {
    ServerBlob byKey("12345:game_abc", "bucket");
    EXPECT_EQ(byKey.GetOwnerID(), 12345u);
    EXPECT_EQ(byKey.GetRevision(), 0);
    EXPECT_EQ(byKey.GetBucket(), "bucket");
    ServerBlob byOwner(678, "gamelist");
    EXPECT_EQ(byOwner.GetKey(), "678:gamelist");
    EXPECT_EQ(byOwner.GetOwnerID(), 678u);
    EXPECT_EQ(byOwner.GetRevision(), 1);
}
