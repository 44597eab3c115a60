#pragma once

#include <string>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Turns a font name as the game gives it (a file in the bundle, or a platform name such as
// "Helvetica-Bold" or "Marker Felt") into a font file on this machine.
class SystemFontResolver {
public:
    struct Request {
        std::string family;
        int weight = -1;  // fontconfig weight, -1 when the name gives none
        int slant = -1;   // fontconfig slant, -1 when the name gives none
    };

    // A file the bundle has under that name first (a name without an extension also as its ".ttf" file,
    // there or in "fonts/"); else the name's last path component without its
    // extension matched through fontconfig; else the system's sans-serif font. Empty when none exists.
    static std::string resolve(const std::string& fontName);

    // Whether a font of that family (a PostScript-style name is split first) is installed; no fallback.
    static bool hasFamily(const std::string& family);

    // fontconfig reads '-' as a size separator, so PostScript-style names are split here:
    // "Helvetica-BoldOblique" -> family "Helvetica", bold, oblique.
    static Request splitName(const std::string& name);

private:
    static std::string match(const Request& request);
};

NS_CC_END
