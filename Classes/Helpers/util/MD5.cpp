/*
 * Computes an MD5 digest over bytes fed in pieces of any size. Bytes gather in a 64-byte buffer,
 * and each full buffer is mixed into the four state words. The calls must run in order: update as
 * often as needed, finalize once, then hex_digest. A call out of order prints a message to stderr
 * and changes nothing.
 */
#include "Helpers/util/MD5.h"

#include <cstdio>
#include <cstring>

namespace {

// One row for each round of 16 steps, indexed by the step number.
constexpr uint32_t kShifts[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// floor(abs(sin(i + 1)) * 2^32), as the RFC tabulates them.
constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must lie between 1 and 31, since a shift by 32 is undefined; the table holds 4 to 23.
uint32_t rotateLeft(uint32_t x, uint32_t n) {
    return (x << n) | (x >> (32 - n));
}

}  // namespace

MD5::MD5() : _state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void MD5::update(const char* bytes, uint32_t length) {
    update(reinterpret_cast<const unsigned char*>(bytes), length);
}

void MD5::update(const unsigned char* bytes, uint32_t length) {
    if (_finalized) {
        std::fprintf(stderr, "MD5::update:  Can't update a finalized digest!\n");
        return;
    }
    // The fill level of the buffer is derived from the total count, so it carries over between
    // calls: after 70 bytes, 6 are waiting.
    size_t used = static_cast<size_t>((_bitCount / 8) % 64);
    // Widened before multiplying, because 2^29 bytes or more would overflow 32 bits once counted
    // in bits.
    _bitCount += static_cast<uint64_t>(length) * 8;
    for (uint32_t i = 0; i < length; ++i) {
        _buffer[used++] = bytes[i];
        if (used == 64) {
            transform(_buffer);
            used = 0;
        }
    }
}

void MD5::finalize() {
    if (_finalized) {
        std::fprintf(stderr, "MD5::finalize:  Already finalized this digest!\n");
        return;
    }
    // Saved first, since the padding goes through update and raises the count, while the digest
    // needs the length of the message alone.
    const uint64_t bits = _bitCount;
    unsigned char lengthBytes[8];
    for (int i = 0; i < 8; ++i) lengthBytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    const unsigned char one = 0x80;
    const unsigned char zero = 0;
    // A 3-byte message gets this byte and 52 zeros to reach 56, and the 8 length bytes complete
    // the block. A 56-byte message is already at 57 here, so 63 zeros carry it into a second
    // block.
    update(&one, 1);
    while ((_bitCount / 8) % 64 != 56) update(&zero, 1);
    update(lengthBytes, 8);
    // Low byte first: a state word 0x67452301 would give 01 23 45 67.
    for (int i = 0; i < 16; ++i) _digest[i] = static_cast<unsigned char>(_state[i / 4] >> (8 * (i % 4)));
    // Set last, because update refuses bytes once this is true and the padding above relies on it.
    _finalized = true;
}

std::string MD5::hex_digest() const {
    if (!_finalized) {
        std::fprintf(stderr, "MD5::hex_digest:  Can't get digest if you haven't finalized the digest!\n");
        return "";
    }
    char text[33];
    // Each call writes two digits and a terminator that the next call overwrites; the last one
    // lands at index 32, hence 33 characters.
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", _digest[i]);
    return std::string(text, 32);
}

void MD5::transform(const unsigned char block[64]) {
    uint32_t words[16];
    for (int i = 0; i < 16; ++i) {
        // Built byte by byte, low byte first, so the result does not depend on the byte order of
        // the machine.
        words[i] = static_cast<uint32_t>(block[4 * i]) | (static_cast<uint32_t>(block[4 * i + 1]) << 8) |
                   (static_cast<uint32_t>(block[4 * i + 2]) << 16) |
                   (static_cast<uint32_t>(block[4 * i + 3]) << 24);
    }
    uint32_t a = _state[0], b = _state[1], c = _state[2], d = _state[3];
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t f = 0;
        uint32_t g = 0;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            // Each round reads all 16 words in its own order: step 16 takes word 1 and step 17
            // word 6, while step 32 takes word 5.
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The old d is kept for a, and c takes b before b changes, so the order of these
        // assignments matters.
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + rotateLeft(a + f + kSines[i] + words[g], kShifts[i]);
        a = next;
    }
    // Added to the old state, not stored over it, so every block depends on those before it.
    _state[0] += a;
    _state[1] += b;
    _state[2] += c;
    _state[3] += d;
}
