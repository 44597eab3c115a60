#include "ServerBlobCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "ServerBlob.h"
#include "StoreFixture.h"
#include "YondelServer.h"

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

}  // namespace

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
