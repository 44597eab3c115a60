/*
 * Builds a bitmap font for the label tests: one white image plus a text and a binary description
 * of the same metrics. The glyph table in glyphs() feeds both descriptions, so characters and
 * cells agree between them, while the header values, offsets, advance and kerning are written out
 * in each and must be changed together. The constructor writes the image and then both
 * descriptions into the given folder.
 */
#include "GridFont.h"

#include <cstdint>
#include <vector>

#include "support/GoldenImage.h"

namespace cctest {

namespace {

// The scale, advance and base numbers in both descriptions are literals that assume these sizes:
// 16 columns of 10 give 160, two rows of 16 give 32.
constexpr int kCellWidth = 10;
constexpr int kCellHeight = 16;
constexpr int kColumns = 16;

struct Glyph {
    uint32_t id;
    int x, y, width, height;
};

std::vector<Glyph> glyphs() {
    std::vector<uint32_t> ids;
    for (char c = 'a'; c <= 'z'; ++c) ids.push_back(static_cast<uint32_t>(c));
    for (char c = 'A'; c <= 'C'; ++c) ids.push_back(static_cast<uint32_t>(c));
    // 26 + 3 + 3 characters fill the 32 cells exactly; another glyph with a cell would start at y
    // = 32, below the image.
    ids.insert(ids.end(), {0x4E00, 0x4E8C, 0x4E09});
    std::vector<Glyph> out;
    for (size_t i = 0; i < ids.size(); ++i) {
        const int cell = static_cast<int>(i);
        // Cells fill row by row: "p" is cell 15 at (150, 0), "q" is cell 16 at (0, 16), "A" is
        // cell 26 at (100, 16).
        out.push_back({ids[i], (cell % kColumns) * kCellWidth, (cell / kColumns) * kCellHeight, kCellWidth, kCellHeight});
    }
    // Space takes no cell and has no area, but still gets an entry so that the pen advances by 10.
    out.push_back({32, 0, 0, 0, 0});
    return out;
}

// Low byte first. Masking also encodes negatives in two's complement: -3 becomes FD FF.
void putU16(std::string& out, int value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void putU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The length counts the payload alone, not the five bytes of type and length before it.
void putBlock(std::string& out, int type, const std::string& data) {
    out.push_back(static_cast<char>(type));
    putU32(out, static_cast<uint32_t>(data.size()));
    out += data;
}

}  // namespace

std::string GridFont::textDescription() {
    std::string text =
        "info face=\"Grid\" size=20 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
        "padding=1,2,3,4 spacing=1,1\n"
        "common lineHeight=20 base=16 scaleW=160 scaleH=32 pages=1 packed=0\n"
        "page id=0 file=\"grid.png\"\n";
    const auto all = glyphs();
    text += "chars count=" + std::to_string(all.size()) + "\n";
    for (const Glyph& g : all) {
        text += "char id=" + std::to_string(g.id) + " x=" + std::to_string(g.x) + " y=" + std::to_string(g.y) +
                " width=" + std::to_string(g.width) + " height=" + std::to_string(g.height) +
                " xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n";
    }
    text += "kernings count=1\nkerning first=65 second=66 amount=-3\n";
    return text;
}

std::string GridFont::binaryDescription() {
    std::string out = "BMF";
    out.push_back(3);
    std::string info;
    putU16(info, 20);
    info.append(5, '\0');  // bit field, charset, stretchH, antialiasing
    info += std::string("\x01\x02\x03\x04", 4);
    info.append(3, '\0');  // spacing, outline
    // The explicit length of 5 keeps the terminating zero as part of the name.
    info += std::string("Grid", 5);
    putBlock(out, 1, info);
    std::string common;
    putU16(common, 20);
    putU16(common, 16);
    putU16(common, 160);
    putU16(common, 32);
    putU16(common, 1);
    common.append(5, '\0');
    putBlock(out, 2, common);
    putBlock(out, 3, std::string("grid.png", 9));
    std::string chars;
    for (const Glyph& g : glyphs()) {
        putU32(chars, g.id);
        putU16(chars, g.x);
        putU16(chars, g.y);
        putU16(chars, g.width);
        putU16(chars, g.height);
        putU16(chars, 0);
        putU16(chars, 2);
        putU16(chars, 10);
        chars.append(2, '\0');
    }
    putBlock(out, 4, chars);
    std::string kerning;
    putU32(kerning, 65);
    putU32(kerning, 66);
    putU16(kerning, -3);
    putBlock(out, 5, kerning);
    return out;
}

GridFont::GridFont(const TempFolder& folder) {
    RgbaImage image;
    image.width = kColumns * kCellWidth;
    image.height = 2 * kCellHeight;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height * 4, 255);
    imagePath = folder.path() + "grid.png";
    writePng(imagePath, image);
    textPath = folder.write("grid.fnt", textDescription());
    binaryPath = folder.write("grid-binary.fnt", binaryDescription());
}

}  // namespace cctest
