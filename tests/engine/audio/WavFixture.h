/*
 * Turns a description of a sound into the bytes of a WAV file. A test fills in a WavSpec,
 * makeWav() appends the requested chunks to a body, and the body is then wrapped in a signature
 * and its size. The fields are not checked against each other, so a spec can also describe a file
 * that a reader has to refuse. Numbers are written low byte first whatever the signature says.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace cctest {

// Builds small RIFF/WAVE files in memory for the audio tests.
struct WavSpec {
    // 1 is linear PCM. With extensible set this field is not written, and subFormat carries the
    // code instead.
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 8000;
    uint16_t bitsPerSample = 16;
    std::vector<uint8_t> data;
    bool extensible = false;
    uint16_t subFormat = 1;
    const char* signature = "RIFF";
    // A chunk of this odd size placed before "fmt ", to exercise padding; 0 for none.
    uint32_t leadingChunkSize = 0;
    bool withFmt = true;
    bool withData = true;
    // Declared data size; -1 for the real size.
    int64_t declaredDataSize = -1;
};

inline void put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void putTag(std::vector<uint8_t>& out, const char* tag) {
    // Takes exactly four characters and no terminator, so a tag must have at least four.
    out.insert(out.end(), tag, tag + 4);
}

inline std::vector<uint8_t> makeWav(const WavSpec& spec) {
    std::vector<uint8_t> body;
    putTag(body, "WAVE");
    if (spec.leadingChunkSize) {
        putTag(body, "LIST");
        put32(body, spec.leadingChunkSize);
        // RIFF pads an odd chunk to an even length without counting the pad: a size of 3 is
        // declared as 3 but takes up 4 bytes.
        body.insert(body.end(), spec.leadingChunkSize + (spec.leadingChunkSize & 1), 'x');
    }
    if (spec.withFmt) {
        putTag(body, "fmt ");
        // The extensible form adds 24 bytes to the basic 16: a two-byte length and the 22 bytes it
        // counts.
        put32(body, spec.extensible ? 40 : 16);
        put16(body, spec.extensible ? 0xFFFE : spec.formatTag);
        put16(body, spec.channels);
        put32(body, spec.sampleRate);
        // Bytes in one frame: 2 channels of 16 bits give 4, and at 44100 Hz the byte rate is
        // 176400.
        const uint16_t blockAlign = static_cast<uint16_t>(spec.channels * spec.bitsPerSample / 8);
        put32(body, spec.sampleRate * blockAlign);
        put16(body, blockAlign);
        put16(body, spec.bitsPerSample);
        if (spec.extensible) {
            // Counts what follows: 2 bytes of valid bits, 4 of speaker mask and a 16-byte GUID,
            // which begins with subFormat.
            put16(body, 22);
            put16(body, spec.bitsPerSample);
            // Speaker mask: 4 is front centre, 3 is front left and front right.
            put32(body, spec.channels == 1 ? 4 : 3);
            put16(body, spec.subFormat);
            const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                          0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
            body.insert(body.end(), guidTail, guidTail + 14);
        }
    }
    if (spec.withData) {
        putTag(body, "data");
        // A declared size that differs from the real one imitates a cut or damaged file; the bytes
        // written stay the same.
        put32(body, spec.declaredDataSize < 0 ? static_cast<uint32_t>(spec.data.size())
                                              : static_cast<uint32_t>(spec.declaredDataSize));
        body.insert(body.end(), spec.data.begin(), spec.data.end());
    }
    std::vector<uint8_t> file;
    putTag(file, spec.signature);
    // Counts the bytes after this field, "WAVE" included, and follows the real length even if the
    // data chunk declares another.
    put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// 16-bit samples held at one positive level: clearly audible in a render, and sounds started at
// different moments add up instead of cancelling.
inline std::vector<uint8_t> loudSamples16(size_t frames, int channels) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) put16(out, 12000);
    return out;
}

}  // namespace cctest
