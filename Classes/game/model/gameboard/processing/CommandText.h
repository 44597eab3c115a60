#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

// The text a drawing command may carry (its word or visual id). Nearly every command carries none,
// so the text lives out of line and an empty one costs one pointer: a fast-forward makes tens of
// thousands of commands within a frame. Reads like a const std::string.
class CommandText {
public:
    CommandText() = default;
    // Implicit, so a command's text is set from a string as a string field would be.
    CommandText(const std::string& text);  // NOLINT(google-explicit-constructor)
    CommandText(const char* text);         // NOLINT(google-explicit-constructor)
    CommandText(const CommandText& other);
    CommandText(CommandText&& other) noexcept = default;
    CommandText& operator=(const CommandText& other);
    CommandText& operator=(CommandText&& other) noexcept = default;
    ~CommandText() = default;

    const std::string& str() const;
    operator const std::string&() const { return str(); }  // NOLINT(google-explicit-constructor)
    const char* c_str() const { return str().c_str(); }
    size_t size() const { return str().size(); }
    bool empty() const { return str().empty(); }

private:
    std::unique_ptr<std::string> m_text;
};

inline bool operator==(const CommandText& text, std::string_view other) {
    return std::string_view(text.str()) == other;
}

std::ostream& operator<<(std::ostream& stream, const CommandText& text);
