/*
 * Runs the file downloader against a loopback server and checks when a copy on disk is reused,
 * when it is fetched again and what is left after a failure. The fixture starts the server before
 * the downloader and puts a scripted clock in place; a test then serves a file, pumps frames until
 * the callback came, and compares the files under downloads and etags and the server's GET count.
 * A hand-written server and silent sockets stand in for peers that cut a body off, never answer or
 * are gone. Later fixtures reuse the set-up for the events document.
 */
#include "FileDownloader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConfigDocuments.h"
#include "EventsJsonDownloader.h"
#include "GameServer.h"
#include "InternalFileDownloader.h"
#include "KDEventsManager.h"
#include "StaticHost.h"
#include "StoreFixture.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "engine/network/NetworkTestSupport.h"

namespace gametest {
namespace {

// code keeps its 0 until a failure arrives, and 0 is also the code of a failure without a reply,
// so a test has to look at failures as well before it reads anything into code.
struct Outcome {
    int successes = 0;
    int failures = 0;
    bool fromCache = false;
    unsigned int code = 0;
    void* userData = nullptr;
};

// The counters add up while the other fields keep the last call's values, so a callback that comes
// twice shows up in Calls(). The downloader gets a bare pointer to this object, which therefore
// has to outlive the download.
class RecordingCallback : public FileDownloader::ICallback {
public:
    void OnDownloadSuccess(bool fromCache, void* userData) override {
        ++seen.successes;
        seen.fromCache = fromCache;
        seen.userData = userData;
    }
    void OnDownloadFailed(unsigned int code, void* userData) override {
        ++seen.failures;
        seen.code = code;
        seen.userData = userData;
    }
    int Calls() const { return seen.successes + seen.failures; }
    Outcome seen;
};

std::string Gzip(const std::string& text) {
    z_stream stream{};
    // The window argument 31 is 15 + 16: the largest window, with 16 added to make zlib write a
    // gzip header and trailer instead of its own wrapper.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // The buffer is at least as large as the worst case for this input, so the single deflate call
    // with Z_FINISH can complete the stream. The string is cut to the bytes really written
    // afterwards.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The clock "Expires" dates are compared with; tests set it.
long long sNow = 0;
// Reads sNow at the time of each call, so a test can move the clock after it has been installed.
long long ScriptedNow() {
    return sNow;
}

// Sun, 06 Nov 1994 08:49:37 GMT.
constexpr long long kNov6 = 784111777;

// Leaves the other fields at their defaults, among them the content type and the length, which the
// failure cases take away on purpose.
gameserver::StaticFile File(const std::string& body,
                            std::vector<std::pair<std::string, std::string>> headers) {
    gameserver::StaticFile file;
    file.body = body;
    file.headers = std::move(headers);
    return file;
}

class FileDownloaderTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // The served pre-login document carries the event's times: on the wall clock, two fetches a
        // second apart could be served at two sizes, and the second would not be taken from the copy.
        gameserver::Options options;
        options.clock = [] { return 2000000000LL; };
        server = std::make_unique<gameserver::GameServer>(options);
        // Recording is switched on before the server starts, so the very first request is already
        // in the list BodyRequests counts. The host is connected once; tests put files into it
        // while the server runs.
        server->RecordRequests();
        gameserver::AddStaticCalls(*server, host);
        ASSERT_GT(server->Start(), 0);
        FileDownloader::Init();
        // The header's wait is counted in frames, which these tests run far faster than the wall clock:
        // on a loaded machine a loopback header could take longer than 20 s of such frames and be
        // taken for a dead host. Only the test of that wait keeps it short.
        InternalFileDownloader::headerTimeoutSeconds = 3600;
        // Every test starts at the same scripted moment, whatever an earlier test did to the
        // shared sNow.
        sNow = kNov6;
        InternalFileDownloader::SetClockForTesting(ScriptedNow);
    }
    // The downloader is shut down first, while the server and the clock it may be using still
    // exist. The limits are static and outlive the fixture, so they are put back to 20 seconds and
    // 64 MiB for the tests that follow.
    void TearDown() override {
        FileDownloader::Shutdown();
        InternalFileDownloader::headerTimeoutSeconds = 20;
        InternalFileDownloader::maxBodyBytes = 64 * 1024 * 1024;
        InternalFileDownloader::SetClockForTesting(nullptr);
        server->Stop();
        StoreTest::TearDown();
    }

    std::string Url(const std::string& name) const { return server->BaseURL() + "static/" + name; }

    // Asks for the file and runs frames until its callback came.
    Outcome Fetch(const std::string& name, const std::string& fileName = "doc.json") {
        // The callback also serves as its own user data. The waits use EXPECT, not ASSERT, because
        // a fatal assertion cannot be used in a function that returns a value.
        RecordingCallback callback;
        FileDownloader::DownloadFile(Url(name).c_str(), fileName.c_str(), &callback, &callback);
        EXPECT_TRUE(cctest::pumpUntil([&] { return callback.Calls() > 0; }));
        // The extra frames give a wrongly repeated callback time to arrive, so the count of
        // exactly one below means something.
        cctest::pumpFrames(3);
        EXPECT_EQ(callback.Calls(), 1);
        return callback.seen;
    }

    // Counts GET requests since the server started. The header requests that precede a body use
    // another method and stay out, so an unchanged count means that the copy on disk was used.
    int BodyRequests() {
        int count = 0;
        for (const auto& received : server->GetReceived()) count += received.method == "GET";
        return count;
    }

    gameserver::StaticHost host;
    std::unique_ptr<gameserver::GameServer> server;
};

TEST_F(FileDownloaderTest, FetchesAgainOnlyWhenTheValidatorOrTheSizeChanged) {
    host.Put("doc", File("first copy", {{"ETag", "\"v1\""}}));
    Outcome outcome = Fetch("doc");
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_FALSE(outcome.fromCache);
    EXPECT_EQ(readWritable("downloads/doc.json"), "first copy");
    EXPECT_EQ(readWritable("etags/doc.json"), "\"v1\"");

    outcome = Fetch("doc");
    EXPECT_TRUE(outcome.fromCache);
    // Still one GET: the second round was settled by the header reply alone.
    EXPECT_EQ(BodyRequests(), 1);

    // "second cop" is cut to 10 bytes, the length of "first copy", so the new tag is the only sign
    // that the file changed.
    host.Put("doc", File("second cop", {{"ETag", "\"v2\""}}));
    outcome = Fetch("doc");
    EXPECT_FALSE(outcome.fromCache);
    EXPECT_EQ(readWritable("downloads/doc.json"), "second cop");
    EXPECT_EQ(readWritable("etags/doc.json"), "\"v2\"");

    // Same validator, other length: the copy on disk cannot be the server's.
    host.Put("doc", File("a longer third copy", {{"ETag", "\"v2\""}}));
    outcome = Fetch("doc");
    EXPECT_FALSE(outcome.fromCache);
    EXPECT_EQ(readWritable("downloads/doc.json"), "a longer third copy");
    // The three GETs are the first fetch, the one for the changed tag and the one for the changed
    // length; the reuse in between added none.
    EXPECT_EQ(BodyRequests(), 3);
}

TEST_F(FileDownloaderTest, HeaderNamesMatchInAnyCase) {
    // The tag comes without quotes and is stored exactly as sent, so the downloader compares it as
    // plain text.
    host.Put("doc", File("body", {{"etag", "abc"}}));
    EXPECT_FALSE(Fetch("doc").fromCache);
    EXPECT_EQ(readWritable("etags/doc.json"), "abc");
    EXPECT_TRUE(Fetch("doc").fromCache);
}

TEST_F(FileDownloaderTest, WithoutValidatorsTheSizeDecides) {
    host.Put("doc", File("plain", {}));
    EXPECT_FALSE(Fetch("doc").fromCache);
    EXPECT_EQ(readWritable("etags/doc.json"), "");
    // Both sides have no validator and the length is 5 bytes each time, which is enough for the
    // copy to be reused.
    EXPECT_TRUE(Fetch("doc").fromCache);
}

TEST_F(FileDownloaderTest, ExpiresDateOnDiskDecidesAgainstTheClock) {
    // The clock stands at 6 November 08:49:37, so this date lies exactly one day ahead.
    host.Put("doc", File("body", {{"Expires", "Mon, 07 Nov 1994 08:49:37 GMT"}}));
    EXPECT_FALSE(Fetch("doc").fromCache);
    EXPECT_EQ(readWritable("etags/doc.json"), "Mon, 07 Nov 1994 08:49:37 GMT");
    // A later date on disk is trusted without comparing it with the new one.
    host.Put("doc", File("body", {{"Expires", "Tue, 08 Nov 1994 00:00:00 GMT"}}));
    EXPECT_TRUE(Fetch("doc").fromCache);
    EXPECT_EQ(BodyRequests(), 1);

    // The date on disk is no longer later than now.
    sNow = kNov6 + 24 * 3600;
    // The clock is now 784111777 + 86400 = 784198177, exactly the date on disk: reusing the copy
    // above did not store the newer date. A date equal to now already counts as expired, and this
    // fetch then writes the 8 November date.
    EXPECT_FALSE(Fetch("doc").fromCache);
    EXPECT_EQ(readWritable("etags/doc.json"), "Tue, 08 Nov 1994 00:00:00 GMT");
    EXPECT_EQ(BodyRequests(), 2);

    // What is on disk is no date at all.
    host.Put("doc", File("body", {{"ETag", "e"}}));
    // The disk holds a date and the server now sends the tag "e", so the two do not match and the
    // body is fetched. That leaves "e" on disk for the next round.
    EXPECT_FALSE(Fetch("doc").fromCache);
    host.Put("doc", File("body", {{"Expires", "Tue, 08 Nov 1994 00:00:00 GMT"}}));
    // "e" cannot be read as a date, so it is not later than the clock, and the copy is fetched
    // although its size is right. This is the fourth GET.
    EXPECT_FALSE(Fetch("doc").fromCache);
    EXPECT_EQ(BodyRequests(), 4);
}

TEST_F(FileDownloaderTest, ValidatorsLongerThanTheStoredLimitAlwaysFetch) {
    // The tag and the size are the same in both rounds, so only the length of the tag, 10 bytes
    // over the limit, can cause the second fetch.
    const std::string longTag(InternalFileDownloader::kMaxValidatorBytes + 10, 'v');
    host.Put("doc", File("body", {{"ETag", longTag}}));
    EXPECT_FALSE(Fetch("doc").fromCache);
    EXPECT_FALSE(Fetch("doc").fromCache);
    EXPECT_EQ(BodyRequests(), 2);
}

TEST_F(FileDownloaderTest, WithoutACallbackTheFilesAreStillUpdated) {
    host.Put("doc", File("silent body", {{"ETag", "s"}}));
    FileDownloader::DownloadFile(Url("doc").c_str(), "doc.json", nullptr, nullptr);
    // With no callback to wait for, the end shows in the downloader's own lists. Both have to be
    // empty, because a download moves from the pending list to the active one and looking at one
    // alone could end the wait early.
    ASSERT_TRUE(cctest::pumpUntil([] {
        return FileDownloader::_PendingDownloaders.empty() && FileDownloader::_ActiveDownloaders.empty();
    }));
    EXPECT_EQ(readWritable("downloads/doc.json"), "silent body");
    EXPECT_EQ(readWritable("etags/doc.json"), "s");
}

TEST_F(FileDownloaderTest, FollowsRedirectsToTheFile) {
    host.Put("doc", File("moved body", {{"ETag", "m"}}));
    gameserver::StaticFile moved;
    moved.redirectTo = Url("doc");
    host.Put("moved", moved);
    const Outcome outcome = Fetch("moved");
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(readWritable("downloads/doc.json"), "moved body");
    // The body is asked for at the download's own address, not at the one the header request ended at.
    const std::vector<gameserver::Received> received = server->GetReceived();
    ASSERT_FALSE(received.empty());
    std::vector<std::string> gets;
    for (const auto& request : received) {
        // The header requests also visit the redirecting address, so only GETs are kept. The first
        // one is checked because following the redirect adds another for the final address.
        if (request.method == "GET") gets.push_back(request.target);
    }
    ASSERT_FALSE(gets.empty());
    EXPECT_EQ(gets.front(), "/static/moved");
}

TEST_F(FileDownloaderTest, ALaterHeaderLineReplacesAnEarlierOneInAnyCase) {
    // Tries both spellings in the later place, so a pass cannot come from one spelling being
    // preferred over the other.
    const std::pair<const char*, const char*> orders[] = {{"ETag", "etag"}, {"etag", "ETag"}};
    for (const auto& [earlier, later] : orders) {
        // The value names the spelling and therefore differs between the two rounds. With one
        // value for both, the second round would find its tag and size on disk and be answered
        // from the copy.
        const std::string latest = std::string("new from ") + later;
        host.Put("doc", File("body", {{earlier, "old"}, {later, latest}}));
        EXPECT_FALSE(Fetch("doc").fromCache) << later;
        EXPECT_EQ(readWritable("etags/doc.json"), latest);
    }
}

TEST_F(FileDownloaderTest, AFailedBodyTransferKeepsTheOldCopyAndForgetsItsValidator) {
    const std::string url = server->BaseURL() + gameserver::kStaticBasePath + "/json/pre_login_free.json.gz";
    // Does the work of Fetch for an address outside the static host, which Fetch's Url cannot
    // build.
    auto fetch = [&url] {
        RecordingCallback callback;
        FileDownloader::DownloadFile(url.c_str(), "pre_login.json.gz", &callback, nullptr);
        EXPECT_TRUE(cctest::pumpUntil([&] { return callback.Calls() > 0; }));
        cctest::pumpFrames(3);
        EXPECT_EQ(callback.Calls(), 1);
        return callback.seen;
    };
    ASSERT_EQ(fetch().successes, 1);
    const std::string good = readWritable("downloads/pre_login.json.gz");
    ASSERT_FALSE(good.empty());
    EXPECT_TRUE(fetch().fromCache);

    // A copy of another size is fetched again; the header request is answered, the body is cut off.
    std::ofstream(writable.path() + "downloads/pre_login.json.gz", std::ios::trunc) << "older copy";
    // The zero delay is there for the header request to use up, so the dropped replies queued
    // behind it meet the body request. With the drops alone, the download would fail before it
    // ever asked for the body.
    server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::Delay, 0});
    server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::DropReply}, 8);
    const Outcome failed = fetch();
    EXPECT_EQ(failed.failures, 1);
    // The body request got no reply, so there is no status to report and the code is 0, although
    // the header request had been answered.
    EXPECT_EQ(failed.code, 0u);
    EXPECT_EQ(readWritable("downloads/pre_login.json.gz"), "older copy");
    // Opens the file instead of reading its text, since the point is that the validator is gone,
    // not merely empty.
    EXPECT_FALSE(std::ifstream(writable.path() + "etags/pre_login.json.gz").good());

    // Even a copy of the right size is no longer trusted: its validator is gone.
    server->GetFaults().Clear();
    std::ofstream(writable.path() + "downloads/pre_login.json.gz", std::ios::trunc | std::ios::binary)
        << good;
    const Outcome again = fetch();
    EXPECT_FALSE(again.fromCache);
    EXPECT_EQ(again.successes, 1);
    // The served document carries the event's times, which follow the clock: the new copy need not equal
    // the first one byte for byte.
    EXPECT_FALSE(readWritable("downloads/pre_login.json.gz").empty());
}

// The name is the static file to ask for and also the test's name suffix, so it must be made of
// characters GoogleTest accepts there. The code is the status the callback has to report.
struct FailureCase {
    const char* name;
    unsigned int code;
};

class FileDownloaderFailureTest : public FileDownloaderTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

// Every case puts the whole set of files on the host and fetches the one its parameter names.
// "missing" is never put there, which is what makes it a 404.
TEST_P(FileDownloaderFailureTest, FailsWithTheReplyStatusAndKeepsTheOldCopy) {
    gameserver::StaticFile loop;
    // Points at itself, so following it never reaches a file; the failure carries the status of
    // the redirect reply.
    loop.redirectTo = Url("loop");
    host.Put("loop", loop);
    gameserver::StaticFile nowhere;
    nowhere.redirectTo = "";
    host.Put("nowhere", nowhere);
    gameserver::StaticFile unsized = File("no length", {});
    unsized.withoutLength = true;
    host.Put("unsized", unsized);
    gameserver::StaticFile untyped = File("no type", {});
    untyped.contentType = "";
    host.Put("untyped", untyped);
    // A redirect reply without a content type is judged like any other unusable reply.
    gameserver::StaticFile untypedRedirect;
    // The target is a good file, so the missing content type is the only thing that can make this
    // redirect fail.
    untypedRedirect.redirectTo = Url("doc");
    untypedRedirect.contentType = "";
    host.Put("untypedRedirect", untypedRedirect);
    host.Put("doc", File("new copy", {}));
    std::ofstream(writable.path() + "downloads/doc.json") << "old copy";

    const Outcome outcome = Fetch(GetParam().name);
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.code, GetParam().code);
    EXPECT_EQ(readWritable("downloads/doc.json"), "old copy");
}

// Each code is the status of the reply the download gave up on: 200 where the reply succeeded but
// lacks a length or a type, 302 where the redirect could not be used or led nowhere.
INSTANTIATE_TEST_SUITE_P(Replies, FileDownloaderFailureTest,
                         ::testing::Values(FailureCase{"unsized", 200}, FailureCase{"untyped", 200},
                                           FailureCase{"missing", 404}, FailureCase{"nowhere", 302},
                                           FailureCase{"loop", 302}, FailureCase{"untypedRedirect", 302}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileDownloaderTest, UnreachableHostFailsWithZero) {
    // Takes a port from a real socket and closes it before the download starts, so that nothing is
    // listening there. The address is built first, while the port is still known.
    cctest::SilentSocket closed(false);
    RecordingCallback callback;
    const std::string url = "http://127.0.0.1:" + std::to_string(closed.port) + "/doc";
    closed.close();
    FileDownloader::DownloadFile(url.c_str(), "doc.json", &callback, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return callback.Calls() > 0; }));
    EXPECT_EQ(callback.seen.failures, 1);
    EXPECT_EQ(callback.seen.code, 0u);
}

TEST_F(FileDownloaderTest, SilentServerDoesNotHoldFramesAndTimesOutOnFrameTime) {
    // The limit is shortened before the download begins, overriding the long wait that SetUp put
    // in place for the other tests.
    InternalFileDownloader::headerTimeoutSeconds = 5;
    cctest::SilentSocket silent(true);
    RecordingCallback callback;
    const std::string url = "http://127.0.0.1:" + std::to_string(silent.port) + "/doc";
    FileDownloader::DownloadFile(url.c_str(), "doc.json", &callback, nullptr);
    // Frames keep running while the header request waits.
    cctest::pumpFrames(5);
    // Active downloads are kept under their address; finding it there shows that the request is
    // still waiting after the frames have run.
    ASSERT_EQ(FileDownloader::_ActiveDownloaders.count(url), 1u);
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // Scheduler time is fed by hand, so the test does not wait for real seconds: 4.9 is still
    // below the limit of 5, and the next 0.1 reaches it.
    scheduler->update(4.9f);
    EXPECT_EQ(callback.Calls(), 0);
    scheduler->update(0.1f);
    EXPECT_EQ(callback.seen.failures, 1);
    EXPECT_EQ(callback.seen.code, 0u);
    // A few more frames show that the timed-out download reports no second time and leaves the
    // active list.
    cctest::pumpFrames(3);
    EXPECT_EQ(callback.Calls(), 1);
    EXPECT_TRUE(FileDownloader::_ActiveDownloaders.empty());
}

// Both requests are made before any frame runs, so the second finds the first still queued under
// the same address. One GET serves both, yet each callback gets the user data given with its own
// request.
TEST_F(FileDownloaderTest, EveryRequestForAQueuedUrlGetsOneCallback) {
    host.Put("doc", File("body", {{"ETag", "e"}}));
    RecordingCallback first;
    RecordingCallback second;
    int firstData = 1;
    int secondData = 2;
    FileDownloader::DownloadFile(Url("doc").c_str(), "doc.json", &first, &firstData);
    FileDownloader::DownloadFile(Url("doc").c_str(), "doc.json", &second, &secondData);
    ASSERT_TRUE(cctest::pumpUntil([&] { return first.Calls() > 0 && second.Calls() > 0; }));
    cctest::pumpFrames(3);
    EXPECT_EQ(first.seen.successes, 1);
    EXPECT_EQ(second.seen.successes, 1);
    EXPECT_EQ(first.seen.userData, &firstData);
    EXPECT_EQ(second.seen.userData, &secondData);
    EXPECT_EQ(BodyRequests(), 1);
}

TEST_F(FileDownloaderTest, RequestForAnActiveUrlRunsAfterIt) {
    host.Put("doc", File("body", {{"ETag", "e"}}));
    RecordingCallback first;
    RecordingCallback second;
    FileDownloader::DownloadFile(Url("doc").c_str(), "doc.json", &first, nullptr);
    // The second request has to wait until the first has left the queue; made earlier, it would be
    // joined to it as in the test above.
    ASSERT_TRUE(cctest::pumpUntil([&] { return FileDownloader::_ActiveDownloaders.count(Url("doc")) > 0; }));
    FileDownloader::DownloadFile(Url("doc").c_str(), "doc.json", &second, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return second.Calls() > 0; }));
    EXPECT_FALSE(first.seen.fromCache);
    // Running after the first means finding its finished copy and tag on disk, so the second is
    // answered from there.
    EXPECT_TRUE(second.seen.fromCache);
}

TEST_F(FileDownloaderTest, UnpacksDownloadedGzipDocuments) {
    host.Put("events.json.gz", File(Gzip("{\"events\":[]}"), {{"ETag", "g"}}));
    host.Put("pre_login", File(Gzip("{\"a\":1}"), {{"ETag", "g"}}));
    ASSERT_EQ(Fetch("events.json.gz", "events.json.gz").successes, 1);
    ASSERT_EQ(Fetch("pre_login", "pre_login").successes, 1);
    // The name of the unpacked file is derived from the download's name: "events.json.gz" loses
    // its ending, while "pre_login", which has none, gains ".json".
    EXPECT_TRUE(FileDownloader::Decompress("events.json.gz"));
    EXPECT_TRUE(FileDownloader::Decompress("pre_login"));
    EXPECT_EQ(readWritable("downloads/events.json"), "{\"events\":[]}");
    EXPECT_EQ(readWritable("downloads/pre_login.json"), "{\"a\":1}");
    std::ofstream(writable.path() + "downloads/broken.gz") << "not gzip";
    EXPECT_FALSE(FileDownloader::Decompress("broken.gz"));
}

TEST_F(FileDownloaderTest, AFileAnnouncedLargerThanTheLimitIsRefusedWithoutFetchingIt) {
    InternalFileDownloader::maxBodyBytes = 100;
    std::ofstream(writable.path() + "downloads/doc.json") << "old copy";
    // One byte over the limit of 100. The length announced in the header reply is enough to refuse
    // the file, so the code is that reply's 200 and no GET is sent.
    host.Put("doc", File(std::string(101, 'n'), {{"ETag", "big"}}));
    const Outcome outcome = Fetch("doc");
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.code, 200u);
    EXPECT_EQ(BodyRequests(), 0);
    EXPECT_EQ(readWritable("downloads/doc.json"), "old copy");

    // Exactly 100 bytes still pass: the limit itself is allowed.
    host.Put("doc", File(std::string(100, 'n'), {{"ETag", "fits"}}));
    EXPECT_EQ(Fetch("doc").successes, 1);
    EXPECT_EQ(readWritable("downloads/doc.json"), std::string(100, 'n'));
}

// One file in versions, served by hand: header requests, whole bodies, bodies cut off after some bytes,
// and ranges, which it answers only while "If-Range" names the current version (a missing "If-Range"
// is answered as a range of the current version, as servers do).
class VersionedFile {
public:
    // The raw server calls Answer for each request while the test calls Set and Heads, so all
    // three take the mutex before they touch the shared fields.
    VersionedFile()
        : _server([this](const std::string& head, int connection, const std::atomic<bool>&) {
              Answer(head, connection);
          }) {}

    // A cutAfter of 0 means that the body is sent whole; any other value cuts the next body after
    // that many bytes.
    void Set(std::string content, std::string etag, size_t cutAfter = 0) {
        std::lock_guard<std::mutex> lock(_mutex);
        _content = std::move(content);
        _etag = std::move(etag);
        _cutAfter = cutAfter;
    }
    std::vector<std::string> Heads() {
        std::lock_guard<std::mutex> lock(_mutex);
        return _heads;
    }
    std::string Url() const { return _server.url("/file"); }

private:
    // Returns an empty string for an absent field. The leading line break in the search keeps
    // "Range" from matching inside "If-Range". The value starts after the name plus 4 characters,
    // two for the line break and two for the colon and space. The name must match in case.
    static std::string Field(const std::string& head, const std::string& name) {
        const size_t at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return "";
        const size_t start = at + name.size() + 4;
        return head.substr(start, head.find("\r\n", start) - start);
    }

    void Answer(const std::string& head, int connection) {
        std::lock_guard<std::mutex> lock(_mutex);
        _heads.push_back(head);
        const std::string range = Field(head, "Range");
        const std::string ifRange = Field(head, "If-Range");
        const bool ranged = range.rfind("bytes=", 0) == 0 && (ifRange.empty() || ifRange == _etag);
        // stoul stops at the dash, so "bytes=600-" gives 600. Only the start of a range is looked
        // at; the reply always runs to the end of the content.
        const size_t from = ranged ? std::stoul(range.substr(6)) : 0;
        // substr throws when its start lies beyond the end, so a start past the content is limited
        // to its size and gives an empty body.
        const std::string body = _content.substr(std::min(from, _content.size()));
        // For 1000 bytes continued from 600 the field reads "bytes 600-999/1000": the last
        // position is counted from zero, the total is not.
        std::string reply = ranged ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                         std::to_string(from) + "-" + std::to_string(_content.size() - 1) +
                                         "/" + std::to_string(_content.size()) + "\r\n"
                                   : std::string("HTTP/1.1 200 OK\r\n");
        reply += "ETag: " + _etag + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        // A header request gets the same fields without a body and returns before the cut is used
        // up, so the cut is kept for the GET that follows.
        if (head.rfind("HEAD ", 0) == 0) {
            cctest::RawServer::sendAll(connection, reply);
            return;
        }
        // The reply has already announced the full length, so sending less makes the client see a
        // broken transfer: 1000 bytes announced, 600 sent. The cut is cleared at once, and the
        // next attempt gets its whole body.
        const size_t sent = _cutAfter != 0 ? std::min(_cutAfter, body.size()) : body.size();
        _cutAfter = 0;
        cctest::RawServer::sendAll(connection, reply + body.substr(0, sent));
    }

    std::mutex _mutex;
    std::string _content;
    std::string _etag;
    size_t _cutAfter = 0;
    std::vector<std::string> _heads;
    // Declared last because members are built in order and destroyed in reverse: the mutex and the
    // strings exist before the server can call Answer and are still there until it has been
    // destroyed.
    cctest::RawServer _server;
};

struct VersionCase {
    const char* name;
    bool changes;
};

class FileDownloaderResumeTest : public FileDownloaderTest,
                                 public ::testing::WithParamInterface<VersionCase> {};

// A body cut off leaves a partial file; the next attempt continues it only while the server still has
// the version it began with, and never splices two versions.
TEST_P(FileDownloaderResumeTest, ContinuesOnlyTheVersionThePartialFileBeganWith) {
    // Both versions are 1000 bytes long, so the size cannot tell them apart, and the letter
    // changes at 600, where the first body is cut. A splice of the two would be 600 "a" followed
    // by 400 "d", which equals neither version.
    const std::string first = std::string(600, 'a') + std::string(400, 'b');
    const std::string second = std::string(600, 'c') + std::string(400, 'd');
    VersionedFile file;
    file.Set(first, "\"v1\"", 600);
    RecordingCallback cut;
    FileDownloader::DownloadFile(file.Url().c_str(), "doc.json", &cut, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return cut.Calls() > 0; }));
    ASSERT_EQ(cut.seen.failures, 1);

    const std::string expected = GetParam().changes ? second : first;
    // The new version is set without a cut. In the unchanged case nothing is set, because the
    // first attempt has already used up its cut.
    if (GetParam().changes) file.Set(second, "\"v2\"");
    RecordingCallback resumed;
    FileDownloader::DownloadFile(file.Url().c_str(), "doc.json", &resumed, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return resumed.Calls() > 0; }));
    EXPECT_EQ(resumed.seen.successes, 1);
    // Compares inside EXPECT_TRUE, so a failure does not print two texts of 1000 characters.
    EXPECT_TRUE(readWritable("downloads/doc.json") == expected);
    const std::vector<std::string> heads = file.Heads();
    ASSERT_FALSE(heads.empty());
    // The last request asks for the rest from byte 600 in both cases, even when the file has
    // changed. It is the "If-Range" tag that makes the server answer a changed file with 200 and
    // the whole body instead of a range.
    EXPECT_NE(heads.back().find("\r\nRange: bytes=600-\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Versions, FileDownloaderResumeTest,
                         ::testing::Values(VersionCase{"Unchanged", false}, VersionCase{"Changed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// seconds is the expected Unix time, with 0 standing for text that is no date.
struct DateCase {
    const char* name;
    const char* text;
    long long seconds;
};

class ExpiresTimeTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ExpiresTimeTest, ReadsImfDates) {
    EXPECT_EQ(InternalFileDownloader::ParseExpiresTime(GetParam().text), GetParam().seconds);
}

// An unknown month is read as January: 757846177 is 6 January 1994, 304 days before the first
// case. The rejected texts give 0, which is not later than the clock, so a copy stored with such a
// text is fetched again.
INSTANTIATE_TEST_SUITE_P(
    Dates, ExpiresTimeTest,
    ::testing::Values(DateCase{"Fixdate", "Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
                      DateCase{"UnknownMonthIsJanuary", "Sun, 06 Xyz 1994 08:49:37 GMT", 757846177},
                      DateCase{"MissingSeconds", "Sun, 06 Nov 1994 08:49", 0}, DateCase{"Empty", "", 0},
                      // A year far outside any date the clock can hold is no date at all.
                      DateCase{"YearBeyondRange", "Sun, 06 Nov -2147483648 08:49:37 GMT", 0},
                      DateCase{"YearTooLarge", "Sun, 06 Nov 99999999999 08:49:37 GMT", 0}),
    [](const auto& info) { return std::string(info.param.name); });

class EventsJsonDownloaderTest : public FileDownloaderTest {
protected:
    void SetUp() override {
        FileDownloaderTest::SetUp();
        // The variable needs the server's address, so it is set after the base set-up. It ends at
        // "static", and the tests put the document under "json/events.json.gz" below that.
        configUrl = std::make_unique<ScopedEnv>("CC_CONFIG_URL", (server->BaseURL() + "static").c_str());
        KDEventsManager::Reset();
    }
    // The variable is dropped before the base class stops the server it points to.
    void TearDown() override {
        KDEventsManager::Reset();
        configUrl.reset();
        FileDownloaderTest::TearDown();
    }
    // The event id the events manager holds once the document was handed over.
    void RunDownload() {
        // The marker is set anew for every run, so the wait below also notices a document whose id
        // equals the one handed over before. No document in these tests may use -99 as its id.
        KDEventsManager::_KDEventID = kNotHanded;
        EventsJsonDownloader::DownloadJson();
        ASSERT_TRUE(cctest::pumpUntil([] { return KDEventsManager::_KDEventID != kNotHanded; }));
        cctest::pumpFrames(3);
        handed.push_back(KDEventsManager::_KDEventID);
    }
    static constexpr int kNotHanded = -99;
    // Replaces the unpacked file directly, without a download, which lets a test tell it apart
    // from what the packed file contains.
    void PutUnpacked(const std::string& text) {
        std::ofstream(writable.path() + "downloads/events.json", std::ios::trunc) << text;
    }

    std::unique_ptr<ScopedEnv> configUrl;
    std::vector<int> handed;
};

TEST_F(EventsJsonDownloaderTest, UnpacksANewDocumentAndRereadsItWhenUnchanged) {
    // The two documents differ only in their id, so the list of ids shows which one was handed
    // over in each round.
    host.Put("json/events.json.gz", File(Gzip("{\"events\":{\"ID\":7}}"), {{"ETag", "e1"}}));
    RunDownload();
    EXPECT_EQ(handed, std::vector<int>({7}));
    // Unchanged on the server: the unpacked file on disk is read as it stands.
    PutUnpacked("{\"events\":{\"ID\":8}}");
    RunDownload();
    // An 8 proves that the unpacked file was read; unpacking the unchanged download again would
    // have overwritten it and given 7.
    EXPECT_EQ(handed, std::vector<int>({7, 8}));
}

TEST_F(EventsJsonDownloaderTest, FailedDownloadFallsBackToTheLastUnpackedDocument) {
    PutUnpacked("{\"events\":{\"ID\":3}}");
    // No document was put on the host, so the request fails, and the id can only come from the
    // file written above.
    RunDownload();
    EXPECT_EQ(handed, std::vector<int>({3}));
}

TEST_F(EventsJsonDownloaderTest, ANewDownloadThatDoesNotUnpackKeepsTheLastGoodDocument) {
    PutUnpacked("{\"events\":{\"ID\":4}}");
    // The download itself succeeds here and only the unpacking fails. The last check makes sure
    // that the failed attempt has not emptied or overwritten the earlier unpacked file.
    host.Put("json/events.json.gz", File("not gzip at all", {{"ETag", "bad"}}));
    RunDownload();
    EXPECT_EQ(handed, std::vector<int>({4}));
    EXPECT_EQ(readWritable("downloads/events.json"), "{\"events\":{\"ID\":4}}");
}

struct DocumentCase {
    const char* name;
    const char* text;
};

class EventsDocumentRefusedTest : public EventsJsonDownloaderTest,
                                  public ::testing::WithParamInterface<DocumentCase> {};

// Calls the parser directly, with no download involved. A refusal has to show twice: in the false
// result and in the marker, which must still be in place because nothing reached the events
// manager.
TEST_P(EventsDocumentRefusedTest, HandsNothingOver) {
    PutUnpacked(GetParam().text);
    KDEventsManager::_KDEventID = kNotHanded;
    EXPECT_FALSE(EventsJsonDownloader::ParseEventsJson());
    EXPECT_EQ(KDEventsManager::_KDEventID, kNotHanded);
}

// The documents fail at different depths: "events" is an array, "events" is absent, the root is an
// array although it holds a proper "events" object, and the text breaks off in the middle.
INSTANTIATE_TEST_SUITE_P(Documents, EventsDocumentRefusedTest,
                         ::testing::Values(DocumentCase{"EventsArray", "{\"events\":[1]}"},
                                           DocumentCase{"NoEvents", "{\"other\":{}}"},
                                           DocumentCase{"RootArray", "[{\"events\":{}}]"},
                                           DocumentCase{"Broken", "{\"events\":{"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
