/*
 * Turns finished pictures, packed sheets and sampled sounds into the bytes of their files,
 * returned as strings. PNG data arrives piece by piece from libpng through a callback, while the
 * property list and the sound files are appended field by field. The sizes at the front of the
 * sound files are worked out from the sample count before the samples are written, so a change to
 * the fields must change those sums too.
 */
#include "SheetFiles.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace assetgen {

namespace {

// libpng hands over each run of encoded bytes here; the io pointer is the output string that
// encodePng registers with png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Memory needs no flushing, but a null callback would make libpng fall back to its own, which
// expects a FILE.
void noFlush(png_structp) {}

// Whole values are written without decimals and others with one, so 12 gives "12" and 12.5 gives
// "12.5".
std::string number(double v) {
    if (v == std::floor(v)) return std::to_string(static_cast<long long>(v));
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string point(double x, double y) { return "{" + number(x) + "," + number(y) + "}"; }
std::string rect(double x, double y, double w, double h) { return "{" + point(x, y) + "," + point(w, h) + "}"; }

std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Works in one pass over the source characters, so the '&' of an entity just written is
        // not escaped again.
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// Escapes the value only, so keys must be plain literals; sheetPlist escapes frame names itself.
std::string keyString(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><string>" + escape(value) + "</string>";
}

// Lowest byte first: 0x1234 in 2 bytes gives 34 12, where putBE gives 12 34.
void putLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void putBE(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string encodePng(const Image& image) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not start");
    }
    // libpng reports an error by jumping back here, so this must come before the calls that write.
    // The structs are freed by hand before throwing, since no destructor does it.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    // Level 3 packs these flat-coloured pictures nearly as small as level 9, several times faster.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) png_write_row(png, const_cast<png_bytep>(image.at(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string sheetPlist(const PackedSheet& sheet, const std::string& textureFileName) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const PackedFrame& f : sheet.frames) {
        xml += "<key>" + escape(f.name) + "</key><dict>";
        xml += keyString("frame", rect(f.x, f.y, f.width, f.height));
        xml += keyString("offset", point(f.offsetX, f.offsetY));
        xml += std::string("<key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>");
        xml += keyString("sourceColorRect", rect(f.sourceRect.x, f.sourceRect.y, f.sourceRect.width, f.sourceRect.height));
        xml += keyString("sourceSize", point(f.sourceWidth, f.sourceHeight));
        xml += "</dict>\n";
    }
    xml += "</dict>\n<key>metadata</key>\n<dict>";
    xml += "<key>format</key><integer>2</integer>";
    xml += keyString("realTextureFileName", textureFileName);
    xml += keyString("size", point(sheet.texture.width, sheet.texture.height));
    xml += keyString("textureFileName", textureFileName);
    xml += "</dict>\n</dict>\n</plist>\n";
    return xml;
}

std::string encodeWav(const std::vector<int16_t>& samples, int sampleRate) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // 36 counts what follows this field apart from the samples: 4 for WAVE, 24 for the format
    // chunk and 8 for the data header. For 2205 samples the field is 4446.
    putLE(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLE(out, 16, 4);
    putLE(out, 1, 2);  // PCM
    putLE(out, 1, 2);  // mono
    putLE(out, static_cast<uint32_t>(sampleRate), 4);
    // One channel of 2 bytes per sample makes the byte rate twice the sample rate.
    putLE(out, static_cast<uint32_t>(sampleRate * 2), 4);
    putLE(out, 2, 2);
    putLE(out, 16, 2);
    out += "data";
    putLE(out, dataBytes, 4);
    for (int16_t s : samples) putLE(out, static_cast<uint16_t>(s), 2);
    return out;
}

// Core Audio Format: the file header, an audio description and the data, every number big-endian;
// the samples are 16-bit signed big-endian linear PCM, one channel.
std::string encodeCaf(const std::vector<int16_t>& samples, int sampleRate) {
    std::string out = "caff";
    putBE(out, 1, 2);  // file version
    putBE(out, 0, 2);  // flags
    out += "desc";
    putBE(out, 32, 8);
    uint64_t rateBits = 0;
    const double rate = sampleRate;
    // Copies the bits of the double, since a cast would convert the number instead; 44100 becomes
    // 40E5888000000000.
    std::memcpy(&rateBits, &rate, sizeof(rate));
    putBE(out, rateBits, 8);
    out += "lpcm";
    putBE(out, 0, 4);  // format flags: integer samples, big-endian
    putBE(out, 2, 4);  // bytes per packet
    putBE(out, 1, 4);  // frames per packet
    putBE(out, 1, 4);  // channels
    putBE(out, 16, 4);  // bits per channel
    out += "data";
    // The 4 bytes of the edit count belong to this chunk, so 2205 samples give 4414.
    putBE(out, 4 + samples.size() * 2, 8);
    putBE(out, 0, 4);  // edit count
    for (int16_t s : samples) putBE(out, static_cast<uint16_t>(s), 2);
    return out;
}

}  // namespace assetgen
