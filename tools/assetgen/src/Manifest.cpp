/*
 * Turns the four manifest texts into one Manifest and answers queries on it. Each text goes
 * through eachLine, which strips comments, splits words and supplies the file:line label that
 * messages use and frames, sounds and particles keep. Sizes, scales and palette entries are
 * checked while parsing, but key=value settings stay strings, so a malformed number among them
 * comes to light only when number() asks for it. Faults are thrown as ManifestError, so a caller
 * gets a whole manifest or none.
 */
#include "Manifest.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace assetgen {

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ManifestError("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The whole word must be consumed: '12px' stops at 'p' and is refused. Empty text needs its own
// test because strtod then leaves end on the terminator, which looks like success.
double parseNumber(const std::string& text, const std::string& where) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') throw ManifestError(where + ": '" + text + "' is not a number");
    return value;
}

// '64x32' is cut at the first x into 64 and 32. Fractions are allowed, zero and negative sides are
// not, and 2048 is the largest side accepted.
void parseSize(const std::string& text, const std::string& where, double& width, double& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) throw ManifestError(where + ": size '" + text + "' is not WxH");
    width = parseNumber(text.substr(0, x), where);
    height = parseNumber(text.substr(x + 1), where);
    if (width <= 0 || height <= 0 || width > 2048 || height > 2048)
        throw ManifestError(where + ": size '" + text + "' is out of range");
}

std::map<std::string, std::string> parseParams(const std::vector<std::string>& words, size_t first,
                                               const std::string& where) {
    std::map<std::string, std::string> params;
    for (size_t i = first; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0)
            throw ManifestError(where + ": '" + words[i] + "' is not key=value");
        // Only the first '=' separates, so a=b=c stores b=c under a. A value may be empty, and a
        // repeated key keeps its last value.
        params[words[i].substr(0, eq)] = words[i].substr(eq + 1);
    }
    return params;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Six digits leave alpha at 255, eight set it: FF8000 gives 255, 128, 0, 255. The length check
// keeps the digit pairs whole, and out is written only on success.
bool parseHex(const std::string& text, Rgba& out) {
    if (text.size() != 6 && text.size() != 8) return false;
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = hexDigit(text[i]);
        const int lo = hexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    out = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

// Calls fn once for each line that has words, so callbacks may read w[0] unchecked. Blank lines
// still advance the number, which keeps labels true to the file. The '#' is sought before quotes
// are looked at, so it cuts a quoted value too.
template <typename Fn>
void eachLine(const std::string& text, const std::string& file, Fn fn) {
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::vector<std::string> words = splitWords(line);
        if (!words.empty()) fn(words, file + ":" + std::to_string(number));
    }
}

void parseFrames(Manifest& m, const std::string& text) {
    // Shared by all sheets, so a frame name may occur once in the whole text, not once per sheet.
    std::set<std::string> names;
    eachLine(text, "frames.txt", [&](const std::vector<std::string>& w, const std::string& where) {
        if (w[0] == "colour") {
            Rgba c;
            if (w.size() != 3 || !parseHex(w[2], c)) throw ManifestError(where + ": colour NAME RRGGBB[AA]");
            m.colours[w[1]] = c;
        } else if (w[0] == "scales") {
            if (w.size() != 4 || (w[1] != "atlas" && w[1] != "sheet"))
                throw ManifestError(where + ": scales atlas|sheet A B");
            // outputs() reads the scales after parsing, so this line counts for sheets above it as
            // well as below.
            double* target = w[1] == "atlas" ? m.atlasScales : m.sheetScales;
            target[0] = parseNumber(w[2], where);
            target[1] = parseNumber(w[3], where);
        } else if (w[0] == "atlas" || w[0] == "sheet") {
            if (w.size() != 2) throw ManifestError(where + ": " + w[0] + " NAME");
            // Becomes the current sheet: frame lines are appended to the last entry until the next
            // atlas or sheet line.
            m.sheets.push_back({w[1], w[0] == "atlas", {}});
        } else if (w[0].size() > 4 && w[0].compare(w[0].size() - 4, 4, ".png") == 0) {
            if (m.sheets.empty()) throw ManifestError(where + ": frame before any atlas or sheet");
            if (w.size() < 3) throw ManifestError(where + ": FRAME.png WxH SHAPE key=value...");
            if (!names.insert(w[0]).second) throw ManifestError(where + ": frame " + w[0] + " is listed twice");
            FrameSpec f;
            f.name = w[0];
            parseSize(w[1], where, f.width, f.height);
            f.shape = w[2];
            f.params = parseParams(w, 3, where);
            f.where = where;
            m.sheets.back().frames.push_back(std::move(f));
        } else {
            throw ManifestError(where + ": unknown statement '" + w[0] + "'");
        }
    });
}

void parseSounds(Manifest& m, const std::string& text) {
    eachLine(text, "sounds.txt", [&](const std::vector<std::string>& w, const std::string& where) {
        if (w.size() < 2) throw ManifestError(where + ": NAME.wav or NAME.caf KIND key=value...");
        m.sounds.push_back({w[0], w[1], parseParams(w, 2, where), where});
    });
}

void parseParticles(Manifest& m, const std::string& text) {
    eachLine(text, "particles.txt", [&](const std::vector<std::string>& w, const std::string& where) {
        if (w[0].size() < 7 || w[0].compare(w[0].size() - 6, 6, ".plist") != 0)
            throw ManifestError(where + ": NAME.plist key=value...");
        m.particles.push_back({w[0], parseParams(w, 1, where), where});
    });
}

void parseFonts(Manifest& m, const std::string& text) {
    eachLine(text, "fonts.txt", [&](const std::vector<std::string>& w, const std::string& where) {
        if (w.size() != 3 || (w[0] != "font" && w[0] != "licence"))
            throw ManifestError(where + ": font|licence NAME SYSTEM-PATH");
        if (w[1].find('/') != std::string::npos || w[1].find("..") != std::string::npos)
            throw ManifestError(where + ": '" + w[1] + "' must be a plain file name");
        if (w[0] == "font") {
            m.fonts.push_back({w[1], w[2]});
        } else {
            m.licences.push_back({w[1], w[2]});
        }
    });
}

}  // namespace

std::string FrameSpec::get(const std::string& key, const std::string& fallback) const {
    const auto found = params.find(key);
    return found == params.end() ? fallback : found->second;
}

// The fallback covers only an absent key; a value that is present but not a number throws,
// labelled like 'frames.txt:12 radius'.
double FrameSpec::number(const std::string& key, double fallback) const {
    const auto found = params.find(key);
    return found == params.end() ? fallback : parseNumber(found->second, where + " " + key);
}

double SoundSpec::number(const std::string& key, double fallback) const {
    const auto found = params.find(key);
    return found == params.end() ? fallback : parseNumber(found->second, where + " " + key);
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    // Records that a word has begun, which an empty word cannot show by itself: a bare pair of
    // quotes yields an empty word, a run of blanks yields none.
    bool any = false;
    for (char c : line) {
        // Quotes are dropped and may open in mid-word: key="a b" c gives the words key=a b and c.
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

Manifest Manifest::load(const std::string& folder) {
    return parse(readFile(folder + "/frames.txt"), readFile(folder + "/sounds.txt"),
                 readFile(folder + "/fonts.txt"), readFile(folder + "/particles.txt"));
}

Manifest Manifest::parse(const std::string& framesText, const std::string& soundsText,
                         const std::string& fontsText, const std::string& particlesText) {
    Manifest m;
    parseFrames(m, framesText);
    parseSounds(m, soundsText);
    parseParticles(m, particlesText);
    parseFonts(m, fontsText);
    return m;
}

// Yields two entries per sheet, in the order of the scale arrays. Each entry points into sheets,
// so the Manifest must outlive the result and its sheets must not be added to or replaced
// meanwhile.
std::vector<SheetOutput> Manifest::outputs() const {
    std::vector<SheetOutput> result;
    for (const SheetSpec& sheet : sheets) {
        if (sheet.atlas) {
            result.push_back({&sheet, sheet.name, atlasScales[0]});
            result.push_back({&sheet, sheet.name + "-hd", atlasScales[1]});
        } else {
            result.push_back({&sheet, "SpriteSheets/768x1024/" + sheet.name, sheetScales[0]});
            result.push_back({&sheet, "SpriteSheets/1536x2048/" + sheet.name, sheetScales[1]});
        }
    }
    return result;
}

Rgba Manifest::colour(const std::string& text) const {
    // The palette is searched first, so a palette name that also reads as hex digits, such as
    // FACADE, means the palette entry.
    const auto named = colours.find(text);
    if (named != colours.end()) return named->second;
    Rgba c;
    if (parseHex(text, c)) return c;
    throw ManifestError("'" + text + "' is neither a palette colour nor RRGGBB[AA]");
}

}  // namespace assetgen
