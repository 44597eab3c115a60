/*
 * Decodes Base64 text by gathering four 6-bit values into 24 bits and writing them out as three
 * bytes. base64Decode() owns the buffer until it succeeds, and decodeInto() fills it without
 * bounds checks, relying on the size chosen there.
 */
#include "base/Base64.h"

#include <cstdio>
#include <cstdlib>

NS_CC_BEGIN

namespace {

// The sextet of a character of the standard alphabet, or -1.
int sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes into out (which has room for the worst case); false on a dangling single character.
bool decodeInto(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength) {
    unsigned int written = 0;
    unsigned int bits = 0;
    // Counts the sextets held in bits; it returns to 0 after each full group of four.
    int pending = 0;
    for (unsigned int i = 0; i < inLength; ++i) {
        if (in[i] == '=') {
            if (pending == 1) {
                fprintf(stderr, "base64Decode: encoding incomplete: at least 2 bits missing\n");
                return false;
            }
            // Two sextets carry 12 bits, of which the low 4 are padding: "QQ=" gives 1040, and
            // 1040 >> 4 is 65. Those three characters get a buffer of exactly 1 byte, which is why
            // the allocation adds one.
            if (pending == 2) out[written++] = static_cast<unsigned char>(bits >> 4);
            if (pending == 3) {
                out[written++] = static_cast<unsigned char>(bits >> 10);
                out[written++] = static_cast<unsigned char>(bits >> 2);
            }
            break;
        }
        int value = sextet(in[i]);
        if (value < 0) continue;
        bits = (bits << 6) | static_cast<unsigned int>(value);
        if (++pending < 4) continue;
        out[written++] = static_cast<unsigned char>(bits >> 16);
        out[written++] = static_cast<unsigned char>(bits >> 8);
        out[written++] = static_cast<unsigned char>(bits);
        bits = 0;
        pending = 0;
    }
    *outLength = written;
    return true;
}

}  // namespace

// Empty input still allocates one byte, so 0 with a non-null *out means that nothing was decoded,
// and the caller must still free it.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out) {
    *out = static_cast<unsigned char*>(malloc(inLength / 4 * 3 + 1));
    if (!*out) return 0;
    unsigned int outLength = 0;
    if (!decodeInto(in, inLength, *out, &outLength)) {
        printf("Base64Utils: error decoding\n");
        free(*out);
        *out = nullptr;
        return 0;
    }
    return static_cast<int>(outLength);
}

NS_CC_END
