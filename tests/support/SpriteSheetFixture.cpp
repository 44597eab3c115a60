/*
 * Builds sprite sheets in memory and writes them out as a PNG and a property list. The packer
 * places frames in rows, paints them and records each position in the frame itself; the property
 * list is then printed from those records, so packing has to come first. Sheets of plain colours
 * go through the same packer and are painted over afterwards. A separate scope object lets the
 * file utilities find the written files by name.
 */
#include "support/SpriteSheetFixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/FileUtils.h"

namespace cctest {

namespace {

std::string point(int x, int y) {
    return "{" + std::to_string(x) + "," + std::to_string(y) + "}";
}

// Origin and size nest as two points: rect(1, 1, 24, 16) gives {{1,1},{24,16}}.
std::string rect(int x, int y, int w, int h) {
    return "{" + point(x, y) + "," + point(w, h) + "}";
}

std::string key(const std::string& name) {
    return "<key>" + name + "</key>";
}

std::string string(const std::string& name, const std::string& value) {
    return key(name) + "<string>" + value + "</string>";
}

std::string integer(const std::string& name, int value) {
    return key(name) + "<integer>" + std::to_string(value) + "</integer>";
}

std::string boolean(const std::string& name, bool value) {
    return key(name) + (value ? "<true/>" : "<false/>");
}

// Prints one frame in the layout of the given format. Width and height are written as the sprite
// shows them, not swapped for a rotated frame; only the rotation flag tells that its region in the
// texture is turned.
std::string frameEntry(const SheetFrame& f, int format) {
    std::string body;
    switch (format) {
        case 0:
            // This layout has no key for rotation, so a rotated frame keeps its turn only in
            // formats 2 and 3.
            body = integer("x", f.x) + integer("y", f.y) + integer("width", f.width) +
                   integer("height", f.height) + integer("offsetX", f.offsetX) +
                   integer("offsetY", f.offsetY) + integer("originalWidth", f.sourceWidth) +
                   integer("originalHeight", f.sourceHeight);
            break;
        case 1:
        case 2:
            body = string("frame", rect(f.x, f.y, f.width, f.height)) +
                   string("offset", point(f.offsetX, f.offsetY)) +
                   string("sourceSize", point(f.sourceWidth, f.sourceHeight));
            if (format == 2) body += boolean("rotated", f.rotated);
            break;
        // Any number other than 0, 1 and 2 gets the keys of format 3.
        default: {
            body = string("spriteSize", point(f.width, f.height)) +
                   string("spriteOffset", point(f.offsetX, f.offsetY)) +
                   string("spriteSourceSize", point(f.sourceWidth, f.sourceHeight)) +
                   string("textureRect", rect(f.x, f.y, f.width, f.height)) +
                   boolean("textureRotated", f.rotated) + key("aliases") + "<array>";
            for (const std::string& alias : f.aliases) body += "<string>" + alias + "</string>";
            body += "</array>";
        }
    }
    return key(f.name) + "<dict>" + body + "</dict>";
}

}  // namespace

// The offsets put each trimmed frame flush with an edge of its untrimmed image. For trim_left.png,
// 20 of 28 pixels are kept; centred, it would have 4 empty pixels on each side, so an offset of -4
// moves it to the left edge. With y up, the 3 of trim_up_rotated.png (14 of 20 rows) moves it to
// the top.
std::vector<SheetFrame> standardFrames() {
    std::vector<SheetFrame> frames = {
        {"plain.png", 24, 16, false, 0, 0, 24, 16, {}},
        {"tall_rotated.png", 12, 30, true, 0, 0, 12, 30, {}},
        {"trim_left.png", 20, 20, false, -4, 0, 28, 20, {}},
        {"trim_up_rotated.png", 26, 14, true, 0, 3, 26, 20, {}},
        {"trim_corner.png", 18, 22, false, 3, -2, 24, 26, {}},
        {"wide_rotated.png", 36, 10, true, 2, -1, 40, 12, {}},
        {"small.png", 8, 8, false, 0, 0, 8, 8, {}},
        {"trim_big.png", 30, 26, false, -1, 2, 32, 30, {}},
    };
    return frames;
}

void framePixel(int frameIndex, int u, int v, int width, int height, uint8_t rgba[4]) {
    static const uint8_t kColours[][3] = {{220, 60, 50},  {60, 180, 75},  {50, 110, 220}, {240, 190, 40},
                                          {170, 70, 200}, {40, 190, 190}, {240, 130, 40}, {120, 120, 120}};
    // Colours repeat after eight frames, so frames 0 and 8 look alike but for their size.
    const uint8_t* colour = kColours[frameIndex % 8];
    const bool border = u == 0 || v == 0 || u == width - 1 || v == height - 1;
    // The lower bound of 3 keeps at least pixel (2, 2) in a small frame: at 8 x 8 a third is 2,
    // which would leave no marker. A 24 x 16 frame has it at u 2 to 7 and v 2 to 4.
    const bool marker = u >= 2 && v >= 2 && u < std::max(3, width / 3) && v < std::max(3, height / 3);
    if (border) {
        rgba[0] = 20, rgba[1] = 20, rgba[2] = 20, rgba[3] = 255;
    } else if (marker) {
        rgba[0] = 250, rgba[1] = 250, rgba[2] = 250, rgba[3] = 255;
    } else {
        // A gradient across the frame shows which way it runs; alpha falls off toward the bottom right.
        const int shade = 255 - 80 * (u + v) / std::max(1, width + height);
        // The colour is scaled by the same shade that becomes the alpha. At (12, 8) of a 24 x 16
        // frame the shade is 255 - 80 * 20 / 40 = 215, so a red of 220 becomes 185. As u + v stays
        // below width + height, the shade never drops below 176.
        rgba[0] = static_cast<uint8_t>(colour[0] * shade / 255);
        rgba[1] = static_cast<uint8_t>(colour[1] * shade / 255);
        rgba[2] = static_cast<uint8_t>(colour[2] * shade / 255);
        rgba[3] = static_cast<uint8_t>(shade);
    }
}

// Packs in the order given, left to right in rows, without sorting. The frames are taken by value
// because their x and y are filled in here; the returned sheet holds them in the same order, which
// makePlainSpriteSheet relies on.
SpriteSheet makeSpriteSheet(std::vector<SheetFrame> frames, int textureSize) {
    SpriteSheet sheet;
    sheet.texture.width = textureSize;
    sheet.texture.height = textureSize;
    sheet.texture.pixels.assign(static_cast<size_t>(textureSize) * textureSize * 4, 0);

    // Starting at 1 and adding 1 after each region keeps a transparent pixel around every frame,
    // so neighbours do not bleed into each other when the texture is filtered.
    int cursorX = 1;
    int cursorY = 1;
    int rowHeight = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        SheetFrame& f = frames[i];
        // A frame turned by 90 degrees takes up its height across and its width down.
        const int regionW = f.rotated ? f.height : f.width;
        const int regionH = f.rotated ? f.width : f.height;
        // With the standard frames at 128, the first six end with the cursor at 123; small.png
        // would need 123 + 8 + 1 = 132, so it opens a new row at y = 1 + 36 + 1 = 38, below the
        // tallest region of the first.
        if (cursorX + regionW + 1 > textureSize) {
            cursorX = 1;
            cursorY += rowHeight + 1;
            rowHeight = 0;
        }
        if (cursorY + regionH + 1 > textureSize) throw std::runtime_error("sprite sheet texture too small");
        f.x = cursorX;
        f.y = cursorY;
        cursorX += regionW + 1;
        rowHeight = std::max(rowHeight, regionH);

        for (int v = 0; v < f.height; ++v) {
            for (int u = 0; u < f.width; ++u) {
                // Stored turned clockwise: the frame's top row becomes the region's right column.
                const int px = f.rotated ? f.x + f.height - 1 - v : f.x + u;
                // A 12 x 30 frame stored at (26, 1) puts its top-left pixel at (55, 1), its
                // top-right at (55, 12) and its bottom-left at (26, 1).
                const int py = f.rotated ? f.y + u : f.y + v;
                uint8_t* out = sheet.texture.pixels.data() + (static_cast<size_t>(py) * textureSize + px) * 4;
                framePixel(static_cast<int>(i), u, v, f.width, f.height, out);
            }
        }
    }
    sheet.frames = std::move(frames);
    return sheet;
}

SpriteSheet makePlainSpriteSheet(const std::vector<PlainFrame>& plain, int textureSize, bool extrude) {
    const int border = extrude ? 1 : 0;
    std::vector<SheetFrame> frames;
    for (const PlainFrame& art : plain) {
        SheetFrame f;
        f.name = art.name;
        // The packer sees the art with its border, so the space for the border is reserved.
        f.width = f.sourceWidth = art.width + 2 * border;
        f.height = f.sourceHeight = art.height + 2 * border;
        frames.push_back(f);
    }
    SpriteSheet sheet = makeSpriteSheet(frames, textureSize);
    for (size_t i = 0; i < plain.size(); ++i) {
        const PlainFrame& art = plain[i];
        SheetFrame& f = sheet.frames[i];
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                uint8_t* p =
                    &sheet.texture.pixels[(static_cast<size_t>(f.y + y) * sheet.texture.width + f.x + x) * 4];
                // Replaces the packer's pattern over the whole packed region, border included.
                // These frames are never rotated, so x and y need no turning.
                p[0] = art.r, p[1] = art.g, p[2] = art.b, p[3] = art.a;
            }
        }
        // The record shrinks to the art inside the border, after the painting that needed the
        // packed size: 8 x 8 art extruded and packed as 10 x 10 at (1, 1) is recorded as 8 x 8 at
        // (2, 2).
        f.x += border;
        f.y += border;
        f.width = f.sourceWidth = art.width;
        f.height = f.sourceHeight = art.height;
    }
    return sheet;
}

// The format number both picks the layout of the frames and is written into the metadata, where a
// reader learns which keys to expect. Names are inserted without escaping, so they must not hold
// XML's special characters.
std::string spriteSheetPlist(const SpriteSheet& sheet, int format, const std::string& textureFileName,
                             const std::string& extraMetadata) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\"><dict>";
    xml += key("frames") + "<dict>";
    for (const SheetFrame& frame : sheet.frames) xml += frameEntry(frame, format);
    xml += "</dict>";
    xml += key("metadata") + "<dict>" + integer("format", format) +
           string("size", point(sheet.texture.width, sheet.texture.height));
    // Without this key the picture is looked for beside the plist, under the plist's name with
    // .png.
    if (!textureFileName.empty()) xml += string("textureFileName", textureFileName);
    xml += extraMetadata + "</dict>";
    xml += "</dict></plist>\n";
    return xml;
}

// The PNG writer works on a path, so the bytes take a detour through a scratch folder, which is
// removed on return.
std::string encodePngBytes(const RgbaImage& image) {
    TempFolder scratch;
    const std::string path = scratch.path() + "image.png";
    std::string error;
    if (!writePng(path, image, &error)) throw std::runtime_error("PNG not written: " + error);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

RgbaImage solidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = a;
    }
    return image;
}

// Scopes may nest but must end in reverse order, as each puts back the whole list it found.
SearchPathScope::SearchPathScope(const std::string& folder) {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    _previous = files->getSearchPaths();
    files->purgeCachedEntries();
    // The flag puts the folder in front, so its files win over others of the same name.
    files->addSearchPath(folder, true);
}

SearchPathScope::~SearchPathScope() {
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    files->setSearchPaths(_previous);
    files->purgeCachedEntries();
}

std::string writeSpriteSheet(const TempFolder& folder, const std::string& name, const SpriteSheet& sheet,
                             int format, const std::string& extraMetadata) {
    folder.write(name + ".png", encodePngBytes(sheet.texture));
    // Format 0 relies on the shared base name of the two files instead.
    const std::string textureName = format == 0 ? "" : name + ".png";
    return folder.write(name + ".plist", spriteSheetPlist(sheet, format, textureName, extraMetadata));
}

}  // namespace cctest
