/*
 * Turns a font name into a font file path, trying the bundle first and fontconfig second. For
 * fontconfig, resolve() strips folder and extension, splits off a known style suffix and matches
 * the rest; if that gives no path, it matches an empty request, which stands for sans-serif.
 * hasFamily() asks the stricter question of whether the family is installed, with no substitute
 * accepted. Both ways start fontconfig on first use.
 */
#include "platform/linux/SystemFontResolver.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/FileUtils.h"

NS_CC_BEGIN

namespace {

// A weight or slant of -1 means the word says nothing about it, and match() then leaves it out of
// the pattern.
struct StyleWord {
    const char* word;
    int weight;
    int slant;
};

// Style suffixes of PostScript font names, longest first so "BoldOblique" is not read as "Bold".
const StyleWord kStyleWords[] = {
    {"BoldOblique", FC_WEIGHT_BOLD, FC_SLANT_OBLIQUE}, {"BoldItalic", FC_WEIGHT_BOLD, FC_SLANT_ITALIC},
    {"Regular", FC_WEIGHT_REGULAR, -1},               {"Oblique", -1, FC_SLANT_OBLIQUE},
    {"Italic", -1, FC_SLANT_ITALIC},                  {"Medium", FC_WEIGHT_MEDIUM, -1},
    {"Light", FC_WEIGHT_LIGHT, -1},                   {"Bold", FC_WEIGHT_BOLD, -1},
    {"Black", FC_WEIGHT_BLACK, -1},
};

void initFontconfigOnce() {
    static bool initialised = false;
    if (initialised) return;
    initialised = true;
    FcInit();
    // Without FcFini the library's caches show up as leaks at exit.
    std::atexit(FcFini);
}

// "fonts/Arial-Bold.ttf" becomes "Arial-Bold". A dot at the very start is kept, so the result does
// not become empty for a name like ".ttf".
std::string baseNameWithoutExtension(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    return base;
}

bool hasExtension(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    const size_t dot = name.find_last_of('.');
    // The dot must belong to the last path part and not open it: "fonts.d/Arial" and "fonts/.ttf"
    // have no extension.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// The bundle's file for the name: the name itself, or, for a name without an extension (style records
// name fonts so: "GothamNarrow-Bold"), its ".ttf" file, also in the bundle's "fonts" folder. Empty when
// the bundle has none.
std::string bundledFont(FileUtils* files, const std::string& fontName) {
    if (fontName.empty() || files == nullptr) return "";
    // The order decides: the exact name wins over the names with ".ttf" added.
    std::vector<std::string> candidates{fontName};
    if (!hasExtension(fontName)) {
        candidates.push_back(fontName + ".ttf");
        candidates.push_back("fonts/" + fontName + ".ttf");
    }
    for (const std::string& candidate : candidates) {
        if (files->isFileExist(candidate)) return files->fullPathForFilename(candidate);
    }
    return "";
}

}  // namespace

SystemFontResolver::Request SystemFontResolver::splitName(const std::string& name) {
    Request request;
    request.family = name;
    const size_t dash = name.find_last_of('-');
    // A leading dash would leave an empty family, so such a name stays whole.
    if (dash == std::string::npos || dash == 0) return request;
    const std::string suffix = name.substr(dash + 1);
    for (const StyleWord& style : kStyleWords) {
        // The whole suffix has to fit: "Gotham-Bold" gives family "Gotham" in bold, while
        // "Noto-Sans" and "Gotham-LightItalic" stay whole as family names.
        if (suffix != style.word) continue;
        request.family = name.substr(0, dash);
        request.weight = style.weight;
        request.slant = style.slant;
        break;
    }
    return request;
}

std::string SystemFontResolver::match(const Request& request) {
    initFontconfigOnce();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return "";
    const std::string family = request.family.empty() ? "sans-serif" : request.family;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (request.weight >= 0) FcPatternAddInteger(pattern, FC_WEIGHT, request.weight);
    if (request.slant >= 0) FcPatternAddInteger(pattern, FC_SLANT, request.slant);
    // Both substitutions have to come before the match: they apply the configured aliases, such as
    // the one behind "sans-serif", and fill in the properties left open.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Returns the nearest font, possibly of another family, so a path from here does not prove
    // that the requested font is installed.
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string path;
    FcChar8* file = nullptr;
    if (found && FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to the found pattern, so it is copied before that is destroyed.
        path = reinterpret_cast<const char*>(file);
    }
    if (found) FcPatternDestroy(found);
    return path;
}

bool SystemFontResolver::hasFamily(const std::string& family) {
    // The style is dropped: "Arial-Bold" asks for "Arial", and a yes does not promise a bold face.
    const std::string name = splitName(family).family;
    if (name.empty()) return false;
    initFontconfigOnce();
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    if (!pattern || !objects) {
        // Either one may have been created without the other, so each is released on its own.
        if (pattern) FcPatternDestroy(pattern);
        if (objects) FcObjectSetDestroy(objects);
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Unlike FcFontMatch, this lists just the fonts that carry the family, so an unknown name
    // gives an empty set.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

std::string SystemFontResolver::resolve(const std::string& fontName) {
    static std::unordered_map<std::string, std::string> resolved;
    // Looked up on every call, ahead of the cache, so a bundle file that turns up later still wins
    // over a remembered system font.
    const std::string bundled = bundledFont(FileUtils::getInstance(), fontName);
    if (!bundled.empty()) return bundled;

    auto cached = resolved.find(fontName);
    if (cached != resolved.end()) return cached->second;
    std::string path = match(splitName(baseNameWithoutExtension(fontName)));
    if (path.empty()) path = match(Request());
    // Keyed by the name as asked for, folder and extension included. An empty path is kept too, so
    // a failed search is not repeated.
    resolved.emplace(fontName, path);
    return path;
}

NS_CC_END
