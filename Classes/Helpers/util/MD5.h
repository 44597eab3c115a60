#pragma once

#include <cstdint>
#include <string>

// The RFC 1321 message digest. The server signs requests with it, so its output must match any other
// implementation byte for byte; it is not used for anything that needs collision resistance.
class MD5 {
public:
    MD5();
    void update(const unsigned char* bytes, uint32_t length);
    void update(const char* bytes, uint32_t length);
    void finalize();
    // 32 lower-case hexadecimal digits; the empty text before finalize.
    std::string hex_digest() const;

private:
    void transform(const unsigned char block[64]);

    uint32_t _state[4];
    uint64_t _bitCount = 0;
    unsigned char _buffer[64] = {};
    unsigned char _digest[16] = {};
    bool _finalized = false;
};
