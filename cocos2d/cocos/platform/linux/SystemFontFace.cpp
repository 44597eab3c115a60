/*
 * Opens font files with FreeType and measures text in whole pixels. Open faces sit in one
 * process-wide table keyed by path, so several SystemFontFace objects can use one FT_Face; each
 * remembers its own size and sets it again before using the face. An object needs open(), or
 * openFile() and then setSize(), to succeed before face(), advance() or width(), which follow
 * _shared without a check.
 */
#include "platform/linux/SystemFontFace.h"

#include <utf8.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/linux/SystemFontResolver.h"

NS_CC_BEGIN

struct SharedFontFace {
    FT_Face face = nullptr;
    int size = 0;                                // the pixel size FreeType is set to
    std::unordered_map<uint64_t, int> advances;  // (pixel size << 32 | character) -> advance in pixels
};

namespace {

SharedFontFace* sharedFace(const std::string& path) {
    // Callers keep pointers into this map: an unordered_map does not move its elements when it
    // grows, and nothing is erased here.
    static std::unordered_map<std::string, SharedFontFace> faces;
    auto found = faces.find(path);
    if (found != faces.end()) return &found->second;
    FT_Library library = SystemFontFace::library();
    FT_Face face = nullptr;
    // A failure leaves no entry, so the next call for the path tries the file again.
    if (!library || FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
    SharedFontFace& entry = faces[path];
    entry.face = face;
    return &entry;
}

bool applySize(SharedFontFace* shared, int pixels) {
    if (shared->size == pixels) return true;
    // FreeType takes 1/64 points, and at 72 dpi a point is a pixel: 16 pixels become 1024.
    if (FT_Set_Char_Size(shared->face, 0, pixels * 64, 72, 72) != 0) return false;
    shared->size = pixels;
    return true;
}

}  // namespace

FT_Library SystemFontFace::library() {
    // The library lives for the process: system text may be drawn until the very end.
    static FT_Library shared = [] {
        FT_Library lib = nullptr;
        // The static runs this once, so a failed start stays null for the rest of the process.
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
        return lib;
    }();
    return shared;
}

bool SystemFontFace::openFile(const std::string& path) {
    _shared = sharedFace(path);
    return _shared != nullptr;
}

bool SystemFontFace::open(const std::string& fontName, int pixels) {
    const std::string path = SystemFontResolver::resolve(fontName);
    return !path.empty() && openFile(path) && setSize(pixels);
}

bool SystemFontFace::setSize(int pixels) {
    if (!_shared || pixels <= 0 || !applySize(_shared, pixels)) return false;
    _size = pixels;
    // Read right after applySize(), while the shared face still has this object's size. The values
    // are 1/64 pixels and are rounded up: 976 (15.25 pixels) gives 1039 >> 6 = 16. The descender
    // is negative below the baseline, so it is negated first.
    const FT_Size_Metrics& m = _shared->face->size->metrics;
    _ascender = static_cast<int>((m.ascender + 63) >> 6);
    const int descender = static_cast<int>((-m.descender + 63) >> 6);
    // A font may state a height smaller than its ascender and descender together; the larger value
    // keeps lines from overlapping.
    _lineHeight = std::max(static_cast<int>((m.height + 63) >> 6), _ascender + descender);
    return true;
}

// Another object may have resized the shared face since, so fetch it anew for each use instead of
// keeping the pointer's size for granted.
FT_Face SystemFontFace::face() const {
    applySize(_shared, _size);
    return _shared->face;
}

int SystemFontFace::advance(char32_t ch) const {
    // The size is part of the key: 'A' (65) at 16 pixels is 16 * 2^32 + 65, apart from 'A' at 17.
    const uint64_t key = (static_cast<uint64_t>(_size) << 32) | ch;
    auto cached = _shared->advances.find(key);
    if (cached != _shared->advances.end()) return cached->second;
    int pixels = 0;
    FT_Face ft = face();
    if (FT_Load_Char(ft, ch, FT_LOAD_DEFAULT) == 0)
        pixels = static_cast<int>((ft->glyph->advance.x + 32) >> 6);
    // Rounded to the nearest pixel, 608 / 64 = 9.5 giving 10. A glyph that fails to load is kept
    // as 0 and not tried again.
    _shared->advances.emplace(key, pixels);
    return pixels;
}

void SystemFontFace::decode(const std::string& text, size_t from, std::u32string* characters,
                            std::vector<size_t>* offsets) {
    auto it = text.begin() + static_cast<std::ptrdiff_t>(from);
    while (it != text.end()) {
        offsets->push_back(static_cast<size_t>(it - text.begin()));
        uint32_t codePoint = 0;
        // The iterator moves on success alone, so each error branch below must advance it or the
        // loop would not end.
        const auto error = utf8::internal::validate_next(it, text.end(), codePoint);
        if (error == utf8::internal::NOT_ENOUGH_ROOM) {
            codePoint = 0xFFFD;
            it = text.end();
        } else if (error == utf8::internal::INVALID_LEAD) {
            codePoint = 0xFFFD;
            ++it;
        } else if (error != utf8::internal::UTF8_OK) {
            codePoint = 0xFFFD;
            // Skips the lead byte and its trail bytes as one character: C0 80 41 gives U+FFFD and
            // 'A', with offsets 0, 2 and 3.
            ++it;
            while (it != text.end() && utf8::internal::is_trail(*it)) ++it;
        }
        characters->push_back(codePoint);
    }
    // One offset more than characters, so character i always ends at offset i + 1.
    offsets->push_back(text.size());
}

int SystemFontFace::width(std::u32string_view text) const {
    int total = 0;
    for (char32_t ch : text) total += advance(ch);
    return total;
}

NS_CC_END
