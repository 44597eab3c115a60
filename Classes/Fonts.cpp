/*
 * Holds the font file names used by the game and switches them all when the language changes.
 * SetFontsName writes through _fontList into the public strings, taking either the one CJK font or
 * the name at the same position in FontNameIndex. Init does this for the stored locale and Refresh
 * for a given one.
 */
#include "Fonts.h"

#include "GameSettings.h"

namespace {

const char kCJKFont[] = "GothamNarrow-Bold.ttf";

}  // namespace

// These names are never overwritten, so they can restore the public strings after a CJK language.
// The order must match _fontList entry by entry.
const std::vector<std::string> Fonts::FontNameIndex = {
    "arial.ttf",
    "FSPimlico-Black.ttf",
    "FSPimlico-BlackItalic.ttf",
    "FSPimlico-Bold.ttf",
    "FSPimlico-Regular.ttf",
    "Gotham-Black.ttf",
    "GothamNarrow-Bold.ttf",
    "GothamNarrow-Book.ttf",
    "GothamNarrow-Medium.ttf",
    "GothamRounded-Bold.ttf",
    "Marker Felt.ttf",
};

std::string Fonts::ARIAL = "arial.ttf";
std::string Fonts::FSPIMLICO_BLACK = "FSPimlico-Black.ttf";
std::string Fonts::FSPIMLICO_BLACKITALIC = "FSPimlico-BlackItalic.ttf";
std::string Fonts::FSPIMLICO_BOLD = "FSPimlico-Bold.ttf";
std::string Fonts::FSPIMLICO_REGULAR = "FSPimlico-Regular.ttf";
std::string Fonts::GOTHAM_BLACK = "Gotham-Black.ttf";
std::string Fonts::GOTHAMNARROW_BOLD = "GothamNarrow-Bold.ttf";
std::string Fonts::GOTHAMNARROW_BOOK = "GothamNarrow-Book.ttf";
std::string Fonts::GOTHAMNARROW_MEDIUM = "GothamNarrow-Medium.ttf";
std::string Fonts::GOTHAMROUNDED_BOLD = "GothamRounded-Bold.ttf";
std::string Fonts::MARKER_FELT = "Marker Felt.ttf";

const std::vector<std::string*> Fonts::_fontList = {
    &ARIAL,        &FSPIMLICO_BLACK,   &FSPIMLICO_BLACKITALIC, &FSPIMLICO_BOLD,      &FSPIMLICO_REGULAR,
    &GOTHAM_BLACK, &GOTHAMNARROW_BOLD, &GOTHAMNARROW_BOOK,     &GOTHAMNARROW_MEDIUM, &GOTHAMROUNDED_BOLD,
    &MARKER_FELT,
};

void Fonts::Init() {
    SetFontsName(GameSettings::GetSelectedLocale());
}

void Fonts::SetFontsName(const std::string& locale) {
    const bool cjk = IsCJK(locale);
    // With "ko_kr" all eleven strings become GothamNarrow-Bold.ttf; with "en_us" entry 0 is
    // arial.ttf again. Text that copied a name earlier keeps the old one.
    for (size_t i = 0; i < _fontList.size(); ++i) *_fontList[i] = cjk ? kCJKFont : FontNameIndex[i];
}

// The comparison is exact: "ja" or "ja_JP" does not count and gets the ordinary fonts.
bool Fonts::IsCJK(const std::string& locale) {
    return locale == "ja_jp" || locale == "ko_kr" || locale == "zh_tw" || locale == "zh_cn";
}

void Fonts::Refresh(const std::string& locale) {
    SetFontsName(locale);
}
