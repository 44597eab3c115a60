#include "DownloadedFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "StoreFixture.h"
#include "support/ImageFixtures.h"
#include "support/PeakHeap.h"

namespace gametest {
namespace {

constexpr size_t kKiB = 1024;
constexpr size_t kMiB = 1024 * kKiB;

// The gzip file of the text, packed fast: the large inputs here are noise that does not pack anyway.
std::string Gzip(const std::string& text) {
    return cctest::toString(cctest::gzipCompress(cctest::Bytes(text.begin(), text.end()), 1));
}

// Bytes that do not compress, from a fixed seed.
std::string Noise(size_t size) {
    std::string bytes(size, '\0');
    uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

// Text that compresses well, with every line different.
std::string Lines(size_t size) {
    std::string text;
    text.reserve(size + 32);
    for (int line = 0; text.size() < size; ++line) {
        text += "{\"line\":";
        text += std::to_string(line);
        text += "}\n";
    }
    text.resize(size);
    return text;
}

class DownloadedFileTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        std::filesystem::create_directories(DownloadedFile::GetDownloadsPath());
        Put("doc.json", "old copy");
    }
    void TearDown() override {
        DownloadedFile::maxInflatedBytes = 64 * kMiB;
        StoreTest::TearDown();
    }
    void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(DownloadedFile::GetDownloadsPath() + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Unpacked() { return readWritable("downloads/doc.json"); }
    bool PartLeft() { return std::filesystem::exists(DownloadedFile::GetDownloadsPath() + "doc.json.part"); }
};

// The content is made when its test runs: made at registration, megabytes of it cost every start of
// the program, whichever tests it runs.
struct PackedCase {
    const char* name;
    std::string (*make)(size_t);
    size_t size;
    size_t cap;
    bool unpacks;
};

class DownloadedFileMemoryTest : public DownloadedFileTest, public ::testing::WithParamInterface<PackedCase> {};

// Whatever the size of the packed file or of what it unpacks to, unpacking holds only small pieces in
// memory; what is over the cap is refused and the good copy stays.
TEST_P(DownloadedFileMemoryTest, UnpacksAsAStreamWithBoundedMemory) {
    const PackedCase& row = GetParam();
    const std::string content = row.make(row.size);
    Put("doc.json.gz", Gzip(content));
    DownloadedFile::maxInflatedBytes = row.cap;
    bool unpacked = false;
    size_t rise = 0;
    {
        cctest::PeakHeap peak;
        unpacked = DownloadedFile::Decompress("doc.json.gz");
        rise = peak.Rise();
    }
    EXPECT_EQ(unpacked, row.unpacks);
    EXPECT_TRUE(Unpacked() == (row.unpacks ? content : std::string("old copy")));
    EXPECT_FALSE(PartLeft());
    if (!cctest::PeakHeap::Available()) GTEST_SKIP() << "the heap is measured in the sanitized build only";
    EXPECT_LT(rise, 1 * kMiB);
}

INSTANTIATE_TEST_SUITE_P(Files, DownloadedFileMemoryTest,
                         ::testing::Values(PackedCase{"LargeUnderTheCap", Lines, 6 * kMiB, 8 * kMiB, true},
                                           PackedCase{"PackedOverTheCap", Noise, 3 * kMiB, 256 * kKiB, false},
                                           PackedCase{"UnpackedOverTheCap", Lines, 3 * kMiB, 256 * kKiB, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A disk that takes only the first bytes of a file: the kernel's file size limit fails every write
// beyond it, as a full disk would. The signal such a write raises is ignored while it is in force.
class SmallDisk {
public:
    explicit SmallDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_old);
        _oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = _old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~SmallDisk() {
        setrlimit(RLIMIT_FSIZE, &_old);
        std::signal(SIGXFSZ, _oldSignal);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    rlimit _old{};
    void (*_oldSignal)(int) = nullptr;
};

// A small file is written out only as it is closed: a write error there must fail the unpacking, and
// the cut file must never replace the good one.
TEST_F(DownloadedFileTest, AWriteErrorAtTheEndKeepsTheOldFile) {
    const std::string fresh = Lines(600);
    Put("doc.json.gz", Gzip(fresh));
    bool unpacked = true;
    bool replaced = true;
    {
        SmallDisk disk(100);
        unpacked = DownloadedFile::Decompress("doc.json.gz");
        replaced = DownloadedFile::ReplaceFile(DownloadedFile::GetDownloadsPath() + "doc.json", fresh);
    }
    EXPECT_FALSE(unpacked);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(Unpacked(), "old copy");
    EXPECT_FALSE(PartLeft());

    EXPECT_TRUE(DownloadedFile::Decompress("doc.json.gz"));
    EXPECT_EQ(Unpacked(), fresh);
}

}  // namespace
}  // namespace gametest
