/*
 * Checks a blob's own work without a server: how its key gives the owner, how data is stored and
 * unpacked, and how a drawing's key becomes its URL. The unpacking tests make their streams with
 * zlib directly, so the blob is measured against the library and not against itself. The URL cases
 * are a table run through one parameterised test.
 */
#include "ServerBlob.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ServerBlobOps.h"

namespace {

std::string dataOf(const ServerBlob& blob) {
    return std::string(blob.GetData().begin(), blob.GetData().end());
}

std::vector<unsigned char> compress(const std::string& text) {
    // compressBound gives the worst case, so the buffer fits; compress2 then writes the true
    // length back, and the resize below cuts the unused rest.
    uLongf length = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> out(length);
    compress2(out.data(), &length, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    out.resize(length);
    return out;
}

TEST(ServerBlobTest, KeysGiveOwnerAndRevision) {
    const ServerBlob byKey("12345:gamelist", "");
    EXPECT_EQ(byKey.GetOwnerID(), 12345u);
    EXPECT_EQ(byKey.GetRevision(), 0);
    const ServerBlob byOwner(12345, "game_%s", "abc");
    // The name is a printf format, and the owner and ":" are put before the result.
    EXPECT_EQ(byOwner.GetKey(), "12345:game_abc");
    EXPECT_EQ(byOwner.GetOwnerID(), 12345u);
    EXPECT_EQ(byOwner.GetRevision(), 1);
    // The owner is the run of digits at the very start, and only when the key has a ":". A letter
    // or a space in front gives 0, and "12x" stops at the x and gives 12.
    EXPECT_EQ(ServerBlob("12345", "").GetOwnerID(), 0u);
    EXPECT_EQ(ServerBlob("u12:user", "").GetOwnerID(), 0u);
    EXPECT_EQ(ServerBlob(" 12:user", "").GetOwnerID(), 0u);
    EXPECT_EQ(ServerBlob("12x:user", "").GetOwnerID(), 12u);
}

TEST(ServerBlobTest, KeysAreCutAt255Characters) {
    const std::string longName(400, 'n');
    const ServerBlob formatted(7, "%s", longName.c_str());
    // The "7:" in front counts towards the limit, so the name loses two more characters than the
    // limit alone would take.
    EXPECT_EQ(formatted.GetKey().size(), ServerBlob::kMaxKeyLength);
    ServerBlob set("1:a", "");
    set.SetKey(8, longName.c_str());
    EXPECT_EQ(set.GetKey().size(), ServerBlob::kMaxKeyLength);
    EXPECT_EQ(set.GetKey().substr(0, 3), "8:n");
}

TEST(ServerBlobTest, TextDataHasNoTerminator) {
    ServerBlob blob("1:a", "");
    blob.SetData(std::string("hello"));
    EXPECT_EQ(blob.GetData().size(), 5u);
}

TEST(ServerBlobTest, UnzipReplacesOnlyValidStreamsThatFit) {
    ServerBlob blob("1:gamelist", "");
    const auto packed = compress(R"({"gamelist":{}})");
    blob.SetData(packed.data(), static_cast<int>(packed.size()));
    ASSERT_TRUE(blob.UnzipData());
    EXPECT_EQ(dataOf(blob), R"({"gamelist":{}})");

    blob.SetData(std::string("not a zlib stream"));
    EXPECT_FALSE(blob.UnzipData());
    EXPECT_EQ(dataOf(blob), "not a zlib stream");

    // One byte more than the buffer holds once unpacked: the stream itself is valid, yet it is
    // refused and the packed bytes stay.
    const auto huge = compress(std::string(ServerBlob::kCompressionBufferSize + 1, 'z'));
    blob.SetData(huge.data(), static_cast<int>(huge.size()));
    EXPECT_FALSE(blob.UnzipData());
    EXPECT_EQ(blob.GetData(), huge);

    auto damaged = packed;
    damaged[damaged.size() / 2] ^= 0x55;
    // A zlib stream ends in a four-byte checksum, so cutting two bytes leaves it incomplete even
    // if the changed byte still decodes.
    damaged.resize(damaged.size() - 2);
    blob.SetData(damaged.data(), static_cast<int>(damaged.size()));
    EXPECT_FALSE(blob.UnzipData());
    EXPECT_EQ(blob.GetData(), damaged);
}

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct DrawingCase {
    const char* label;
    const char* key;
    const char* tail;
};

class DrawingURLTest : public ::testing::TestWithParam<DrawingCase> {};

// The folder is the text between the underscores, reversed and cut to five characters: "abc123xyz"
// gives "zyx32". A key with no underscore is reversed whole, and an empty middle leaves an empty
// folder. The cut comes before the escaping, so "c?b/a" counts as five.
TEST_P(DrawingURLTest, FolderIsTheReversedMiddleField) {
    const std::string url = ReadChallengeDrawingBlobOp::DrawingURL(GetParam().key);
    const std::string tail = GetParam().tail;
    // Without this a URL shorter than the tail would make the subtraction below wrap round.
    ASSERT_GE(url.size(), tail.size());
    // Only the end is compared, as the host in front depends on the settings.
    EXPECT_EQ(url.substr(url.size() - tail.size()), tail) << url;
}

// Keys are escaped like every other value in a URL: ":" travels as %3A, which the host reads back.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingURLTest,
    ::testing::Values(DrawingCase{"MiddleField", "55:drawing_abc123xyz_1", "/zyx32/55%3Adrawing_abc123xyz_1"},
                      DrawingCase{"NoUnderscore", "55:drawing", "/gniwa/55%3Adrawing"},
                      DrawingCase{"ShortMiddle", "5_ab_c", "/ba/5_ab_c"},
                      DrawingCase{"UnderscoreLast", "abc_", "//abc_"},
                      DrawingCase{"HostileKey", "1_a/b?c_#", "/c%3Fb%2Fa/1_a%2Fb%3Fc_%23"}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.label); });

}  // namespace
