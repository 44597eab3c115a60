#pragma once

#include <sys/types.h>

#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Inflates zlib and gzip data and unwraps the engine's compressed asset container (CCZ: a 16-byte
// big-endian header and a zlib stream). Failures are reported only through the return value and a
// null output; no partial data is ever handed out.
class ZipUtils {
public:
    // No inflated result may be larger than this: real assets stay far below it, while a tiny
    // hostile download could otherwise expand until memory runs out.
    static constexpr ssize_t MAX_INFLATED_SIZE = 256 * 1024 * 1024;

    // Inflates zlib or gzip data into a malloc'd buffer (the caller frees it); returns the inflated
    // length, or 0 with *out null on any failure.
    static ssize_t inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out,
                                         ssize_t outLengthHint);
    static ssize_t inflateMemory(unsigned char* in, ssize_t inLength, unsigned char** out);

    // Reads and inflates a whole gzip file; returns its length, or -1 with *out null on failure.
    static int inflateGZipFile(const char* path, unsigned char** out);

    static bool isGZipBuffer(const unsigned char* buffer, ssize_t length);
    static bool isCCZBuffer(const unsigned char* buffer, ssize_t length);

    // Returns the header's uncompressed length with the data in a malloc'd *out, or -1 with *out
    // null when the header is wrong, the data does not inflate to exactly that length, or an
    // enciphered buffer comes without a key.
    static int inflateCCZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out);

    // The 128-bit key of enciphered ('p') CCZ files, in four 32-bit parts (index 0 to 3).
    static void setPvrEncryptionKeyPart(int index, unsigned int value);
    static void setPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                    unsigned int keyPart4);

private:
    static bool decipherCCZ(uint32_t* words, size_t count);
};

NS_CC_END
