/*
 * Drives the downloader against loopback HTTP servers and checks what reaches the callbacks and
 * the disk. The fixture points the writable folder at a temporary one, starts a server whose
 * handlers can hold or stall a reply, and records outcomes in plain members. Task results arrive
 * while the test pumps frames, so those members need no lock, whereas the request log shared with
 * the server handlers does. Raw socket servers supply the replies that need exact control: ranges
 * that do not fit, bodies cut short and bodies without end.
 */
#include "network/Downloader.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "NetworkTestSupport.h"
#include "network/DownloaderCurl.h"
#include "platform/FileUtils.h"
#include "support/TempFolder.h"
#include "support/WaitBudget.h"

using namespace cocos2d::network;

namespace {

// A file that cannot be opened reads as an empty string and raises no error, so it is the
// comparison with the expected content that catches a missing file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Follows links, so a link whose target does not exist counts as absent.
bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Resume data as an interrupted task leaves it: the bytes received so far and, beside them, the
// validator of the reply they came with.
void putPartial(const std::string& path, const std::string& bytes, const std::string& validator) {
    // Each stream is a temporary, so its file is flushed and closed at the end of the statement,
    // before a download can look at it.
    std::ofstream(path + ".tmp", std::ios::binary) << bytes;
    std::ofstream(path + ".tmp.validator", std::ios::binary) << validator;
}

// Bytes that differ from offset to offset, so that a misplaced piece shows.
std::string patternBytes(size_t size) {
    std::string bytes(size, '\0');
    // The fixed seed gives the same sequence on each call, so a test and a server can build the
    // content separately and still agree. A shorter pattern is a prefix of a longer one.
    uint32_t state = 12345;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the byte is taken from
        // bits 16 to 23.
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Holds requests until the test lets them go, and counts how many run at once.
class Gate {
public:
    // Counts the request before it waits, so a test can see it while it is still held. The time
    // spent waiting belongs to inFlight, which is what lets maxInFlight show how many requests the
    // client had open together.
    void enter() {
        std::unique_lock<std::mutex> lock(_mutex);
        ++started;
        ++inFlight;
        maxInFlight = std::max(maxInFlight, inFlight);
        // The condition is tested before sleeping and after each wake, so a permit released early
        // is not lost, and a thread that wakes to find none left goes back to waiting.
        _changed.wait(lock, [this] { return _permits > 0; });
        --_permits;
        --inFlight;
    }
    // Permits add up and stay until used: release(6) with nobody waiting lets the next six
    // requests straight through. All waiters are woken because one call can free several.
    void release(int count) {
        std::lock_guard<std::mutex> lock(_mutex);
        _permits += count;
        _changed.notify_all();
    }
    int startedCount() {
        std::lock_guard<std::mutex> lock(_mutex);
        return started;
    }
    int maxInFlightCount() {
        std::lock_guard<std::mutex> lock(_mutex);
        return maxInFlight;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _permits = 0;
    int started = 0;
    int inFlight = 0;
    int maxInFlight = 0;
};

// One failed task as the error callback reported it, copied so that it remains after the task is
// gone.
struct Outcome {
    std::string url;
    int code = 0;
    int internalCode = 0;
    std::string text;
};

class DownloaderTest : public ::testing::Test {
protected:
    static constexpr size_t kBigSize = 256 * 1024;

    void SetUp() override {
        root = folder.path();
        // The writable folder belongs to the shared FileUtils instance, so it is set again for
        // each test. Relative storage paths are resolved against it.
        cocos2d::FileUtils::getInstance()->setWritablePath(root);

        // The number in the path comes back in the body, so the content of a file shows which
        // request filled it: /file/3 gives "file 3".
        server.server.Get(R"(/file/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
            gate.enter();
            res.set_content("file " + req.matches[1].str(), "application/octet-stream");
        });
        server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server.server.Get(
            "/big", [this](const httplib::Request& req, httplib::Response& res) { serveBig(req, res); });
        // Started last, so that no request can come in before its route is registered.
        server.start();
    }

    // Lets go of handlers that are still blocked before it stops the server. A test that ends
    // early on a failed assertion can leave a stalled reply or requests held at the gate, and 1000
    // permits are far more than the seven requests that the gate test makes.
    void TearDown() override {
        releaseInterrupted();
        gate.release(1000);
        server.stop();
    }

    // The first plain request sends half the file and then stalls; any request with a range is served
    // from the whole content (the server answers ranges itself).
    void serveBig(const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard<std::mutex> lock(bigMutex);
            // A missing header is logged as an empty string, so the log tells plain requests from
            // ranged ones and keeps their order.
            bigRanges.push_back(req.get_header_value("Range"));
        }
        // The tag is the validator that belongs beside a partial copy of this content. A test that
        // plants its own partial file for /big has to use the same value, quotes included.
        res.set_header("ETag", "\"big\"");
        if (req.has_header("Range") || !stallPlainRequests) {
            res.set_content(big, "application/octet-stream");
            return;
        }
        // The full size is announced, so a client that gets only half knows that the reply is
        // incomplete. The provider is called again as the offset grows: at 0 it writes 131072 of
        // the 262144 bytes, and at 131072 it has nothing more to send and waits.
        res.set_content_provider(big.size(), "application/octet-stream",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < big.size() / 2) {
                                         return sink.write(big.data() + offset, big.size() / 2 - offset);
                                     }
                                     std::unique_lock<std::mutex> lock(bigMutex);
                                     bigReleased.wait(lock, [this] { return bigAbort; });
                                     // Returning false makes the server give up the reply, so the
                                     // connection ends short of the announced length.
                                     return false;
                                 });
    }

    // The flag is never cleared, so after this call a plain request that would have stalled sends
    // its half and then breaks off. It is set under the lock so that a waiter cannot miss the
    // notification between its check and its sleep.
    void releaseInterrupted() {
        std::lock_guard<std::mutex> lock(bigMutex);
        bigAbort = true;
        bigReleased.notify_all();
    }

    // Routes the callbacks of a downloader into the fixture's members. The lambdas capture the
    // fixture, so the downloader must not outlive it. Two downloaders watched in one test write to
    // the same members.
    void watch(Downloader& downloader) {
        downloader.onFileTaskSuccess = [this](const DownloadTask& task) {
            successes.push_back(task.requestURL);
        };
        downloader.onTaskError = [this](const DownloadTask& task, int code, int internalCode,
                                        const std::string& text) {
            errors.push_back({task.requestURL, code, internalCode, text});
        };
        // Keeps only the latest report. Both values stay 0 until the first one, so a test can also
        // tell that no progress was delivered.
        downloader.onTaskProgress = [this](const DownloadTask&, int64_t, int64_t total, int64_t expected) {
            lastTotal = total;
            lastExpected = expected;
        };
    }

    cctest::TempFolder folder;
    std::string root;
    cctest::LoopbackServer server;
    Gate gate;
    // Comparing this through EXPECT_TRUE and == keeps a mismatch from printing 256 KB of binary
    // data.
    const std::string big = patternBytes(kBigSize);
    // Handlers read this without a lock, so a test has to set it before its first request goes
    // out.
    bool stallPlainRequests = true;
    std::mutex bigMutex;
    std::condition_variable bigReleased;
    bool bigAbort = false;
    std::vector<std::string> bigRanges;

    std::vector<std::string> successes;
    std::vector<Outcome> errors;
    int64_t lastTotal = 0;
    int64_t lastExpected = 0;
};

TEST_F(DownloaderTest, SevenTasksRunSixAtATimeAndTheSeventhStartsWithTheFirstCompletion) {
    Downloader downloader;
    watch(downloader);
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(downloader.createDownloadFileTask(server.url("/file/" + std::to_string(i)),
                                                    "files/" + std::to_string(i) + ".bin"),
                  nullptr);
    }
    ASSERT_TRUE(cctest::pumpUntil([&] { return gate.startedCount() == 6; }));
    // The extra frames give a seventh request time to show up if the limit did not hold it back.
    cctest::pumpFrames(50);
    EXPECT_EQ(gate.startedCount(), 6);

    // One permit lets one reply through, and the slot it frees goes to the seventh task. Five of
    // the first six requests are then still held along with the seventh, which is why six more
    // permits finish the run.
    gate.release(1);
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() == 1 && gate.startedCount() == 7; }));
    gate.release(6);
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() == 7; }));
    // The peak stays at 6 although 7 requests ran, because the gate counts the first one out
    // before its reply is sent and the seventh starts only after that.
    EXPECT_EQ(gate.maxInFlightCount(), 6);
    EXPECT_TRUE(errors.empty());
    for (int i = 0; i < 7; ++i) {
        const std::string path = root + "files/" + std::to_string(i) + ".bin";
        EXPECT_EQ(readFile(path), "file " + std::to_string(i));
        EXPECT_FALSE(exists(path + ".tmp"));
    }
}

TEST_F(DownloaderTest, NotFoundReportsMinusThreeWithTheStatusAndLeavesNoFile) {
    Downloader downloader;
    watch(downloader);
    downloader.createDownloadFileTask(server.url("/missing"), "missing.json");
    ASSERT_TRUE(cctest::pumpUntil([&] { return !errors.empty(); }));
    // More frames would bring out a second report for the same task or a late success.
    cctest::pumpFrames(10);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(successes.empty());
    EXPECT_EQ(errors[0].code, DownloadTask::ERROR_IMPL_INTERNAL);
    // The status is carried by the text alone: the internal code stays 0 even though the server
    // answered 404.
    EXPECT_EQ(errors[0].internalCode, 0);
    EXPECT_EQ(errors[0].text,
              "Downloader: Failed to download " + server.url("/missing") + " with status code (404)");
    EXPECT_FALSE(exists(root + "missing.json"));
    EXPECT_FALSE(exists(root + "missing.json.tmp"));
}

TEST_F(DownloaderTest, InterruptedDownloadResumesIntoAnIdenticalFile) {
    // Held by pointer so that it can be destroyed in the middle of the transfer, which is how the
    // interruption is made.
    auto* first = new Downloader();
    watch(*first);
    first->createDownloadFileTask(server.url("/big"), "big.bin");
    // The server stalls after half the content, so from here on the transfer is stuck at exactly
    // 131072 bytes.
    ASSERT_TRUE(cctest::pumpUntil([&] { return lastTotal >= static_cast<int64_t>(kBigSize / 2); }));
    EXPECT_EQ(lastExpected, static_cast<int64_t>(kBigSize));
    delete first;
    // The server is let go only after the downloader is destroyed. The other way round, the short
    // reply could reach the task and be reported as an error, which the checks below rule out.
    releaseInterrupted();
    cctest::pumpFrames(30);
    EXPECT_TRUE(successes.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(exists(root + "big.bin"));
    EXPECT_EQ(readFile(root + "big.bin.tmp"), big.substr(0, kBigSize / 2));

    Downloader second;
    watch(second);
    second.createDownloadFileTask(server.url("/big"), "big.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() == 1; }));
    EXPECT_TRUE(readFile(root + "big.bin") == big);
    EXPECT_FALSE(exists(root + "big.bin.tmp"));
    EXPECT_FALSE(exists(root + "big.bin.tmp.validator"));
    // The total includes what was already on disk: 262144, not just the 131072 bytes that the
    // second transfer carried.
    EXPECT_EQ(lastTotal, static_cast<int64_t>(kBigSize));
    EXPECT_EQ(lastExpected, static_cast<int64_t>(kBigSize));
    std::lock_guard<std::mutex> lock(bigMutex);
    // The range starts at the size of the partial file and has an open end: bytes=131072-.
    EXPECT_EQ(bigRanges.back(), "bytes=" + std::to_string(kBigSize / 2) + "-");
}

TEST_F(DownloaderTest, PartialFileTheServerWillNotContinueIsStartedAfresh) {
    stallPlainRequests = false;
    // The partial file has 524288 bytes, twice the size of the content, so a request to continue
    // it starts past the end and is answered with 416. The validator beside it is what makes the
    // task ask for a range at all.
    putPartial(root + "old.bin", std::string(kBigSize * 2, 'x'), "\"big\"");
    Downloader downloader;
    watch(downloader);
    downloader.createDownloadFileTask(server.url("/big"), "old.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0].text,
              "Downloader: Failed to download " + server.url("/big") + " with status code (416)");
    EXPECT_FALSE(exists(root + "old.bin.tmp"));
    EXPECT_FALSE(exists(root + "old.bin.tmp.validator"));

    // The first task fails but clears the resume data, so a second task for the same path finds
    // nothing to continue and fetches the whole file.
    downloader.createDownloadFileTask(server.url("/big"), "old.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() == 1; }));
    EXPECT_TRUE(readFile(root + "old.bin") == big);
}

TEST_F(DownloaderTest, ExistingDestinationIsReplaced) {
    stallPlainRequests = false;
    std::filesystem::create_directories(root + "sub");
    // Shorter than the new content and different from it, so leftovers of the old file would show
    // in the comparison.
    std::ofstream(root + "sub/data.bin") << "stale content";
    Downloader downloader;
    watch(downloader);
    downloader.createDownloadFileTask(server.url("/big"), "sub/data.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() == 1; }));
    EXPECT_TRUE(readFile(root + "sub/data.bin") == big);
}

TEST_F(DownloaderTest, NoCallbackArrivesOnceTheDownloaderIsDestroyed) {
    stallPlainRequests = false;
    auto* downloader = new Downloader();
    watch(*downloader);
    downloader->createDownloadFileTask(server.url("/big"), "done.bin");
    // The file is put in place just before the result is posted to the main thread, which is not run.
    ASSERT_TRUE(cctest::waitUntil([&] { return exists(root + "done.bin"); }));
    // The result may already be queued at this point. The frames pumped next would deliver it if
    // destroying the downloader did not cancel it.
    delete downloader;
    cctest::pumpFrames(30);
    EXPECT_TRUE(successes.empty());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(lastTotal, 0);
}

struct RefusedPath {
    const char* name;
    const char* url;
    const char* path;
    const char* text;
};

// The first two rows fail for an empty argument, the others for where the path leads. ParentInside
// goes down one folder and up two, so it ends outside: downloads/../../a.bin is the same as
// ../a.bin. Folder, Dot and DotInFolder stay inside, but name a folder and not a file.
const RefusedPath kRefused[] = {
    {"EmptyUrl", "", "a.bin", "URL or storage path is empty."},
    {"EmptyPath", "http://127.0.0.1:1/a", "", "URL or storage path is empty."},
    {"ParentFolder", "http://127.0.0.1:1/a", "../a.bin",
     "Storage path must name a file inside the writable folder."},
    {"ParentInside", "http://127.0.0.1:1/a", "downloads/../../a.bin",
     "Storage path must name a file inside the writable folder."},
    {"AbsoluteElsewhere", "http://127.0.0.1:1/a", "/tmp/a.bin",
     "Storage path must name a file inside the writable folder."},
    {"FileUrl", "http://127.0.0.1:1/a", "file:///tmp/a.bin",
     "Storage path must name a file inside the writable folder."},
    {"Folder", "http://127.0.0.1:1/a", "downloads/",
     "Storage path must name a file inside the writable folder."},
    {"Dot", "http://127.0.0.1:1/a", ".", "Storage path must name a file inside the writable folder."},
    {"DotInFolder", "http://127.0.0.1:1/a", "downloads/.",
     "Storage path must name a file inside the writable folder."},
};

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second Test base
// beside the one that DownloaderTest already has.
class DownloaderRefusal : public DownloaderTest, public ::testing::WithParamInterface<RefusedPath> {};

TEST_P(DownloaderRefusal, IsReportedBeforeCreateReturnsAndNothingIsFetched) {
    const RefusedPath& c = GetParam();
    Downloader downloader;
    watch(downloader);
    // The error callback runs inside this call, so the refusal is on record before a single frame
    // is pumped.
    EXPECT_EQ(downloader.createDownloadFileTask(c.url, c.path), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, DownloadTask::ERROR_INVALID_PARAMS);
    EXPECT_EQ(errors[0].text, c.text);
    // A refusal is reported once, and a repeat queued for later would arrive in these frames.
    cctest::pumpFrames(5);
    EXPECT_EQ(errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Paths, DownloaderRefusal, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<RefusedPath>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DownloaderTest, AbsolutePathInsideTheWritableFolderIsAccepted) {
    stallPlainRequests = false;
    Downloader downloader;
    watch(downloader);
    // An absolute path is judged by where it leads and not refused for its form, in contrast to
    // the AbsoluteElsewhere row.
    ASSERT_NE(downloader.createDownloadFileTask(server.url("/big"), root + "inside.bin"), nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() == 1; }));
    EXPECT_TRUE(readFile(root + "inside.bin") == big);
}

}  // namespace

namespace {

TEST_F(DownloaderTest, TaskWithoutStoragePathDeliversTheBytesInMemory) {
    stallPlainRequests = false;
    // Goes to the transport directly, because Downloader refuses an empty storage path before a
    // transfer starts.
    DownloaderCurl transport{DownloaderHints()};
    std::vector<unsigned char> received;
    int finished = 0;
    transport.onTaskFinish = [&](const DownloadTask&, int code, int, const std::string&,
                                 std::vector<unsigned char>& data) {
        EXPECT_EQ(code, 0);
        received = data;
        ++finished;
    };
    auto task = std::make_shared<DownloadTask>();
    task->requestURL = server.url("/big");
    // The caller owns the returned object. Declared after the transport, it is destroyed before
    // it.
    std::unique_ptr<IDownloadTask> coTask(transport.createCoTask(task, ""));
    ASSERT_TRUE(cctest::pumpUntil([&] { return finished == 1; }));
    EXPECT_TRUE(std::string(received.begin(), received.end()) == big);
}

}  // namespace

namespace {

// Counts direct entries only: a subfolder counts as one, whatever it holds. A folder that does not
// exist makes the iterator throw.
size_t fileCount(const std::string& folder) {
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// A folder link inside the writable folder must not carry a download outside it.
TEST_F(DownloaderTest, StoragePathThroughALinkLeadingOutsideIsRefused) {
    cctest::TempFolder outside;
    // Both links look alike from the writable folder and differ only in where they end: "out" in a
    // separate temporary folder, "in" in a real folder under the root.
    std::filesystem::create_directory_symlink(outside.path(), root + "out");
    std::filesystem::create_directories(root + "real");
    std::filesystem::create_directory_symlink(root + "real", root + "in");
    Downloader downloader;
    watch(downloader);
    EXPECT_EQ(downloader.createDownloadFileTask(server.url("/big"), "out/file.bin"), nullptr);
    // The folder "deeper" is not created here, so the check has to resolve the part of the path
    // that does exist, which includes the link.
    EXPECT_EQ(downloader.createDownloadFileTask(server.url("/big"), root + "out/deeper/file.bin"), nullptr);
    ASSERT_EQ(errors.size(), 2u);
    for (const Outcome& error : errors) {
        EXPECT_EQ(error.code, DownloadTask::ERROR_INVALID_PARAMS);
        EXPECT_EQ(error.text, "Storage path must name a file inside the writable folder.");
    }
    // A link that stays inside is an ordinary folder.
    stallPlainRequests = false;
    ASSERT_NE(downloader.createDownloadFileTask(server.url("/big"), "in/file.bin"), nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() == 1; }));
    EXPECT_TRUE(readFile(root + "real/file.bin") == big);
    // No entry at all, so neither a partial file nor the folder "deeper" was created on the far
    // side of the link.
    EXPECT_EQ(fileCount(outside.path()), 0u);
}

// A link planted where the partial file goes must not make the download write through it, whether
// it points at an existing file or at a name not yet taken.
TEST_F(DownloaderTest, LinkPlantedAtThePartialFileIsReplacedNotFollowed) {
    stallPlainRequests = false;
    cctest::TempFolder outside;
    const std::string secret = outside.write("secret.txt", "keep me");
    std::filesystem::create_symlink(secret, root + "victim.bin.tmp");
    std::filesystem::create_symlink(outside.path() + "planted.txt", root + "other.bin.tmp");
    Downloader downloader;
    watch(downloader);
    downloader.createDownloadFileTask(server.url("/big"), "victim.bin");
    downloader.createDownloadFileTask(server.url("/big"), "other.bin");
    // Waits for either outcome, so an error ends the wait at once and shows up in the next check.
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() + errors.size() == 2; }));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(readFile(secret), "keep me");
    EXPECT_FALSE(exists(outside.path() + "planted.txt"));
    EXPECT_TRUE(readFile(root + "victim.bin") == big);
    EXPECT_TRUE(readFile(root + "other.bin") == big);
    std::lock_guard<std::mutex> lock(bigMutex);
    // Both requests have to ask for the whole file: the 7 bytes behind the first link do not count
    // as resume data.
    for (const std::string& range : bigRanges) EXPECT_EQ(range, "");
}

// How a server answers a request to continue a partial file from byte 100.
struct ResumeAnswer {
    const char* name;
    const char* contentRange;  // null: no such field
    size_t from;               // first byte of the content sent
};

// In each row the reply is a 206 that must not be appended to the 100 bytes on disk. Two rows name
// a start other than 100 and one names none. Unparsable does send the bytes from 100 on, but its
// field gives no start to check them against, so it has to be turned down as well.
const ResumeAnswer kResumeAnswers[] = {
    {"RestartsFromZero", "bytes 0-999/1000", 0},
    {"WithoutContentRange", nullptr, 0},
    {"OtherOffset", "bytes 50-999/1000", 50},
    {"Unparsable", "bytes */1000", 100},
};

class DownloaderResume : public DownloaderTest, public ::testing::WithParamInterface<ResumeAnswer> {
protected:
    // Answers any request with a range as the row says, with status 206; a plain request gets the whole
    // content.
    void answer(const std::string& head, int connection) {
        const ResumeAnswer& row = GetParam();
        // The line break in front keeps an "If-Range" field from being taken for "Range".
        const bool ranged = head.find("\r\nRange:") != std::string::npos;
        {
            std::lock_guard<std::mutex> lock(bigMutex);
            bigRanges.push_back(ranged ? "ranged" : "");
        }
        const std::string body = ranged ? content.substr(row.from) : content;
        std::string reply = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        if (ranged && row.contentRange) reply += std::string("Content-Range: ") + row.contentRange + "\r\n";
        // The length matches the body actually sent, so the transfer itself completes and only the
        // range field can tell the client that the content does not fit.
        reply += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        cctest::RawServer::sendAll(connection, reply);
    }

    const std::string content = patternBytes(1000);
};

TEST_P(DownloaderResume, AnswerThatDoesNotContinueThePartialFileStartsItOver) {
    cctest::RawServer lying([this](const std::string& head, int connection, const std::atomic<bool>&) {
        answer(head, connection);
    });
    // The validator is needed here: without one the task would ask for the whole file at once and
    // the ranged reply would not be tried.
    putPartial(root + "resumed.bin", content.substr(0, 100), "\"c\"");
    Downloader downloader;
    watch(downloader);
    downloader.createDownloadFileTask(lying.url("/file"), "resumed.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() + errors.size() == 1; }));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(readFile(root + "resumed.bin").size(), content.size());
    EXPECT_TRUE(readFile(root + "resumed.bin") == content);
    EXPECT_FALSE(exists(root + "resumed.bin.tmp"));
    std::lock_guard<std::mutex> lock(bigMutex);
    // One task makes both requests. It drops the answer that does not fit, asks again without a
    // range and reports only the success.
    EXPECT_EQ(bigRanges, (std::vector<std::string>{"ranged", ""}));
}

INSTANTIATE_TEST_SUITE_P(Answers, DownloaderResume, ::testing::ValuesIn(kResumeAnswers),
                         [](const ::testing::TestParamInfo<ResumeAnswer>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DownloaderTest, MatchingContentRangeContinuesThePartialFile) {
    const std::string content = patternBytes(1000);
    cctest::RawServer honest([&](const std::string& head, int connection, const std::atomic<bool>&) {
        // Any other request gets the whole content with status 200, which would replace the
        // markers and fail the final comparison.
        const bool ranged = head.find("\r\nRange: bytes=100-\r\n") != std::string::npos;
        const std::string body = ranged ? content.substr(100) : content;
        cctest::RawServer::sendAll(
            connection,
            std::string(ranged ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 100-999/1000\r\n"
                               : "HTTP/1.1 200 OK\r\n") +
                "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    });
    // The partial file holds a marker where the server's bytes would be, so keeping it shows.
    putPartial(root + "kept.bin", std::string(100, '#'), "\"c\"");
    Downloader downloader;
    watch(downloader);
    downloader.createDownloadFileTask(honest.url("/file"), "kept.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() + errors.size() == 1; }));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(readFile(root + "kept.bin") == std::string(100, '#') + content.substr(100));
}

}  // namespace

namespace {

// Resume data whose validator is missing cannot show which version of the file it holds: the task
// asks for the whole file.
TEST_F(DownloaderTest, PartialFileWithoutAValidatorIsNotContinued) {
    stallPlainRequests = false;
    std::ofstream(root + "bare.bin.tmp", std::ios::binary) << std::string(100, '#');
    Downloader downloader;
    watch(downloader);
    downloader.createDownloadFileTask(server.url("/big"), "bare.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() + errors.size() == 1; }));
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(readFile(root + "bare.bin") == big);
    std::lock_guard<std::mutex> lock(bigMutex);
    // Exactly one request, and a plain one: no ranged attempt came before it.
    EXPECT_EQ(bigRanges, std::vector<std::string>{""});
}

// One file in two versions behind a hand-written server that honours "If-Range" (and, without it,
// answers any range of what it has now): the first plain request is cut off after 400 bytes.
class VersionedServer {
public:
    VersionedServer()
        : server([this](const std::string& head, int connection, const std::atomic<bool>&) {
              answer(head, connection);
          }) {}

    // Takes effect with the next request. The handler holds the same lock while it answers, so one
    // reply cannot mix two versions.
    void change() {
        std::lock_guard<std::mutex> lock(mutex);
        version = 2;
    }
    // Both versions are 1000 bytes long, so their size cannot tell them apart. A file joined from
    // the two would show as pattern bytes followed by a run of n.
    static std::string content(int of) { return of == 1 ? patternBytes(1000) : std::string(1000, 'n'); }
    std::string lastHead() {
        std::lock_guard<std::mutex> lock(mutex);
        return heads.empty() ? std::string() : heads.back();
    }

    cctest::RawServer server;

private:
    void answer(const std::string& head, int connection) {
        std::lock_guard<std::mutex> lock(mutex);
        heads.push_back(head);
        const std::string etag = "\"v" + std::to_string(version) + "\"";
        const std::string whole = content(version);
        const size_t rangeAt = head.find("\r\nRange: bytes=");
        const size_t ifRangeAt = head.find("\r\nIf-Range: ");
        // The offset 12 skips the line break, the field name and the space, so the comparison
        // starts at the tag. Without the field the range is honoured for whichever version is
        // current.
        const bool sameVersion = ifRangeAt == std::string::npos || head.compare(ifRangeAt + 12, etag.size(), etag) == 0;
        // The offset 15 skips everything up to the number, and stoul stops at the dash, so "400-"
        // gives 400. A start of 0 stands for the whole file and selects status 200 below.
        const size_t from = rangeAt != std::string::npos && sameVersion ? std::stoul(head.substr(rangeAt + 15)) : 0;
        const std::string body = whole.substr(from);
        std::string reply = from > 0 ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) +
                                           "-999/1000\r\n"
                                     : std::string("HTTP/1.1 200 OK\r\n");
        reply += "ETag: " + etag + "\r\nContent-Length: " + std::to_string(body.size()) +
                 "\r\nConnection: close\r\n\r\n";
        // Only the first reply is cut. Its head still announces all 1000 bytes, so the client sees
        // a broken transfer after 400 and not a short file.
        const bool cut = heads.size() == 1;
        cctest::RawServer::sendAll(connection, reply + (cut ? body.substr(0, 400) : body));
    }

    std::mutex mutex;
    int version = 1;
    std::vector<std::string> heads;
};

struct VersionChange {
    const char* name;
    bool changes;
};

class DownloaderVersionTest : public DownloaderTest, public ::testing::WithParamInterface<VersionChange> {};

TEST_P(DownloaderVersionTest, APartialFileIsContinuedOnlyWithItsOwnVersion) {
    VersionedServer versioned;
    Downloader downloader;
    watch(downloader);
    downloader.createDownloadFileTask(versioned.server.url("/file"), "doc.bin");
    // The broken transfer is reported as an error, but the 400 bytes stay on disk for the next
    // task.
    ASSERT_TRUE(cctest::pumpUntil([&] { return errors.size() == 1; }));
    ASSERT_EQ(readFile(root + "doc.bin.tmp").size(), 400u);

    if (GetParam().changes) versioned.change();
    downloader.createDownloadFileTask(versioned.server.url("/file"), "doc.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() == 1; }));
    EXPECT_TRUE(readFile(root + "doc.bin") == versioned.content(GetParam().changes ? 2 : 1));
    // The client sends the same request in both cases, a range from 400 with the tag of the
    // version it began with. The server's answer makes the difference: the remaining 600 bytes if
    // the version still matches, or the whole new file with status 200.
    EXPECT_NE(versioned.lastHead().find("\r\nRange: bytes=400-\r\n"), std::string::npos);
    EXPECT_NE(versioned.lastHead().find("\r\nIf-Range: \"v1\"\r\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Versions, DownloaderVersionTest,
                         ::testing::Values(VersionChange{"Unchanged", false}, VersionChange{"Changed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A server that sends body bytes for as long as the client takes them, without announcing a length,
// one piece every few milliseconds.
class EndlessServer {
public:
    // With no length announced, the client cannot know the size in advance. The loop ends when the
    // server is being stopped or when a send fails because the client has closed the connection.
    explicit EndlessServer(size_t pieceBytes)
        : server([pieceBytes](const std::string&, int connection, const std::atomic<bool>& stopping) {
              if (!cctest::RawServer::sendAll(connection, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n")) return;
              const std::string piece(pieceBytes, 'e');
              while (!stopping && cctest::RawServer::sendAll(connection, piece)) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          }) {}

    cctest::RawServer server;
};

TEST_F(DownloaderTest, ABodyPastTheSizeLimitFailsAndLeavesNoPartialFile) {
    DownloaderHints hints;
    // The limit is 65536 bytes. The content of /big announces 262144, while the endless body gives
    // no warning: four pieces of 16384 bytes reach the limit exactly and the fifth goes past it.
    hints.maxBodyBytes = 64 * 1024;
    EndlessServer endless(16 * 1024);
    Downloader downloader(hints);
    watch(downloader);
    stallPlainRequests = false;
    // Announced by its length, or found out as it comes.
    downloader.createDownloadFileTask(server.url("/big"), "announced.bin");
    downloader.createDownloadFileTask(endless.server.url("/endless"), "endless.bin");
    ASSERT_TRUE(cctest::pumpUntil([&] { return successes.size() + errors.size() == 2; }));
    EXPECT_TRUE(successes.empty());
    ASSERT_EQ(errors.size(), 2u);
    for (const Outcome& error : errors) {
        EXPECT_EQ(error.code, DownloadTask::ERROR_IMPL_INTERNAL);
        // The two tasks may fail in either order, so the expected text is built from each error's
        // own URL.
        EXPECT_EQ(error.text, "Downloader: " + error.url + " is larger than 65536 bytes");
    }
    for (const char* name : {"announced.bin", "endless.bin"}) {
        EXPECT_FALSE(exists(root + name)) << name;
        // Nothing is kept to continue from, unlike after a transfer that broke off.
        EXPECT_FALSE(exists(root + name + std::string(".tmp"))) << name;
    }
}

// The time limit is measured on a clock the test moves; the server keeps the transfer alive with a
// byte now and then, so the limit for a stretch without data never strikes.
TEST_F(DownloaderTest, ATrickleEndsAtTheTotalTimeLimitAndKeepsItsPartialFile) {
    // Atomic, so that the clock can be read on a thread other than the one that moves it.
    std::atomic<double> now{1000};
    DownloaderHints hints;
    hints.totalTimeoutInSeconds = 30;
    hints.clock = [&now] { return now.load(); };
    EndlessServer trickle(1);
    Downloader downloader(hints);
    watch(downloader);
    downloader.createDownloadFileTask(trickle.server.url("/slow"), "slow.bin");
    // The bytes received show that the transfer is under way before the clock moves, so its time
    // counts from 1000.
    ASSERT_TRUE(cctest::pumpUntil([&] { return lastTotal >= 2; }));
    // One second short of the limit. The frames that follow give a premature timeout the chance to
    // show.
    now = now + 29;
    cctest::pumpFrames(30);
    EXPECT_TRUE(errors.empty());

    // The clock now stands at 1030, so the limit has to strike at exactly 30 seconds and not only
    // beyond them.
    now = now + 1;
    ASSERT_TRUE(cctest::pumpUntil([&] { return !errors.empty(); }));
    EXPECT_TRUE(successes.empty());
    EXPECT_EQ(errors[0].text, "Downloader: " + trickle.server.url("/slow") + " took longer than 30 seconds");
    EXPECT_FALSE(exists(root + "slow.bin"));
    EXPECT_TRUE(exists(root + "slow.bin.tmp"));
}

}  // namespace
