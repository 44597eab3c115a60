#pragma once

// The files of the bundle as bytes: PNG pictures, sheet property lists and WAV or CAF sounds. Every writer
// is deterministic: the same input gives the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "Image.h"
#include "Packer.h"

namespace assetgen {

std::string encodePng(const Image& image);
// A sheet property list (format 2) naming its texture file, which lies beside it.
std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFileName);
std::string encodeWav(const std::vector<int16_t>& samples, int sampleRate);
std::string encodeCaf(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace assetgen
