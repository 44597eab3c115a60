/*
 * The pointer is null exactly when the text is empty: both string constructors and the copies go
 * through copyOf, and str() turns null back into an empty string.
 */
#include "game/model/gameboard/processing/CommandText.h"

#include <ostream>

namespace {

std::unique_ptr<std::string> copyOf(const std::string& text) {
    return text.empty() ? nullptr : std::make_unique<std::string>(text);
}

}  // namespace

CommandText::CommandText(const std::string& text) : m_text(copyOf(text)) {}

CommandText::CommandText(const char* text) : m_text(copyOf(text ? std::string(text) : std::string())) {}

CommandText::CommandText(const CommandText& other) : m_text(copyOf(other.str())) {}

CommandText& CommandText::operator=(const CommandText& other) {
    if (this != &other) m_text = copyOf(other.str());
    return *this;
}

const std::string& CommandText::str() const {
    // str() returns a reference, so the null case needs a string that outlives the call.
    static const std::string empty;
    return m_text ? *m_text : empty;
}

std::ostream& operator<<(std::ostream& stream, const CommandText& text) {
    return stream << text.str();
}
