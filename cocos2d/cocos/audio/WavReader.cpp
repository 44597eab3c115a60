/*
 * Turns the bytes of a WAVE file into PcmData. read() checks the RIFF header, walks the chunk list
 * until it has the first fmt and the first data chunk, in either order, then lets readFormat()
 * judge the layout before copying samples. Chunks only point into the caller's bytes; the sole
 * copy is the final assign. The output is written after the last check, so a failed read leaves it
 * as it was.
 */
#include "audio/WavReader.h"

#include <bit>
#include <climits>
#include <cstring>

namespace CocosDenshion {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kChunkHeaderSize = 8;
constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kPcmFmtSize = 16;
constexpr size_t kExtensibleFmtSize = 40;
// The sub-format GUID of an extensible header starts with the plain format tag.
constexpr size_t kSubFormatOffset = 24;

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Returns false so that a caller can report and leave in one statement; a null error just drops
// the text.
bool fail(std::string* error, const std::string& what, size_t offset) {
    if (error) *error = what + " at offset " + std::to_string(offset);
    return false;
}

struct Chunk {
    size_t offset = 0;  // of the chunk header
    const uint8_t* body = nullptr;
    size_t size = 0;  // bytes present, which a truncated file may make smaller than declared
};

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
};

// Offsets in messages count from the chunk header, 8 bytes before the body: bits per sample, at
// body + 14, is reported at offset + 22.
bool readFormat(const Chunk& fmt, Format* format, std::string* error) {
    if (fmt.size < kPcmFmtSize) return fail(error, "fmt chunk shorter than 16 bytes", fmt.offset);
    format->tag = le16(fmt.body);
    format->channels = le16(fmt.body + 2);
    // Masking off the top bit keeps the int from going negative; a rate of 0x80000000 becomes 0
    // and is refused below.
    format->sampleRate = static_cast<int>(le32(fmt.body + 4) & INT_MAX);
    format->bits = le16(fmt.body + 14);
    if (format->tag == kFormatExtensible) {
        if (fmt.size < kExtensibleFmtSize) return fail(error, "extensible fmt chunk too short", fmt.offset);
        format->tag = le16(fmt.body + kSubFormatOffset);
    }
    if (format->tag != kFormatPcm) return fail(error, "sample format is not linear PCM", fmt.offset + 8);
    if (format->channels < 1 || format->channels > 2)
        return fail(error, "channel count must be 1 or 2", fmt.offset + 10);
    if (format->sampleRate == 0) return fail(error, "sample rate is 0", fmt.offset + 12);
    if (format->bits != 8 && format->bits != 16)
        return fail(error, "bits per sample must be 8 or 16", fmt.offset + 22);
    return true;
}

void toHostOrder(PcmData* pcm) {
    if constexpr (std::endian::native == std::endian::big) {
        if (pcm->bitsPerSample != 16) return;
        for (size_t i = 0; i + 1 < pcm->samples.size(); i += 2)
            std::swap(pcm->samples[i], pcm->samples[i + 1]);
    }
}

}  // namespace

// The size stored in bytes 4 to 7 of the header is not consulted; the real size bounds the walk.
bool WavReader::read(const uint8_t* bytes, size_t size, PcmData* out, std::string* error) {
    if (size < kRiffHeaderSize) return fail(error, "file shorter than a RIFF header", 0);
    if (std::memcmp(bytes, "RIFX", 4) == 0) return fail(error, "big-endian (RIFX) samples", 0);
    if (std::memcmp(bytes, "RIFF", 4) != 0) return fail(error, "no RIFF signature", 0);
    if (std::memcmp(bytes + 8, "WAVE", 4) != 0) return fail(error, "RIFF form is not WAVE", 8);

    Chunk fmt;
    Chunk data;
    bool haveFmt = false;
    bool haveData = false;
    size_t pos = kRiffHeaderSize;
    while (pos + kChunkHeaderSize <= size && !(haveFmt && haveData)) {
        Chunk chunk;
        chunk.offset = pos;
        chunk.body = bytes + pos + kChunkHeaderSize;
        const size_t declared = le32(bytes + pos + 4);
        const size_t available = size - pos - kChunkHeaderSize;
        // Clamping to what is present keeps later reads inside the input when the declared size
        // runs past its end.
        chunk.size = declared < available ? declared : available;
        if (!haveFmt && std::memcmp(bytes + pos, "fmt ", 4) == 0) {
            fmt = chunk;
            haveFmt = true;
        } else if (!haveData && std::memcmp(bytes + pos, "data", 4) == 0) {
            data = chunk;
            haveData = true;
        }
        // Leaving before the addition means pos cannot wrap or pass size: with declared below
        // available, even the pad byte ends at size at the latest.
        if (declared >= available) break;
        // Chunks are padded to an even length.
        pos += kChunkHeaderSize + declared + (declared & 1);
    }
    if (!haveFmt) return fail(error, "no fmt chunk", pos);
    if (!haveData) return fail(error, "no data chunk", pos);

    Format format;
    if (!readFormat(fmt, &format, error)) return false;
    // Stereo 16-bit gives frames of 4 bytes, so 4103 data bytes are cut to 4100.
    const size_t frameSize = static_cast<size_t>(format.channels) * (format.bits / 8);
    // A file cut short keeps its whole frames; buffer sizes are ints downstream.
    size_t byteCount = data.size - data.size % frameSize;
    // A sound with no samples cannot become a buffer, so it is refused here rather than by the engine.
    if (byteCount == 0) return fail(error, "data chunk holds no whole sample frame", data.offset);
    if (byteCount > static_cast<size_t>(INT_MAX))
        return fail(error, "data chunk larger than 2 GiB", data.offset);

    out->channels = format.channels;
    out->bitsPerSample = format.bits;
    out->sampleRate = format.sampleRate;
    out->samples.assign(data.body, data.body + byteCount);
    toHostOrder(out);
    return true;
}

}  // namespace CocosDenshion
