#pragma once

// Drawing and guess tracks as a hostile or broken peer could store them, built byte by byte: every
// record is well formed, so the reader has to play them all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostile {

// Version 2, the word block of "cat" and the author's canvas of 320 x 346, all in one tick.
inline std::vector<char> trackStart() {
    const int bytes[] = {0xB3, 0x02, 0x03, 0x01, 0xFC, 'f',  'o',  'o',  0xFE, 0xFB, 'c',  'a',  't',
                         0x00, 0x03, 'c',  'a',  't',  0x00, 0xD3, 0x01, 0x13, 0x01, 0x40, 0x01, 0x5A};
    std::vector<char> out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

// A pen down, then 16-bit moves of (+32767, +32767) until the track holds `bytes`: the pen runs out
// past 2^31 and wraps.
inline std::vector<char> farMoves(size_t bytes) {
    std::vector<char> out = trackStart();
    out.push_back(static_cast<char>(0x43));
    while (out.size() + 5 <= bytes) {
        for (int b : {0x83, 0x7F, 0xFF, 0x7F, 0xFF}) out.push_back(static_cast<char>(b));
    }
    return out;
}

// `count` strokes of a pen down and a pen up on the same spot.
inline std::vector<char> zeroLengthStrokes(size_t count) {
    std::vector<char> out = trackStart();
    for (size_t i = 0; i < count; ++i) {
        out.push_back(static_cast<char>(0x43));
        out.push_back(static_cast<char>(0x53));
    }
    return out;
}

// `count` strokes of a pen down and a pen up on the same spot, all in the first tick.
inline std::vector<char> instantStrokes(size_t count) {
    std::vector<char> out = trackStart();
    for (size_t i = 0; i < count; ++i) {
        for (int b : {0x40, 0x00, 0x50, 0x00}) out.push_back(static_cast<char>(b));
    }
    return out;
}

// Records of random codes, time forms and payloads (no word blocks), until the track holds `bytes`.
inline std::vector<char> randomRecords(size_t bytes, uint32_t seed) {
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Payload bytes by code; the word block (code 0) is left out, its length is not fixed.
    const int payload[16] = {0, 4, 4, 2, 0, 0, 1, 2, 4, 0, 0, 1, 0, 1, 1, 2};
    const int extension[4] = {1, 2, 3, 0};
    std::vector<char> out = trackStart();
    while (out.size() + 8 <= bytes) {
        const int code = 1 + static_cast<int>(next() % 15);
        const int time = static_cast<int>(next() % 4);
        out.push_back(static_cast<char>(code << 4 | time));
        // Time deltas stay small, so that the whole track is due within seconds.
        for (int i = 0; i < extension[time]; ++i)
            out.push_back(static_cast<char>(i + 1 == extension[time] ? next() % 4 : 0));
        for (int i = 0; i < payload[code]; ++i) out.push_back(static_cast<char>(next()));
    }
    return out;
}

// A plain track of `bytes`: moves of one point back and forth with the pen down.
inline std::vector<char> longTrack(size_t bytes) {
    std::vector<char> out = trackStart();
    out.push_back(static_cast<char>(0x43));
    for (bool back = false; out.size() + 2 <= bytes; back = !back) {
        out.push_back(static_cast<char>(0x63));
        out.push_back(static_cast<char>(back ? 0xF0 : 0x10));
    }
    return out;
}

// A guess track: the version, the pool "CATXYZQWERBN", then `count` moves of pool tile 8 to slot 0
// and back, all in the same tick.
inline std::vector<char> guessMoves(size_t count) {
    std::vector<char> out = {static_cast<char>(0x73), static_cast<char>(0x01), static_cast<char>(0x03)};
    const std::string pool = "CATXYZQWERBN";
    out.insert(out.end(), pool.begin(), pool.end());
    out.push_back(0);
    for (size_t i = 0; i < count; ++i) {
        const bool back = i % 2 == 1;
        out.push_back(static_cast<char>(0x13));
        out.push_back(static_cast<char>(back ? 0 : 8));
        out.push_back(static_cast<char>(back ? 8 : 0));
    }
    return out;
}

}  // namespace hostile
