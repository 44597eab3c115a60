/*
 * Checks MD5 against known digests, against itself when a text arrives in pieces, and when calls
 * come out of order. A digest takes its updates first, then finalize, then hex_digest; digestOf
 * runs that order for a whole text and gives the test in pieces its expected value.
 */
#include "Helpers/util/MD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string digestOf(const std::string& text) {
    MD5 digest;
    digest.update(text.data(), static_cast<uint32_t>(text.size()));
    digest.finalize();
    return digest.hex_digest();
}

// The test suite of RFC 1321, plus inputs that cross the 55/56/64-byte padding edges.
TEST(MD5Test, MatchesTheReferenceDigests) {
    EXPECT_EQ(digestOf(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(digestOf("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(digestOf("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(digestOf("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(digestOf("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
    EXPECT_EQ(digestOf("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              "d174ab98d277d9f5a5611c2c9f419d9f");
    EXPECT_EQ(digestOf("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    // Padding adds at least one byte and an eight-byte length: 55 + 1 + 8 fills one block exactly,
    // while 56 needs a second.
    EXPECT_EQ(digestOf(std::string(55, 'x')), "04364420e25c512fd958a70738aa8f72");
    EXPECT_EQ(digestOf(std::string(56, 'x')), "668a72d5ba17f08e62dabcafad6db14b");
    EXPECT_EQ(digestOf(std::string(64, 'x')), "c1bb4f81d892b2d57947682aeb252456");
    EXPECT_EQ(digestOf(std::string(65, 'x')), "1bc932052302d074bdec39795fe00cf6");
}

TEST(MD5Test, PiecesGiveTheSameDigestAsTheWhole) {
    const std::string text(200, 'q');
    MD5 pieces;
    // Seven does not divide 64, so pieces straddle block ends (bytes 63 to 69 cross the first),
    // and the last piece has 200 - 196 = 4 bytes.
    for (size_t at = 0; at < text.size(); at += 7) {
        const size_t n = std::min<size_t>(7, text.size() - at);
        pieces.update(text.data() + at, static_cast<uint32_t>(n));
    }
    pieces.finalize();
    EXPECT_EQ(pieces.hex_digest(), digestOf(text));
}

TEST(MD5Test, MisuseIsReportedAndChangesNothing) {
    MD5 open;
    EXPECT_EQ(open.hex_digest(), "");
    MD5 closed;
    closed.update("abc", 3);
    closed.finalize();
    // Calls after finalize are ignored, so the digest stays that of "abc".
    closed.update("more", 4);
    closed.finalize();
    EXPECT_EQ(closed.hex_digest(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
