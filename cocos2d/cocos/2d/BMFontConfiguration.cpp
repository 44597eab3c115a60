/*
 * Turns the bytes of a bitmap font description into glyph, kerning, padding and image data, and
 * caches the results by path. FNTConfigLoadFile asks the cache first, then create, which reads the
 * file; parseConfigData looks at the leading bytes and picks the binary or the text parser. Both
 * parsers store glyphs through addFontDef and return a new set of character codes, where null
 * means failure. That set becomes the configuration's own and is deleted with it.
 */
#include "2d/BMFontConfiguration.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "base/Map.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"

NS_CC_BEGIN

namespace {

// Made by the first load and deleted by FNTConfigRemoveCache; null means there is no cache at the
// moment.
Map<std::string, BMFontConfiguration*>* s_configurations = nullptr;

// Lines are examined in a 512-byte buffer: longer ones are cut.
constexpr size_t kMaxLineLength = 511;

// A reader of "key=value" fields, each searched after the previous one, as the format lays them out.
class FieldReader {
public:
    // Keeps a reference to the line, not a copy, so the line must outlive the reader.
    explicit FieldReader(const std::string& line) : _line(line) {}

    // Gives false and leaves the output untouched when the key is missing, no digits follow it, or
    // the value lies outside min to max. With a minimum of 0, "id=-1" is refused.
    bool number(const char* key, long min, long max, long* out) {
        const char* text = valueOf(key);
        if (!text) return false;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good number.
        errno = 0;
        char* end = nullptr;
        const long value = strtol(text, &end, 10);
        if (end == text || errno == ERANGE || value < min || value > max) return fail(key, "is not a number in range");
        *out = value;
        return true;
    }

    bool decimal(const char* key, float* out) {
        const char* text = valueOf(key);
        if (!text) return false;
        char* end = nullptr;
        const float value = strtof(text, &end);
        if (end == text) return fail(key, "is not a number");
        *out = value;
        return true;
    }

    // Comma-separated integers after the key, as padding lists them.
    bool numberList(const char* key, int count, int* out) {
        const char* text = valueOf(key);
        if (!text) return false;
        // For "padding=1,2,3,4" each pass reads one number and steps over the comma behind it. No
        // comma is asked for after the last one. On failure the earlier entries of the output are
        // already written.
        for (int i = 0; i < count; ++i) {
            char* end = nullptr;
            const long value = strtol(text, &end, 10);
            if (end == text || value < INT_MIN || value > INT_MAX) return fail(key, "lists fewer numbers than expected");
            out[i] = static_cast<int>(value);
            text = end;
            if (i + 1 < count) {
                if (*text != ',') return fail(key, "lists fewer numbers than expected");
                ++text;
            }
        }
        return true;
    }

    const std::string& error() const { return _error; }

private:
    // Finds the key at or after the current position and moves to just behind it. In "char id=65
    // x=10", looking for "id=" sets the position to 8 and returns a pointer to "65 x=10". A miss
    // leaves the position as it was.
    const char* valueOf(const char* key) {
        const size_t at = _line.find(key, _position);
        if (at == std::string::npos) {
            fail(key, "is missing");
            return nullptr;
        }
        _position = at + strlen(key);
        return _line.c_str() + _position;
    }

    bool fail(const char* key, const char* what) {
        _error = StringUtils::format("'%s' %s", key, what);
        return false;
    }

    const std::string& _line;
    size_t _position = 0;
    std::string _error;
};

// Low byte first, whatever the byte order of the machine: 0x34 0x12 gives 0x1234.
uint16_t readU16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const unsigned char* p) {
    // The casts come before the shifts, since a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A line shorter than the prefix compares as different, so no length check is needed.
bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, strlen(prefix), prefix) == 0;
}

}  // namespace

BMFontConfiguration* FNTConfigLoadFile(const std::string& fntFile) {
    if (!s_configurations) s_configurations = new Map<std::string, BMFontConfiguration*>();
    BMFontConfiguration* cached = s_configurations->at(fntFile);
    if (cached) return cached;
    BMFontConfiguration* config = BMFontConfiguration::create(fntFile);
    // The map's reference keeps the configuration alive after its autorelease. Failures are not
    // stored, so the next call for that path tries again.
    if (config) s_configurations->insert(fntFile, config);
    return config;
}

// Drops the cache's references; a configuration retained elsewhere lives on. The next load starts
// a new map.
void FNTConfigRemoveCache() {
    if (!s_configurations) return;
    s_configurations->clear();
    delete s_configurations;
    s_configurations = nullptr;
}

BMFontConfiguration* BMFontConfiguration::create(const std::string& fntFile) {
    auto* config = new (std::nothrow) BMFontConfiguration();
    if (!config) return nullptr;
    // The returned set doubles as the success flag. An empty set is still a success: the file
    // parsed but listed no characters.
    config->characterSet = config->parseConfigFile(fntFile);
    if (!config->characterSet) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

BMFontConfiguration* BMFontConfiguration::createWithData(const unsigned char* data, size_t size,
                                                         const std::string& fntFile) {
    auto* config = new (std::nothrow) BMFontConfiguration();
    if (!config) return nullptr;
    config->characterSet = config->parseConfigData(data, size, fntFile);
    if (!config->characterSet) {
        delete config;
        return nullptr;
    }
    config->autorelease();
    return config;
}

BMFontConfiguration::~BMFontConfiguration() {
    purgeFontDefDictionary();
    purgeKerningDictionary();
    atlasName.clear();
    delete characterSet;
}

void BMFontConfiguration::purgeFontDefDictionary() {
    fontDefs.clear();
    fontDefIndex.clear();
}

void BMFontConfiguration::purgeKerningDictionary() {
    kerningDictionary.clear();
}

std::string BMFontConfiguration::getDescription() const {
    return StringUtils::format("<BMFontConfiguration | Glyphs:%d Kernings:%d | Image = %s>",
                               static_cast<int>(fontDefs.size()), static_cast<int>(kerningDictionary.size()),
                               atlasName.c_str());
}

// The pointer leads into the fontDefs vector, so adding or purging glyphs can invalidate it.
const BMFontDef* BMFontConfiguration::findFontDef(uint32_t charID) const {
    auto found = fontDefIndex.find(charID);
    return found == fontDefIndex.end() ? nullptr : &fontDefs[found->second];
}

// A repeated code overwrites the earlier glyph in its old place. Codes 65, 66, 65 leave two
// entries, with the second 65 in slot 0, so the indices already handed out stay right.
void BMFontConfiguration::addFontDef(const BMFontDef& def) {
    auto found = fontDefIndex.find(def.charID);
    if (found != fontDefIndex.end()) {
        fontDefs[found->second] = def;
        return;
    }
    // Taken before push_back, when the size equals the slot the new glyph will get.
    fontDefIndex[def.charID] = fontDefs.size();
    fontDefs.push_back(def);
}

std::set<unsigned int>* BMFontConfiguration::parseConfigFile(const std::string& fntFile) {
    const Data data = FileUtils::getInstance()->getDataFromFile(fntFile);
    if (data.isNull()) {
        _error = "cannot be read";
        log("BMFontConfiguration: %s %s", fntFile.c_str(), _error.c_str());
        return nullptr;
    }
    return parseConfigData(data.getBytes(), static_cast<size_t>(data.getSize()), fntFile);
}

std::set<unsigned int>* BMFontConfiguration::parseConfigData(const unsigned char* bytes, size_t size,
                                                             const std::string& fntFile) {
    // The size is tested before the bytes are touched, here and in the next check, so short or
    // empty input is not read past its end.
    if (size >= 3 && memcmp(bytes, "BMF", 3) == 0) return parseBinaryConfigFile(bytes, size, fntFile);
    if (size == 0 || bytes[0] == 0) {
        _error = "is neither a text nor a binary bitmap font";
        log("BMFontConfiguration: %s %s", fntFile.c_str(), _error.c_str());
        return nullptr;
    }
    return parseTextConfigFile(std::string(reinterpret_cast<const char*>(bytes), size), fntFile);
}

// Dispatches each line by its prefix and skips the lines it does not know. The first bad line ends
// the parse and frees the set; glyphs stored by then stay in this object, which the create methods
// delete on failure.
std::set<unsigned int>* BMFontConfiguration::parseTextConfigFile(const std::string& text, const std::string& fntFile) {
    auto* set = new std::set<unsigned int>();
    size_t start = 0;
    int lineNumber = 0;
    // A final piece without a newline after it is not a line.
    for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
        // Skipped lines count too, so messages carry the line's real number, starting at 1.
        ++lineNumber;
        const std::string line = text.substr(start, std::min(end - start, kMaxLineLength));
        bool ok = true;
        if (startsWith(line, "info face")) {
            ok = parseInfoArguments(line);
        } else if (startsWith(line, "common lineHeight")) {
            long value = 0;
            FieldReader reader(line);
            ok = reader.number("lineHeight=", INT_MIN, INT_MAX, &value);
            if (ok) commonHeight = static_cast<int>(value);
            else _error = reader.error();
        } else if (startsWith(line, "page id")) {
            // A later page line replaces the image name of an earlier one.
            ok = parseImageFileName(line, fntFile);
        } else if (startsWith(line, "chars c")) {
            // Has to be tested before "char", which "chars count=" also begins with; such a line
            // has no "id=" and would fail the parse.
            continue;
        } else if (startsWith(line, "char")) {
            BMFontDef def;
            ok = parseCharacterDefinition(line, &def);
            if (ok) {
                addFontDef(def);
                set->insert(def.charID);
            }
        } else if (startsWith(line, "kerning first")) {
            ok = parseKerningEntry(line);
        }
        if (!ok) {
            _error = StringUtils::format("line %d: %s", lineNumber, _error.c_str());
            log("BMFontConfiguration: %s %s", fntFile.c_str(), _error.c_str());
            delete set;
            return nullptr;
        }
    }
    return set;
}

bool BMFontConfiguration::parseInfoArguments(const std::string& line) {
    FieldReader reader(line);
    long size = 0;
    // Read into locals first, so a bad line changes neither the font size nor the padding.
    int values[4] = {0, 0, 0, 0};
    if (!reader.number("size=", INT_MIN, INT_MAX, &size) || !reader.numberList("padding=", 4, values)) {
        _error = reader.error();
        return false;
    }
    fontSize = static_cast<int>(size);
    padding.top = values[0];
    padding.right = values[1];
    padding.bottom = values[2];
    padding.left = values[3];
    return true;
}

bool BMFontConfiguration::parseImageFileName(const std::string& line, const std::string& fntFile) {
    // The name is what stands between the first two quotes, so it may hold spaces: page id=0
    // file="my font.png" gives my font.png, which is then resolved relative to the font file.
    const size_t open = line.find('"');
    const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    if (close == std::string::npos) {
        _error = "page file name is not quoted";
        return false;
    }
    atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(line.substr(open + 1, close - open - 1), fntFile);
    return true;
}

bool BMFontConfiguration::parseCharacterDefinition(const std::string& line, BMFontDef* def) {
    FieldReader reader(line);
    long id = 0;
    long xOffset = 0;
    long yOffset = 0;
    long xAdvance = 0;
    // The chain stops at the first bad field, so the error names that one. The glyph may be half
    // filled by then, and the caller does not store it.
    const bool ok = reader.number("id=", 0, 0xffffffffL, &id) && reader.decimal("x=", &def->rect.origin.x) &&
                    reader.decimal("y=", &def->rect.origin.y) && reader.decimal("width=", &def->rect.size.width) &&
                    reader.decimal("height=", &def->rect.size.height) &&
                    reader.number("xoffset=", SHRT_MIN, SHRT_MAX, &xOffset) &&
                    reader.number("yoffset=", SHRT_MIN, SHRT_MAX, &yOffset) &&
                    reader.number("xadvance=", SHRT_MIN, SHRT_MAX, &xAdvance);
    if (!ok) {
        _error = reader.error();
        return false;
    }
    // The ranges checked above make these casts lossless.
    def->charID = static_cast<uint32_t>(id);
    def->xOffset = static_cast<short>(xOffset);
    def->yOffset = static_cast<short>(yOffset);
    def->xAdvance = static_cast<short>(xAdvance);
    return true;
}

bool BMFontConfiguration::parseKerningEntry(const std::string& line) {
    FieldReader reader(line);
    long first = 0;
    long second = 0;
    long amount = 0;
    if (!reader.number("first=", INT_MIN, INT_MAX, &first) || !reader.number("second=", INT_MIN, INT_MAX, &second) ||
        !reader.number("amount=", INT_MIN, INT_MAX, &amount)) {
        _error = reader.error();
        return false;
    }
    // Both codes are packed into 32 bits, 16 for each: 65 and 86 give 65 * 65536 + 86 = 4259926. A
    // repeated pair keeps the last amount.
    kerningDictionary[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
        static_cast<int>(amount);
    return true;
}

std::set<unsigned int>* BMFontConfiguration::parseBinaryConfigFile(const unsigned char* data, size_t size,
                                                                   const std::string& fntFile) {
    auto* set = new std::set<unsigned int>();
    // Starts behind the three letters and the one byte after them, which is not examined.
    size_t offset = 4;
    while (offset < size) {
        // A header is one type byte and a four-byte size. The loop condition keeps the offset
        // below the size, so the subtraction cannot wrap.
        if (size - offset < 5) {
            _error = StringUtils::format("offset %zu: block header is cut short", offset);
            break;
        }
        const unsigned char type = data[offset];
        const uint32_t blockSize = readU32(data + offset + 1);
        offset += 5;
        // Compared with what remains, not by adding to the offset, so a huge claimed size cannot
        // overflow. In a 30-byte file whose first header ends at 9, a block may claim up to 21
        // bytes.
        if (blockSize > size - offset) {
            _error = StringUtils::format("offset %zu: block of type %u claims %u bytes, %zu remain", offset - 5, type,
                                         blockSize, size - offset);
            break;
        }
        const unsigned char* block = data + offset;
        if (type == 1) {
            // The last byte read below is block[10], hence at least 11.
            if (blockSize < 11) {
                _error = StringUtils::format("offset %zu: info block of %u bytes is too short", offset, blockSize);
                break;
            }
            // Signed on purpose of the cast: 0xf0 0xff reads as 65520 and becomes -16.
            fontSize = static_cast<int16_t>(readU16(block));
            padding.top = block[7];
            padding.right = block[8];
            padding.bottom = block[9];
            padding.left = block[10];
        } else if (type == 2) {
            if (blockSize < 2) {
                _error = StringUtils::format("offset %zu: common block of %u bytes is too short", offset, blockSize);
                break;
            }
            commonHeight = readU16(block);
        } else if (type == 3) {
            // The search for the closing zero stops at the block's end, so a name without one is
            // still bounded. Names after the first are ignored.
            const size_t length = strnlen(reinterpret_cast<const char*>(block), blockSize);
            atlasName = FileUtils::getInstance()->fullPathFromRelativeFile(
                std::string(reinterpret_cast<const char*>(block), length), fntFile);
        } else if (type == 4) {
            // Records take 20 bytes each, and a remainder is ignored: a block of 45 bytes yields
            // two glyphs.
            for (uint32_t i = 0; i < blockSize / 20; ++i) {
                const unsigned char* record = block + i * 20;
                BMFontDef def;
                def.charID = readU32(record);
                def.rect = Rect(readU16(record + 4), readU16(record + 6), readU16(record + 8), readU16(record + 10));
                def.xOffset = static_cast<short>(readU16(record + 12));
                def.yOffset = static_cast<short>(readU16(record + 14));
                def.xAdvance = static_cast<short>(readU16(record + 16));
                addFontDef(def);
                set->insert(def.charID);
            }
        } else if (type == 5) {
            // Ten bytes per pair: two four-byte codes and a signed two-byte amount.
            for (uint32_t i = 0; i < blockSize / 10; ++i) {
                const unsigned char* record = block + i * 10;
                kerningDictionary[kerningKey(readU32(record), readU32(record + 4))] =
                    static_cast<int16_t>(readU16(record + 8));
            }
        }
        // Moves by the claimed size, which also skips blocks of other types and leftover bytes.
        offset += blockSize;
    }
    // Each break above sets the error first, so a non-empty error tells a broken file from one
    // read to its end.
    if (!_error.empty()) {
        log("BMFontConfiguration: %s %s", fntFile.c_str(), _error.c_str());
        delete set;
        return nullptr;
    }
    return set;
}

NS_CC_END
