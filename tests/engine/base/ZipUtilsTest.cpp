/*
 * Checks that ZipUtils inflates zlib, gzip and CCZ data, limits how much it produces, and answers
 * damaged input with a failure value and a null output pointer. Most inputs are a repeatable
 * pseudo-random sample packed by the fixtures, and the result is compared with it byte for byte.
 * Buffers come back through an out pointer and belong to the caller, so the tests receive them in
 * Inflated, which frees them.
 */
#include "base/ZipUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ImageFixtures.h"
#include "support/TempFolder.h"

using namespace cocos2d;
using cctest::Bytes;

namespace {

Bytes sample(size_t size) {
    Bytes out(size);
    uint32_t x = 12345;
    for (auto& b : out) {
        // Unsigned arithmetic wraps at 2^32, so the fixed seed gives the same bytes on every run.
        // The first step yields 3554416254, whose bits 16 to 19 make the byte 12.
        x = x * 1103515245 + 12345;
        b = static_cast<uint8_t>(x >> 16 & 0x0F);  // low entropy, so it compresses
    }
    return out;
}

// Owns what ZipUtils hands out.
struct Inflated {
    // Null by default, so the destructor's free does nothing when no buffer was handed out.
    unsigned char* data = nullptr;
    ~Inflated() { free(data); }
    Bytes bytes(ssize_t n) const { return data ? Bytes(data, data + n) : Bytes(); }
};

uint32_t xxteaMx(uint32_t sum, uint32_t y, uint32_t z, size_t p, uint32_t e, const uint32_t* key) {
    // p & 3 and e are both below 4, so their XOR picks one of the four key words.
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
}

// The enciphered container written the way the tool that makes them does: the words from offset 12
// on XORed with a keystream that is 1024 zero words enciphered with XXTEA.
Bytes encipher(Bytes ccz, const uint32_t key[4]) {
    std::vector<uint32_t> stream(1024, 0);
    const size_t n = stream.size();
    uint32_t sum = 0, z = stream[n - 1];
    // Integer division makes 52 / 1024 zero, so there are six rounds.
    for (unsigned rounds = 6 + 52 / 1024; rounds > 0; --rounds) {
        sum += 0x9e3779b9;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            // The word after the last is word 0, already changed in this round; z carries the word
            // just written to the next step.
            stream[p] += xxteaMx(sum, stream[(p + 1) % n], z, p, e, key);
            z = stream[p];
        }
    }
    ccz[3] = 'p';
    ccz[6] = ccz[7] = 0;
    // Only whole words are changed: with 30 bytes the loop covers 12 to 27 and leaves the last two
    // as they are.
    for (size_t i = 0; 12 + 4 * i + 4 <= ccz.size(); ++i) {
        uint32_t word;
        memcpy(&word, ccz.data() + 12 + 4 * i, 4);
        word ^= stream[i % n];
        memcpy(ccz.data() + 12 + 4 * i, &word, 4);
    }
    return ccz;
}

}  // namespace

TEST(ZipUtilsInflate, ZlibAndGzipBothInflateAndGrowPastTheHint) {
    const Bytes original = sample(300 * 1024);
    for (const Bytes& packed : {cctest::zlibCompress(original), cctest::gzipCompress(original)}) {
        Inflated out;
        // A hint of 1000 bytes is far below the 307200 produced, so the output buffer must grow.
        const ssize_t n = ZipUtils::inflateMemoryWithHint(
            const_cast<uint8_t*>(packed.data()), static_cast<ssize_t>(packed.size()), &out.data, 1000);
        ASSERT_EQ(n, static_cast<ssize_t>(original.size()));
        EXPECT_EQ(out.bytes(n), original);
    }
}

TEST(ZipUtilsInflate, CorruptAndTruncatedStreamsGiveNothing) {
    const Bytes packed = cctest::gzipCompress(sample(5000));
    Bytes truncated(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2));
    Bytes corrupt = packed;
    // gzip's fixed header takes ten bytes, so these flips hit what follows it.
    corrupt[12] ^= 0xFF;
    corrupt[13] ^= 0x55;
    const Bytes garbage = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
    for (const Bytes* input :
         {static_cast<const Bytes*>(&truncated), static_cast<const Bytes*>(&corrupt), &garbage}) {
        Inflated out;
        out.data = reinterpret_cast<unsigned char*>(1);  // must be reset
        EXPECT_EQ(ZipUtils::inflateMemory(const_cast<uint8_t*>(input->data()),
                                          static_cast<ssize_t>(input->size()), &out.data),
                  0);
        EXPECT_EQ(out.data, nullptr);
    }
}

// 255 KiB of gzip holding one byte more than the inflaters may produce.
std::string bombPath() {
    // The prepared file cannot follow the constant, so a changed limit stops the build until the
    // file is made anew.
    static_assert(ZipUtils::MAX_INFLATED_SIZE == 256 * 1024 * 1024,
                  "the fixture holds the limit plus one byte");
    return std::string(CC_TEST_DATA_DIR) + "/zip/bomb.gz";
}

TEST(ZipUtilsInflate, OutputBeyondTheLimitFailsCleanly) {
    std::ifstream in(bombPath(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const Bytes bomb((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An unreadable file would leave no bytes, and the call below could then return 0 for the
    // wrong reason.
    ASSERT_FALSE(bomb.empty());
    Inflated out;
    EXPECT_EQ(ZipUtils::inflateMemory(const_cast<uint8_t*>(bomb.data()), static_cast<ssize_t>(bomb.size()),
                                      &out.data),
              0);
    EXPECT_EQ(out.data, nullptr);
}

TEST(ZipUtilsGZipFile, OutputBeyondTheLimitFailsCleanly) {
    Inflated file;
    // Failure is -1 here, not 0 as in inflateMemory, since a gzip file with empty content rightly
    // gives 0.
    EXPECT_EQ(ZipUtils::inflateGZipFile(bombPath().c_str(), &file.data), -1);
    EXPECT_EQ(file.data, nullptr);
}

TEST(ZipUtilsGZipFile, ReadsWholeFilesAcrossGrowingChunks) {
    cctest::TempFolder folder;
    for (size_t size : {size_t{0}, size_t{100}, size_t{2} * 1024 * 1024}) {
        const Bytes original = sample(size);
        const std::string path = folder.write("data.gz", cctest::toString(cctest::gzipCompress(original)));
        Inflated out;
        const int n = ZipUtils::inflateGZipFile(path.c_str(), &out.data);
        ASSERT_EQ(n, static_cast<int>(size));
        EXPECT_EQ(out.bytes(n), original);
    }
    Inflated missing;
    EXPECT_EQ(ZipUtils::inflateGZipFile((folder.path() + "missing.gz").c_str(), &missing.data), -1);
}

TEST(ZipUtilsRecognition, GZipAndCCZSignatures) {
    const uint8_t gz[] = {0x1F, 0x8B};
    EXPECT_TRUE(ZipUtils::isGZipBuffer(gz, 2));
    EXPECT_FALSE(ZipUtils::isGZipBuffer(gz, 1));
    Bytes ccz = cctest::makeCCZ({1, 2, 3});
    EXPECT_TRUE(ZipUtils::isCCZBuffer(ccz.data(), static_cast<ssize_t>(ccz.size())));
    // One byte short of the 16-byte header.
    EXPECT_FALSE(ZipUtils::isCCZBuffer(ccz.data(), 15));
    ccz[3] = 'p';
    EXPECT_TRUE(ZipUtils::isCCZBuffer(ccz.data(), 16));
    ccz[3] = '?';
    EXPECT_FALSE(ZipUtils::isCCZBuffer(ccz.data(), 16));
}

TEST(ZipUtilsCCZ, InflatesToTheDeclaredLength) {
    const Bytes original = sample(10000);
    const Bytes ccz = cctest::makeCCZ(original);
    Inflated out;
    const int n = ZipUtils::inflateCCZBuffer(ccz.data(), static_cast<ssize_t>(ccz.size()), &out.data);
    ASSERT_EQ(n, 10000);
    EXPECT_EQ(out.bytes(n), original);
}

TEST(ZipUtilsCCZ, BadHeadersAndDataAreRefused) {
    const Bytes original = sample(1000);
    struct Case {
        const char* name;
        Bytes buffer;
    };
    Bytes compression = cctest::makeCCZ(original);
    compression[5] = 1;
    Bytes truncated = cctest::makeCCZ(original);
    truncated.resize(truncated.size() - 10);
    Bytes headerOnly = cctest::makeCCZ({});
    headerOnly.resize(16);
    // The second makeCCZ argument is the version and the third the declared length; 999 and 1001
    // miss the real 1000 by one on either side.
    const Case cases[] = {
        {"header only, no stream", headerOnly},
        {"version 3", cctest::makeCCZ(original, 3)},
        {"compression type 1", compression},
        {"declares less than it holds", cctest::makeCCZ(original, 2, 999)},
        {"declares more than it holds", cctest::makeCCZ(original, 2, 1001)},
        {"declares beyond the limit", cctest::makeCCZ(original, 2, ZipUtils::MAX_INFLATED_SIZE + 1)},
        {"truncated stream", truncated},
        {"enciphered without a key", cctest::makeCCZ(original, 0)},
    };
    for (const auto& c : cases) {
        Bytes buffer = c.buffer;
        // Matched by text, so renaming the row means changing it here too.
        if (std::string(c.name) == "enciphered without a key") buffer[3] = 'p';
        Inflated out;
        EXPECT_EQ(ZipUtils::inflateCCZBuffer(buffer.data(), static_cast<ssize_t>(buffer.size()), &out.data),
                  -1)
            << c.name;
        EXPECT_EQ(out.data, nullptr) << c.name;
    }
}

TEST(ZipUtilsCCZ, EncipheredContainersNeedTheApplicationKey) {
    const uint32_t key[4] = {0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654321};
    const Bytes original = sample(5000);
    const Bytes enciphered = encipher(cctest::makeCCZ(original, 0), key);
    // The key is state kept inside ZipUtils, so it must be set before the container is inflated.
    ZipUtils::setPvrEncryptionKey(key[0], key[1], key[2], key[3]);
    Inflated out;
    const int n =
        ZipUtils::inflateCCZBuffer(enciphered.data(), static_cast<ssize_t>(enciphered.size()), &out.data);
    ASSERT_EQ(n, 5000);
    EXPECT_EQ(out.bytes(n), original);

    // Replacing one of the four key words changes the keystream, so the container no longer
    // deciphers to a valid one.
    ZipUtils::setPvrEncryptionKeyPart(2, 0x11111111);
    Inflated wrong;
    EXPECT_EQ(
        ZipUtils::inflateCCZBuffer(enciphered.data(), static_cast<ssize_t>(enciphered.size()), &wrong.data),
        -1);
    ZipUtils::setPvrEncryptionKey(0, 0, 0, 0);
}
