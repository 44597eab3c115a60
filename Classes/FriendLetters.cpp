/*
 * Converts between UTF-8 text and code points and orders code points as section headings.
 * Localised() and First() share one strict decoder that gives 0 for bytes starting no valid
 * character; the first then moves on a byte, the second passes the 0 to its caller. Encode() does
 * the reverse for one code point and checks nothing itself.
 */
#include "FriendLetters.h"

#include "LocalizationManager.h"

namespace {

// The character at the start of the bytes and its length; 0 when they start with none (a stray
// continuation byte, a cut sequence, an over-long form, a surrogate or a value past U+10FFFF).
char32_t DecodeFriendLetter(const std::string& text, size_t at, size_t& length) {
    // Stays 1 on each failure, so Localised() steps one byte past the bad one and its loop ends.
    length = 1;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return lead;
    size_t extra = 0;
    char32_t value = 0;
    // The lead byte's high bits give the number of bytes that follow, its low bits the top of the
    // value. For C3 A9 the value starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // Keeps the loop inside the text: a lone C3 gives 0 + 1 >= 1 and is refused.
    if (at + extra >= text.size()) return 0;
    for (size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // The lowest value for each count of following bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as over-long.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    length = extra + 1;
    return value;
}

}  // namespace

std::vector<char32_t> FriendLetters::Localised() {
    const std::string text =
        LocalizationManager::GetInstance()->GetLanguageString("fb_invite_screen.letters");
    std::vector<char32_t> letters;
    for (size_t at = 0; at < text.size();) {
        size_t length = 1;
        const char32_t letter = DecodeFriendLetter(text, at, length);
        // A NUL character also decodes to 0, so it is left out like an invalid byte.
        if (letter != 0) letters.push_back(letter);
        at += length;
    }
    return letters;
}

char32_t FriendLetters::First(const std::string& text) {
    if (text.empty()) return 0;
    size_t length = 1;
    return DecodeFriendLetter(text, 0, length);
}

std::string FriendLetters::Encode(char32_t letter) {
    std::string out;
    if (letter < 0x80) {
        out += static_cast<char>(letter);
    } else if (letter < 0x800) {
        out += static_cast<char>(0xC0 | (letter >> 6));
        out += static_cast<char>(0x80 | (letter & 0x3F));
    } else if (letter < 0x10000) {
        // U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (letter >> 12));
        out += static_cast<char>(0x80 | ((letter >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (letter & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (letter >> 18));
        out += static_cast<char>(0x80 | ((letter >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((letter >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (letter & 0x3F));
    }
    return out;
}

bool FriendLetters::Compare(char32_t a, char32_t b) {
    // Equal letters must compare false both ways, as std::sort requires. By code point alone "#"
    // (U+0023) would come before "A" (U+0041), hence the two cases below.
    if (a == b) return false;
    if (a == kOther) return false;
    if (b == kOther) return true;
    return a < b;
}
