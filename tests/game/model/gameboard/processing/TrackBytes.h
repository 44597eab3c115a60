#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/model/gameboard/processing/ByteArray.h"

// Byte-level helpers for the track tests.
namespace trackbytes {

inline std::vector<char> blob(std::initializer_list<int> bytes) {
    std::vector<char> out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

inline std::vector<uint8_t> of(const ByteArray& array) {
    return std::vector<uint8_t>(array.getBuffer(), array.getBuffer() + array.getSize());
}

inline std::vector<uint8_t> of(std::initializer_list<int> bytes) {
    std::vector<uint8_t> out;
    for (int b : bytes) out.push_back(static_cast<uint8_t>(b));
    return out;
}

inline void appendText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

inline std::vector<char> toBlob(const std::vector<uint8_t>& bytes) {
    return std::vector<char>(bytes.begin(), bytes.end());
}

// Wraps bytes in a gzip stream, as another client may store a track.
std::vector<char> gzip(const std::vector<char>& plain);

}  // namespace trackbytes
