#pragma once

#include <string>
#include <vector>

// The letters that head the sections of the friend lists: the characters of the localised letter text,
// and the section a name belongs to. Names are read as UTF-8; a name that is empty or does not start with
// a whole, valid character has no first letter and goes to the "#" section.
class FriendLetters {
public:
    static constexpr char32_t kOther = U'#';

    // The characters of the loaded language's "fb_invite_screen.letters", in text order; bytes that are
    // not valid UTF-8 are skipped.
    static std::vector<char32_t> Localised();
    // The first character of the text; 0 when the text is empty or starts with no valid character.
    static char32_t First(const std::string& text);
    static std::string Encode(char32_t letter);
    // The order of sections: "#" after every other character, the others by code point.
    static bool Compare(char32_t a, char32_t b);
};
