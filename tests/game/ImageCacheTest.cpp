/*
 * Drives the image cache with HTTP requests to a loopback picture host and follows a picture
 * through its stages: waiting, in flight, in memory as a sprite and on disk as a file. Most tests
 * ask for a picture by id, pump frames until its sprite appears and then count requests and
 * completion events. Time comes from the fixture's clock, so a timeout is reached by moving `now`
 * instead of waiting. The later tests turn to the friend list, to logout and to names or links
 * that lead out of the cache folder.
 */
#include "ImageCache.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <regex>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "ExperimentManager.h"
#include "FacebookFriendListAvailableEvent.h"
#include "ImageFetchFixture.h"
#include "LogoutEvent.h"

namespace gametest {
namespace {

// The key under which the host keeps answers and holds: the part of the address after "pictures/",
// such as "42/picture".
std::string PicturePath(long long id) {
    return std::to_string(id) + "/picture";
}

class ImageCacheTest : public ImageFetchTest {
protected:
    // Waits for the sprite in memory only. Other pictures may still be on their way, so a test
    // that counts requests usually calls Settle next.
    bool PumpUntilStored(long long id) {
        return cctest::pumpUntil([&] { return cache()->getSpriteForId(id) != nullptr; });
    }
    // The load-time experiment's variant that sends pictures through the lazy request queue.
    static void UseLazyQueue() {
        ExperimentManager* experiments = ExperimentManager::getInstance();
        experiments->RPOXExperimentCall(0);
        rapidjson::Document data;
        data.Parse(R"({"kd_load_time_optimization":{"variant":2}})");
        experiments->parseRPOXCallResponse(data);
        // If the variant were not taken up, the tests would run over the direct path without
        // noticing. A failed ASSERT leaves only this helper, but the test is still marked as
        // failed.
        ASSERT_EQ(experiments->getExperimentValue(ExperimentManager::KD_LOAD_TIME_OPTIMIZATION), 2);
    }
    // Runs frames until nothing is in flight, and a few more for anything that should not come.
    void Settle() {
        EXPECT_TRUE(cctest::pumpUntil([&] { return cache()->GetDownloadsInFlight() == 0; }));
        cctest::pumpFrames(5);
    }
};

TEST_F(ImageCacheTest, DownloadsAPictureOnceAndFindsItOnDiskInALaterRun) {
    host->Set(PicturePath(42), {200, PictureHost::Picture(10, 200, 30)});
    // Id 0 is ignored: the single event and the single request counted below both belong to 42.
    cache()->cacheImageForFBId(0);
    cache()->cacheImageForFBId(42);
    ASSERT_TRUE(PumpUntilStored(42));
    Settle();
    EXPECT_EQ(completed, std::vector<long long>{42});
    EXPECT_EQ(cache()->getSpriteForId(42)->getContentSize().width, 4);
    // PNG is lossless, so the colour read back from the file is exactly the one the host served.
    EXPECT_EQ(FirstPixel(cacheFile("42.png")), (std::vector<int>{10, 200, 30}));

    cache()->cacheImageForFBId(42);
    Settle();
    EXPECT_EQ(Requests("/pictures/"), 1);

    // A new process knows nothing in memory but finds the file.
    cache()->Reset();
    // The order of these look-ups matters: getSpriteForId sees only what is in memory, and it is
    // hasImageInCache that finds the file and makes the sprite available to the next call.
    EXPECT_EQ(cache()->getSpriteForId(42), nullptr);
    EXPECT_TRUE(cache()->hasImageInCache(42));
    EXPECT_NE(cache()->getSpriteForId(42), nullptr);
    EXPECT_FALSE(cache()->hasImageInCache(43));
}

TEST_F(ImageCacheTest, EleventhPictureWaitsForAPlaceAndArrives) {
    host->HoldAll(true);
    for (long long id = 1; id <= 11; ++id) cache()->cacheImageForFBId(id);
    cctest::pumpFrames(3);
    EXPECT_EQ(cache()->GetDownloadsInFlight(), ImageCache::kMaxDownloads);
    // Eleven ids were asked for and one waits, so the limit works out at ten places.
    EXPECT_EQ(cache()->GetWaitingDownloads(), 1u);
    // Asking again while it waits does not queue it twice.
    cache()->cacheImageForFBId(11);
    EXPECT_EQ(cache()->GetWaitingDownloads(), 1u);

    host->HoldAll(false);
    ASSERT_TRUE(PumpUntilStored(11));
    Settle();
    for (long long id = 1; id <= 11; ++id) {
        EXPECT_NE(cache()->getSpriteForId(id), nullptr) << id;
        EXPECT_FALSE(FirstPixel(cacheFile(std::to_string(id) + ".png")).empty()) << id;
    }
    EXPECT_EQ(Requests("/pictures/"), 11);
    // Screens refresh once, when the last one is in.
    EXPECT_EQ(completed, std::vector<long long>{11});
}

TEST_F(ImageCacheTest, RequestsForAPictureOnItsWayJoinIt) {
    host->Hold(PicturePath(42));
    for (int i = 0; i < 20; ++i) cache()->cacheImageForFBId(42);
    // Another id whose picture lives at the same address is answered by the same reply.
    cache()->loadImage(ImageCache::GetPictureURL(42), "43");
    EXPECT_EQ(cache()->GetDownloadsInFlight(), 1);
    EXPECT_EQ(cache()->GetWaitingDownloads(), 0u);

    host->ReleaseAll();
    ASSERT_TRUE(PumpUntilStored(42));
    ASSERT_TRUE(PumpUntilStored(43));
    Settle();
    EXPECT_EQ(Requests("/pictures/"), 1);
    EXPECT_FALSE(FirstPixel(cacheFile("42.png")).empty());
    EXPECT_FALSE(FirstPixel(cacheFile("43.png")).empty());
    // One reply stores two ids but fires one event; which of the two ids it carries is left open.
    EXPECT_EQ(completed.size(), 1u);
}

TEST_F(ImageCacheTest, SilentRepliesGiveTheirPlacesUpAfterTheTimeout) {
    // Only ids 1 to 10 are held. The reply for 11 is free to go as soon as its request reaches the
    // host.
    for (long long id = 1; id <= 10; ++id) host->Hold(PicturePath(id));
    for (long long id = 1; id <= 11; ++id) cache()->cacheImageForFBId(id);

    // One second short of the timeout nothing may change. The second added further down brings the
    // wait to exactly kReplyTimeoutSeconds, and that is already enough to free the places.
    now += ImageCache::kReplyTimeoutSeconds - 1;
    cctest::pumpFrames(3);
    EXPECT_EQ(cache()->GetDownloadsInFlight(), ImageCache::kMaxDownloads);
    EXPECT_EQ(cache()->GetWaitingDownloads(), 1u);

    now += 1;
    cctest::pumpFrames(3);
    // The ten silent downloads have left their places and the waiting picture has taken one, hence
    // one in flight and none waiting.
    EXPECT_EQ(cache()->GetDownloadsInFlight(), 1);
    EXPECT_EQ(cache()->GetWaitingDownloads(), 0u);

    // The engine's client sends one request at a time, so the waiting picture goes out behind the
    // silent ones; late replies are still stored.
    host->ReleaseAll();
    ASSERT_TRUE(PumpUntilStored(11));
    Settle();
    for (long long id = 1; id <= 11; ++id) EXPECT_NE(cache()->getSpriteForId(id), nullptr) << id;
    // Eleven in all means that a download which timed out was not requested again.
    EXPECT_EQ(Requests("/pictures/"), 11);
}

TEST_F(ImageCacheTest, UnderTheLoadTimeExperimentPicturesWaitForTheLazyQueue) {
    UseLazyQueue();
    cache()->cacheImageForFBId(7);
    // The queue keeps its requests while it is paused, so these frames bring nothing until
    // setPause(false).
    cctest::pumpFrames(10);
    EXPECT_EQ(Requests("/pictures/"), 0);

    LazyRequest::setPause(false);
    ASSERT_TRUE(PumpUntilStored(7));
    EXPECT_EQ(completed, std::vector<long long>{7});
}

TEST_F(ImageCacheTest, PicturesTheLazyQueueGivesUpOnFreeTheirPlacesInTime) {
    UseLazyQueue();
    LazyRequest::setPause(false);
    // The lazy queue drops a request whose connection fails twice without telling anyone.
    cctest::SilentSocket closed(false);
    const std::string nowhere = "http://127.0.0.1:" + std::to_string(closed.port) + "/pictures/";
    for (int id = 1; id <= ImageCache::kMaxDownloads; ++id) {
        // loadImage takes the address as it is given, so these downloads go past the picture host
        // and fill every place, which forces id 11 to wait.
        cache()->loadImage(nowhere + std::to_string(id), std::to_string(id));
    }
    cache()->cacheImageForFBId(11);
    ASSERT_TRUE(cctest::pumpUntil(
        [] { return LazyRequest::GetPendingRequests() == 0 && LazyRequest::GetQueuedRequests() == 0; }));
    // An empty lazy queue frees nothing by itself: the cache still counts the ten as under way
    // until the clock reaches the timeout.
    EXPECT_EQ(cache()->GetWaitingDownloads(), 1u);

    now += ImageCache::kReplyTimeoutSeconds;
    ASSERT_TRUE(PumpUntilStored(11));
    // The ten that were given up fire no event of their own.
    EXPECT_EQ(completed, std::vector<long long>{11});
}

struct RefusedReply {
    const char* name;
    int status;
    std::string body;
};

class ImageCacheRefusedTest : public ImageCacheTest, public ::testing::WithParamInterface<RefusedReply> {};

TEST_P(ImageCacheRefusedTest, StoresNothingAndFreesThePlace) {
    host->Set(PicturePath(5), {GetParam().status, GetParam().body});
    cache()->cacheImageForFBId(5);
    // Waits for the download to end, not for a sprite, because no sprite will come.
    Settle();
    EXPECT_EQ(cache()->GetDownloadsInFlight(), 0);
    EXPECT_EQ(cache()->getSpriteForId(5), nullptr);
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isFileExist(cacheFile("5.png")));
    EXPECT_TRUE(completed.empty());
}

// NotFound carries a valid picture, so only its status can be the reason to refuse it. The other
// three come with status 200 and fail on their bodies.
INSTANTIATE_TEST_SUITE_P(Replies, ImageCacheRefusedTest,
                         ::testing::Values(RefusedReply{"NotFound", 404, PictureHost::Picture(1, 2, 3)},
                                           RefusedReply{"Empty", 200, ""},
                                           RefusedReply{"Gif", 200, "GIF89a\x01\x00\x01\x00"},
                                           RefusedReply{"NotAnImage", 200, "<html>moved</html>"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageCacheTest, FriendPicturesAreListedOnTheFriendListAndFetchedAfterLogin) {
    FacebookImpl* social = FacebookImpl::GetInstance();
    social->onAPI("me", R"({"id":"9","name":"Own"})");
    // A friend whose picture an earlier run kept is not fetched again.
    cocos2d::Image kept;
    const std::string png = PictureHost::Picture(1, 1, 1);
    ASSERT_TRUE(kept.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
    ASSERT_TRUE(cache()->saveImageToFile(&kept, "8.png"));

    // The friend list's last page is announced to the cache.
    social->onAPI("my_friends", R"({"data":[{"id":"5"},{"id":"6"},{"id":"8"}]})");
    ASSERT_TRUE(PumpUntilStored(9));
    Settle();
    // Up to here only the player's own picture, 9, has been fetched. For friends the cache has
    // just noted the address; LoadProfilePic is what starts their downloads.
    EXPECT_EQ(Requests("/pictures/"), 1);
    EXPECT_EQ(cache()->GetFriendPictures().at("6"), ImageCache::GetPictureURL(6));

    cache()->LoadProfilePic();
    ASSERT_TRUE(PumpUntilStored(5));
    ASSERT_TRUE(PumpUntilStored(6));
    Settle();
    // The earlier request for 9 plus one each for 5 and 6. The sprite for 8 comes from the file
    // saved above.
    EXPECT_EQ(Requests("/pictures/"), 3);
    EXPECT_NE(cache()->getSpriteForId(8), nullptr);
}

// A file that cannot be opened gives an empty text, which cannot pass for the "keep me" texts the
// tests look for.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// opendir follows links and fails on plain files, so true means that a directory can be opened
// through this path.
bool FolderExists(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return false;
    closedir(dir);
    return true;
}

TEST_F(ImageCacheTest, LogoutDeletesTheFolderAndKeepsPicturesInMemory) {
    cache()->cacheImageForFBId(3);
    ASSERT_TRUE(PumpUntilStored(3));
    Settle();
    ASSERT_TRUE(FolderExists(writable.path() + ImageCache::kCacheFolderName));

    LogoutEvent logout;
    // The checks follow without pumping a frame, so the folder has to be gone by the time
    // FireEvent returns.
    EventManager::GetInstance()->FireEvent(&logout);
    EXPECT_FALSE(FolderExists(writable.path() + ImageCache::kCacheFolderName));
    // Asked by id, the sprite in memory still counts; asked by file name, the deleted file does
    // not.
    EXPECT_TRUE(cache()->hasImageInCache(3));
    EXPECT_FALSE(cache()->hasImageInBadgeCache("3.png"));

    // Until the next start the folder stays away: new pictures live in memory only.
    cache()->cacheImageForFBId(4);
    ASSERT_TRUE(PumpUntilStored(4));
    EXPECT_FALSE(FolderExists(writable.path() + ImageCache::kCacheFolderName));
}

// Links an intruder plants in the cache folder: a picture written over one replaces the link with a
// file of its own, and logout deletes the folder without reaching what the links point at.
TEST_F(ImageCacheTest, PlantedLinksLeaveFilesOutsideAlone) {
    cctest::TempFolder outside;
    const std::string precious = outside.write("precious.txt", "keep me");
    const std::string nested = outside.write("folder/inside.txt", "keep me too");
    const std::string folder = cache()->GetCacheFolder();
    // Each link tries another way out of the folder: 7.png is written by a download, kept.png by a
    // direct saveImageToFile, and "linked" is a directory that a recursive delete could walk into.
    ASSERT_EQ(symlink(precious.c_str(), (folder + "7.png").c_str()), 0);
    ASSERT_EQ(symlink(precious.c_str(), (folder + "kept.png").c_str()), 0);
    ASSERT_EQ(symlink((outside.path() + "folder").c_str(), (folder + "linked").c_str()), 0);

    host->Set(PicturePath(7), {200, PictureHost::Picture(70, 70, 70)});
    cache()->cacheImageForFBId(7);
    ASSERT_TRUE(PumpUntilStored(7));
    Settle();
    EXPECT_EQ(FirstPixel(cacheFile("7.png")), (std::vector<int>{70, 70, 70}));
    cocos2d::Image image;
    const std::string png = PictureHost::Picture(1, 1, 1);
    ASSERT_TRUE(image.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
    EXPECT_TRUE(cache()->saveImageToFile(&image, "kept.png"));
    EXPECT_EQ(FileText(precious), "keep me");

    LogoutEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);
    EXPECT_FALSE(FolderExists(folder));
    EXPECT_EQ(FileText(precious), "keep me");
    EXPECT_EQ(FileText(nested), "keep me too");
}

TEST_F(ImageCacheTest, LogoutThroughALinkedFolderKeepsWhatItPointsAt) {
    cctest::TempFolder outside;
    const std::string precious = outside.write("precious.txt", "keep me");
    std::string folder = cache()->GetCacheFolder();
    // The real folder has to go first, since symlink fails when the name is already taken.
    ASSERT_TRUE(cocos2d::FileUtils::getInstance()->removeDirectory(folder));
    // GetCacheFolder ends its path with a slash, and the link has to be created under the bare
    // name.
    folder.pop_back();
    ASSERT_EQ(symlink(outside.path().c_str(), folder.c_str()), 0);

    LogoutEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);
    EXPECT_EQ(FileText(precious), "keep me");
}

TEST_F(ImageCacheTest, NamesThatAreNotPlainFileNamesAreRefused) {
    cocos2d::Image image;
    const std::string png = PictureHost::Picture(1, 1, 1);
    ASSERT_TRUE(image.initWithImageData(reinterpret_cast<const unsigned char*>(png.data()), png.size()));
    cctest::TempFolder outside;
    // Each name breaks another rule: a step to the parent, the parent itself, no name at all, a
    // path into another folder, and 304 characters, more than the 255 bytes file systems commonly
    // allow. Saving and loading must both turn them down.
    for (const std::string& name : {std::string("../escape.png"), std::string(".."), std::string(""),
                                    "../../" + outside.path() + "x.png", std::string(300, 'a') + ".png"}) {
        EXPECT_FALSE(cache()->saveImageToFile(&image, name)) << name;
        EXPECT_EQ(cache()->loadSpriteFromFile(name), nullptr) << name;
    }
    EXPECT_FALSE(FolderExists(writable.path() + "escape.png"));
    EXPECT_FALSE(cocos2d::FileUtils::getInstance()->isFileExist(writable.path() + "escape.png"));
}

}  // namespace
}  // namespace gametest
