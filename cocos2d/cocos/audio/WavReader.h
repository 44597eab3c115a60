#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CocosDenshion {

// Decoded sound: interleaved PCM in host byte order, 8-bit unsigned or 16-bit signed.
struct PcmData {
    int channels = 0;
    int bitsPerSample = 0;
    int sampleRate = 0;
    std::vector<uint8_t> samples;
};

// Reads RIFF/WAVE files holding little-endian linear PCM with one or two channels of 8 or 16 bits,
// the only layouts the sound engine hands to a buffer unconverted. Everything else is refused, and so is
// a file without one whole sample frame.
class WavReader {
public:
    // On failure returns false and says what was wrong and at which byte offset.
    static bool read(const uint8_t* bytes, size_t size, PcmData* out, std::string* error);
};

}  // namespace CocosDenshion
