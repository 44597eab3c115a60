/*
 * Bundles the font file, size, glyph set and style flags of a label into one value whose
 * constructor has a default for each setting and settles the conflict between outline and distance
 * field.
 */
#pragma once

#include <string>

#include "2d/FontFreeType.h"

NS_CC_BEGIN

// The TrueType configuration of a label; also what the font-atlas cache keys its atlases by.
typedef struct _ttfConfig {
    std::string fontFilePath;
    float fontSize;
    GlyphCollection glyphs;
    // A bare pointer: the config does not copy the characters, so they must outlive it.
    const char* customGlyphs;
    bool distanceFieldEnabled;
    int outlineSize;
    bool italics;
    bool bold;
    bool underline;
    bool strikethrough;

    _ttfConfig(const std::string& filePath = "", float size = 12, const GlyphCollection& glyphCollection = GlyphCollection::DYNAMIC,
               const char* customGlyphCollection = nullptr, bool useDistanceField = false, int outline = 0,
               bool useItalics = false, bool useBold = false, bool useUnderline = false, bool useStrikethrough = false)
        : fontFilePath(filePath),
          fontSize(size),
          glyphs(glyphCollection),
          customGlyphs(customGlyphCollection),
          distanceFieldEnabled(useDistanceField),
          outlineSize(outline),
          italics(useItalics),
          bold(useBold),
          underline(useUnderline),
          strikethrough(useStrikethrough) {
        // An outline wins over a distance field. Fields assigned after construction bypass this
        // rule.
        if (outline > 0) distanceFieldEnabled = false;
    }
} TTFConfig;

NS_CC_END
