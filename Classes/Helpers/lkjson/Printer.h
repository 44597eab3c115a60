#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "Helpers/lkjson/Visitor.h"

namespace lkjson {

// Writes a document as compact or indented text.
class Printer : public Visitor {
public:
    Printer(std::ostream& stream, bool pretty);

    bool enter(const Value& value) override;
    bool visit(const String& value) override;
    bool visit(const Number& value) override;
    bool visit(const Boolean& value) override;
    bool visit(const Null& value) override;
    bool exit(const Value& value) override;

    static void writeEscaped(std::ostream& stream, const std::string& text);

private:
    // The comma, indent and member name that come before every node.
    void writePrefix(const Value& value);
    void writeIndent();

    std::ostream& m_stream;
    bool m_pretty;
    int32_t m_depth = 0;
    std::string m_indent;
    std::string m_lineBreak;
};

}  // namespace lkjson
