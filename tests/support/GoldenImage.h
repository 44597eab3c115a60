#pragma once

// RGBA images for tests: PNG reading and writing and the comparison against golden images in
// tests/data/golden/. Use through GLTest::matchesGolden (GLTestEnvironment.h) for frames, or directly
// for images made without GL.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cctest {

// Golden images come from one deterministic renderer; the small slack absorbs rounding differences.
constexpr int kDefaultGoldenTolerance = 2;

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height x 4, top row first

    const uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

bool readPng(const std::string& path, RgbaImage& image, std::string* error = nullptr);
bool writePng(const std::string& path, const RgbaImage& image, std::string* error = nullptr);

// Every channel of every pixel within tolerance; the message names the first difference and the count.
::testing::AssertionResult imagesMatch(const RgbaImage& expected, const RgbaImage& actual, int tolerance);

// Compares with tests/data/golden/<name>.png; on failure writes golden-actual/<name>.png (see
// GLTestEnvironment.h). With CC_UPDATE_GOLDEN=1 set, writes the golden image instead.
::testing::AssertionResult matchesGoldenImage(const RgbaImage& actual, const std::string& name,
                                              int tolerance = kDefaultGoldenTolerance);

}  // namespace cctest
