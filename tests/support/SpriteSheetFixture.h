#pragma once

// Sprite sheets made by the test: a texture with frames packed into it (some stored turned by 90 degrees
// clockwise, some trimmed out of a larger untrimmed image) and its property list in any of the four
// layouts the sprite-frame cache reads.
//
//   cctest::SpriteSheet sheet = cctest::makeSpriteSheet(cctest::standardFrames());
//   cctest::TempFolder folder;
//   std::string plist = cctest::writeSpriteSheet(folder, "ui", sheet, 2);   // ui.plist + ui.png
//
// Every frame shows a pattern that tells its corners apart (a dark border, a colour of its own, a light
// marker in its top-left quarter), so a golden image shows a wrong rotation, flip or trim at once.

#include <cstdint>
#include <string>
#include <vector>

#include "support/GoldenImage.h"
#include "support/TempFolder.h"

namespace cctest {

struct SheetFrame {
    std::string name;
    int width = 0;  // trimmed size as the sprite shows it (before any rotation in the texture)
    int height = 0;
    bool rotated = false;
    int offsetX = 0;  // centre of the trimmed image relative to the untrimmed centre, y up
    int offsetY = 0;
    int sourceWidth = 0;  // untrimmed size
    int sourceHeight = 0;
    std::vector<std::string> aliases;  // format 3 only

    // Where the packer stored the frame: top-left of its region in the texture.
    int x = 0;
    int y = 0;
};

struct SpriteSheet {
    RgbaImage texture;
    std::vector<SheetFrame> frames;
};

// Eight frames of different sizes: three stored rotated, four trimmed, one plain.
std::vector<SheetFrame> standardFrames();
// Packs the frames into a texture and paints them.
SpriteSheet makeSpriteSheet(std::vector<SheetFrame> frames, int textureSize = 128);
// A frame of one colour, for art whose tint must read back exactly.
struct PlainFrame {
    const char* name;
    int width;
    int height;
    uint8_t r, g, b, a;
};
// Packs frames of one colour each. With `extrude`, each is packed one pixel larger on every side and
// that border painted with its colour, as the game's packer extrudes its frames: stretched sprites then
// show no seams at their edges.
SpriteSheet makePlainSpriteSheet(const std::vector<PlainFrame>& plain, int textureSize, bool extrude);
// The colour of pixel (u, v) of a frame as shown, counted from its top-left corner.
void framePixel(int frameIndex, int u, int v, int width, int height, uint8_t rgba[4]);

// The property list of a sheet in format 0 to 3. extraMetadata is inserted into the "metadata"
// dictionary as is (for example "<key>pixelFormat</key><string>RGBA4444</string>").
std::string spriteSheetPlist(const SpriteSheet& sheet, int format, const std::string& textureFileName,
                             const std::string& extraMetadata = "");
// Writes <name>.png and <name>.plist into the folder (the plist names the texture unless format is 0)
// and returns the plist's full path.
std::string writeSpriteSheet(const TempFolder& folder, const std::string& name, const SpriteSheet& sheet,
                             int format, const std::string& extraMetadata = "");

// A PNG file of an image, as bytes.
std::string encodePngBytes(const RgbaImage& image);
// An image of one colour.
RgbaImage solidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

// Puts a folder in front of the file utilities' search paths for the scope, and forgets every cached
// lookup on the way in and out so that names resolve afresh.
class SearchPathScope {
public:
    explicit SearchPathScope(const std::string& folder);
    ~SearchPathScope();
    SearchPathScope(const SearchPathScope&) = delete;
    SearchPathScope& operator=(const SearchPathScope&) = delete;

private:
    std::vector<std::string> _previous;
};

}  // namespace cctest
