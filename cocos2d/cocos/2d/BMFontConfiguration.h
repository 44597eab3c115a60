#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "math/Rect.h"

NS_CC_BEGIN

// One glyph of a bitmap font: where it lies in the image and how to place it.
typedef struct _BMFontDef {
    uint32_t charID = 0;
    Rect rect;
    short xOffset = 0;
    short yOffset = 0;
    short xAdvance = 0;
} BMFontDef;

typedef struct _BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
} BMFontPadding;

// A parsed ".fnt" description, text or binary. Bad bytes reject the whole file with a message naming
// the line (text) or the offset (binary).
class BMFontConfiguration : public Ref {
public:
    static BMFontConfiguration* create(const std::string& fntFile);
    // The same from bytes already read; fntFile names the file for image paths and messages.
    static BMFontConfiguration* createWithData(const unsigned char* data, size_t size, const std::string& fntFile);
    ~BMFontConfiguration() override;

    // The parse of a file's bytes; null with a logged reason when they are not a bitmap font.
    std::set<unsigned int>* parseConfigFile(const std::string& fntFile);
    std::set<unsigned int>* parseConfigData(const unsigned char* data, size_t size, const std::string& fntFile);
    std::set<unsigned int>* parseBinaryConfigFile(const unsigned char* data, size_t size, const std::string& fntFile);
    std::set<unsigned int>* parseTextConfigFile(const std::string& text, const std::string& fntFile);

    // Insertion order is kept: glyphs are laid into atlases in file order.
    std::vector<BMFontDef> fontDefs;
    std::unordered_map<uint32_t, size_t> fontDefIndex;
    int commonHeight = 0;
    BMFontPadding padding;
    std::string atlasName;
    std::unordered_map<uint32_t, int> kerningDictionary;
    std::set<unsigned int>* characterSet = nullptr;
    int fontSize = 0;

    const BMFontDef* findFontDef(uint32_t charID) const;
    static uint32_t kerningKey(uint32_t first, uint32_t second) { return (first << 16) | (second & 0xffff); }

    std::string getDescription() const;

    // The last reason a parse failed, for callers and tests.
    const std::string& getError() const { return _error; }

protected:
    BMFontConfiguration() = default;

    bool parseInfoArguments(const std::string& line);
    bool parseImageFileName(const std::string& line, const std::string& fntFile);
    bool parseCharacterDefinition(const std::string& line, BMFontDef* def);
    bool parseKerningEntry(const std::string& line);
    void addFontDef(const BMFontDef& def);
    void purgeFontDefDictionary();
    void purgeKerningDictionary();

private:
    std::string _error;
};

// The process-wide cache of parsed configurations, by path as given.
BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile);
void FNTConfigRemoveCache();

NS_CC_END
