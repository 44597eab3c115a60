#pragma once

// The bundle's manifest: the text files in tools/assetgen/manifest/ that name every sprite frame,
// sound and font the game asks for, and say how each is made.
//
// frames.txt, one statement a line ('#' starts a comment; values with blanks go in double quotes):
//   colour NAME RRGGBB[AA]          a palette entry that later colours may name
//   scales atlas PLAIN HD           pixels per point of NAME.plist and NAME-hd.plist
//   scales sheet SMALL LARGE        pixels per point of SpriteSheets/768x1024/ and SpriteSheets/1536x2048/
//   atlas NAME                      the frames below go to NAME.plist and NAME-hd.plist at the root
//   sheet NAME                      the frames below go to SpriteSheets/<size>/NAME.plist
//   FRAME.png WxH SHAPE key=value   a frame: size in points, a shape (see Shapes.h) and its settings;
//                                   file=1 also writes the picture alone at the root (for code that
//                                   loads it as an image file rather than as a frame); file=only
//                                   writes it only alone
// sounds.txt:  NAME.wav KIND key=value ...       (see Sounds.h)
// particles.txt: NAME.plist key=value ...        (see Particles.h)
// fonts.txt:   font BUNDLE-NAME SYSTEM-PATH       a bundle font served by a free system face
//              licence FILE-NAME SYSTEM-PATH      a licence text shipped beside the fonts

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Image.h"

namespace assetgen {

class ManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FrameSpec {
    std::string name;
    double width = 0;   // points
    double height = 0;  // points
    std::string shape;
    std::map<std::string, std::string> params;
    std::string where;  // "frames.txt:12", for messages

    bool has(const std::string& key) const { return params.count(key) != 0; }
    // file=only: a picture the game loads only as an image file, never as a frame of a sheet.
    bool fileOnly() const { return get("file") == "only"; }
    std::string get(const std::string& key, const std::string& fallback = "") const;
    double number(const std::string& key, double fallback) const;
};

struct SheetSpec {
    std::string name;
    bool atlas = false;  // root atlas (NAME / NAME-hd) rather than a sheet in the size folders
    std::vector<FrameSpec> frames;
};

struct SoundSpec {
    std::string name;
    std::string kind;
    std::map<std::string, std::string> params;
    std::string where;
    double number(const std::string& key, double fallback) const;
};

struct ParticleSpec {
    std::string name;
    std::map<std::string, std::string> params;
    std::string where;
};

struct FontSpec {
    std::string bundleName;
    std::string systemPath;
};

struct LicenceSpec {
    std::string fileName;
    std::string systemPath;
};

// One sheet written at one pixel density: the property list and texture share the path's stem.
struct SheetOutput {
    const SheetSpec* sheet = nullptr;
    std::string stem;  // relative to the bundle root, e.g. "SpriteSheets/768x1024/UI" or "UIAtlas-hd"
    double scale = 1;
};

struct Manifest {
    std::map<std::string, Rgba> colours;
    double atlasScales[2] = {1, 2};
    double sheetScales[2] = {2, 4};
    std::vector<SheetSpec> sheets;
    std::vector<SoundSpec> sounds;
    std::vector<ParticleSpec> particles;
    std::vector<FontSpec> fonts;
    std::vector<LicenceSpec> licences;

    // Reads frames.txt, sounds.txt, particles.txt and fonts.txt from the folder; throws ManifestError
    // naming the file and line of the first fault.
    static Manifest load(const std::string& folder);
    static Manifest parse(const std::string& framesText, const std::string& soundsText,
                          const std::string& fontsText, const std::string& particlesText = "");

    std::vector<SheetOutput> outputs() const;
    // Pixels per point of the pictures written alone (file=1): the density of the -hd atlases, which
    // is what the game loads on every screen but the smallest.
    double fileScale() const { return atlasScales[1]; }
    // "name", "RRGGBB", "RRGGBBAA"; throws ManifestError for anything else.
    Rgba colour(const std::string& text) const;
};

// Splits a manifest line into words; double quotes group blanks (key="two words" gives key=two words).
std::vector<std::string> splitWords(const std::string& line);

}  // namespace assetgen
