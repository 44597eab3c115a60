/*
 * Checks TRQZlibUtil::inflateData on data compressed here with zlib itself. One helper compresses
 * with a chosen wrapper, the other inflates and turns a refusal into the text "<failed>" after
 * checking that the outputs were left alone. The tests cover round trips, wrong or damaged input
 * and the size limit.
 */
#include "Helpers/TRQZlibUtil.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<char> compress(const std::string& plain, int windowBits) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single deflate call with Z_FINISH complete the stream.
    std::vector<char> out(deflateBound(&stream, plain.size()) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// In zlib, adding 16 to the window bits selects the gzip wrapper; 15 alone gives the zlib one.
constexpr int kGzip = 15 + 16;
constexpr int kZlib = 15;

// Inflates and returns the text, or "<failed>" with nothing handed out.
std::string inflate(const std::vector<char>& in, int limit = TRQZlibUtil::kMaxInflatedBytes) {
    char* out = nullptr;
    int size = -1;
    if (!TRQZlibUtil::inflateData(in.data(), static_cast<int>(in.size()), &out, size, limit)) {
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(size, -1);
        return "<failed>";
    }
    std::string text(out, static_cast<size_t>(size));
    // The buffer belongs to the caller, and the text has already been copied out of it.
    std::free(out);
    return text;
}

std::string pattern(size_t n) {
    std::string text;
    // The i / 13 term shifts the sequence as it goes, so it does not simply repeat every 26
    // letters: position 0 gives 'a', 1 gives 'h' and 13 gives 'o', since 92 % 26 is 14.
    for (size_t i = 0; i < n; ++i) text += static_cast<char>('a' + (i * 7 + i / 13) % 26);
    return text;
}

}  // namespace

TEST(TRQZlibUtil, InflatesAcrossSeveralSteps) {
    std::string plain = pattern(40000);
    EXPECT_EQ(inflate(compress(plain, kGzip)), plain);
    // Empty text is a success with size 0, which stays distinct from "<failed>".
    EXPECT_EQ(inflate(compress("", kGzip)), "");
}

TEST(TRQZlibUtil, RefusesOtherWrappersAndDamage) {
    std::string plain = pattern(5000);
    EXPECT_EQ(inflate(compress(plain, kZlib)), "<failed>");
    std::vector<char> gz = compress(plain, kGzip);
    std::vector<char> truncated(gz.begin(), gz.begin() + static_cast<long>(gz.size() / 2));
    EXPECT_EQ(inflate(truncated), "<failed>");
    std::vector<char> corrupt = gz;
    // The exclusive or with a non-zero value is certain to change the byte, here one in the middle
    // of the stream.
    corrupt[gz.size() / 2] ^= 0x55;
    EXPECT_EQ(inflate(corrupt), "<failed>");
    std::vector<char> plainBytes(plain.begin(), plain.end());
    EXPECT_EQ(inflate(plainBytes), "<failed>");
}

TEST(TRQZlibUtil, RefusesOutputBeyondTheLimit) {
    std::string plain(100000, 'z');
    // The limit is inclusive: exactly 100000 bytes pass.
    EXPECT_EQ(inflate(compress(plain, kGzip), 100000), plain);
    EXPECT_EQ(inflate(compress(plain, kGzip), 65536), "<failed>");
    // One byte over the default limit is enough for a refusal.
    EXPECT_EQ(inflate(compress(std::string(TRQZlibUtil::kMaxInflatedBytes + 1, 'z'), kGzip)), "<failed>");
}
