#pragma once

#include <string>

// Reads single values out of one reply's header text: a status line, then "name: value" lines, each
// ended by a line feed except the last.
class HttpHeaderUtil {
public:
    static constexpr char Seperator = ':';
    // A value ends at a line feed or at a bell character.
    static const char* const EndCharsSet;

    explicit HttpHeaderUtil(std::string headerText);

    // False, leaving value untouched, when the text or name is empty, the name does not occur, or no
    // ":" follows it. The name is found anywhere in the text, first occurrence, case-sensitive.
    bool GetValue(const std::string& name, std::string& value) const;
    // The value read as a decimal integer: an optional sign and the leading digits, 0 without digits;
    // a number past the 32-bit range is held at its end.
    bool GetValue(const std::string& name, int& value) const;
    // As above, within the 64-bit range (blob revisions).
    bool GetValue(const std::string& name, long long& value) const;

    // Removes spaces and tabs at both ends; a carriage return stays.
    static void trimSpaces(std::string& text);

private:
    std::string _headerText;
};
