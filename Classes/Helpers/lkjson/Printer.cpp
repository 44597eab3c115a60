/*
 * Turns a tree into JSON text while the nodes walk themselves past this visitor. Each node first
 * writes its own prefix, then a scalar writes its value, or a container its opening bracket, its
 * children and its closing bracket. The depth raised in enter and lowered in exit sets the indent,
 * so the two calls must stay paired.
 */
#include "Helpers/lkjson/Printer.h"

#include "Helpers/lkjson/Boolean.h"
#include "Helpers/lkjson/Null.h"
#include "Helpers/lkjson/Number.h"
#include "Helpers/lkjson/String.h"
#include "Helpers/lkjson/Value.h"

namespace lkjson {

namespace {

// Enough significant digits that every double the game stores reads back the same.
constexpr int kNumberPrecision = 16;

}  // namespace

// In compact mode the indent and line break are empty strings, so the writing code needs no
// separate branch for them.
Printer::Printer(std::ostream& stream, bool pretty)
    : m_stream(stream), m_pretty(pretty), m_indent(pretty ? "   " : ""), m_lineBreak(pretty ? "\n" : "") {}

void Printer::writeIndent() {
    for (int32_t i = 0; i < m_depth; ++i) m_stream << m_indent;
}

void Printer::writePrefix(const Value& value) {
    // The later sibling writes the comma, so none follows the last child.
    if (value.getPrevious()) m_stream << ',' << m_lineBreak;
    writeIndent();
    const Value* parent = value.getParent();
    // Only members of an object show a name; array elements and the top value do not. Pretty
    // output of one member a with value 1 is an opening brace, a line break, three spaces, "a" :
    // 1, a line break and the closing brace.
    if (parent && parent->getType() == Value::TYPE_OBJECT) {
        writeEscaped(m_stream, value.getName());
        m_stream << (m_pretty ? " : " : ":");
    }
}

bool Printer::enter(const Value& value) {
    writePrefix(value);
    m_stream << (value.getType() == Value::TYPE_OBJECT ? '{' : '[') << m_lineBreak;
    ++m_depth;
    return true;
}

bool Printer::exit(const Value& value) {
    // Lowered before the indent is written, so the closing bracket lines up with the line that
    // opened the container.
    --m_depth;
    m_stream << m_lineBreak;
    writeIndent();
    m_stream << (value.getType() == Value::TYPE_OBJECT ? '}' : ']');
    return true;
}

bool Printer::visit(const String& value) {
    writePrefix(value);
    writeEscaped(m_stream, value.getValue());
    return true;
}

bool Printer::visit(const Number& value) {
    writePrefix(value);
    m_stream.precision(kNumberPrecision);
    m_stream << value.getValue();
    return true;
}

bool Printer::visit(const Boolean& value) {
    writePrefix(value);
    m_stream << (value.getValue() ? "true" : "false");
    return true;
}

bool Printer::visit(const Null& value) {
    writePrefix(value);
    m_stream << "null";
    return true;
}

void Printer::writeEscaped(std::ostream& stream, const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    stream << '"';
    // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative, pass the test below
    // 32 and get escaped.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                stream << "\\\"";
                break;
            case '\\':
                stream << "\\\\";
                break;
            case 8:
                stream << "\\b";
                break;
            case 9:
                stream << "\\t";
                break;
            case 10:
                stream << "\\n";
                break;
            case 12:
                stream << "\\f";
                break;
            case 13:
                stream << "\\r";
                break;
            default:
                if (c < 32) {
                    stream << "\\u00" << kHex[c >> 4] << kHex[c & 0xF];
                } else {
                    stream << static_cast<char>(c);
                }
        }
    }
    stream << '"';
}

}  // namespace lkjson
