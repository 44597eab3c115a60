/*
 * Reads and writes PNG files through libpng's simplified API and compares RGBA images pixel by
 * pixel. matchesGoldenImage ties these together: it either rewrites the golden file or reads and
 * compares it, and on failure saves the actual image. Error text passes through an optional string
 * until it ends up in a gtest AssertionResult.
 */
#include "support/GoldenImage.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace cctest {

namespace {

void setError(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
}

// Only the exact value 1 turns updating on; an unset variable or any other text keeps the
// comparison.
bool updateRequested() {
    const char* value = std::getenv("CC_UPDATE_GOLDEN");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::string goldenPath(const std::string& name) {
    return std::string(CC_TEST_DATA_DIR) + "/golden/" + name + ".png";
}

// Resolved against the working folder at the time of the call.
std::string actualPath(const std::string& name) {
    return (std::filesystem::current_path() / "golden-actual" / (name + ".png")).string();
}

std::string describePixel(const uint8_t* p) {
    std::ostringstream text;
    text << "(" << int(p[0]) << "," << int(p[1]) << "," << int(p[2]) << "," << int(p[3]) << ")";
    return text.str();
}

// A difference equal to the tolerance still passes: with tolerance 2, 100 against 102 matches and
// 100 against 103 does not. Alpha counts like the colours.
bool pixelMatches(const uint8_t* expected, const uint8_t* actual, int tolerance) {
    for (int channel = 0; channel < 4; ++channel) {
        if (std::abs(int(expected[channel]) - int(actual[channel])) > tolerance) return false;
    }
    return true;
}

}  // namespace

bool readPng(const std::string& path, RgbaImage& image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        setError(error, path + ": " + png.message);
        return false;
    }
    // Set after the header is read, this makes libpng convert whatever the file holds to 8-bit
    // RGBA. PNG_IMAGE_SIZE depends on it, so it must precede the sizing of the buffer.
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        setError(error, path + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string* error) {
    std::error_code ignored;
    // A folder that cannot be made is not reported here; the write below then fails and supplies
    // the message.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    png_image png;
    std::memset(&png, 0, sizeof(png));
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr)) {
        setError(error, path + ": " + png.message);
        return false;
    }
    return true;
}

::testing::AssertionResult imagesMatch(const RgbaImage& expected, const RgbaImage& actual, int tolerance) {
    // Sizes must agree first, because the loop below indexes both images with the same
    // coordinates.
    if (expected.width != actual.width || expected.height != actual.height) {
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height;
    }
    size_t differing = 0;
    std::ostringstream first;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (pixelMatches(expected.at(x, y), actual.at(x, y), tolerance)) continue;
            // The count is tested before it is raised, so only the first differing pixel in row
            // order is described while the others are just counted.
            if (differing++ == 0) {
                first << "first at (" << x << "," << y << "): " << describePixel(actual.at(x, y))
                      << ", expected " << describePixel(expected.at(x, y));
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ by more than " << tolerance << "; " << first.str();
}

::testing::AssertionResult matchesGoldenImage(const RgbaImage& actual, const std::string& name,
                                              int tolerance) {
    std::string error;
    if (updateRequested()) {
        if (!writePng(goldenPath(name), actual, &error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess() << "wrote " << goldenPath(name);
    }
    RgbaImage expected;
    ::testing::AssertionResult result = readPng(goldenPath(name), expected, &error)
                                            ? imagesMatch(expected, actual, tolerance)
                                            : ::testing::AssertionFailure() << "no golden image: " << error;
    // Success leaves no file behind; from here on the result is a failure, and the lines below
    // only extend its message.
    if (result) return result;
    const std::string written = actualPath(name);
    if (writePng(written, actual, &error)) return result << "; actual image written to " << written;
    return result << "; could not write the actual image: " << error;
}

}  // namespace cctest
