#pragma once

#include <string>

namespace lkjson {

class Value;

// Recursive-descent parser that appends the top value of a text to a container.
class JsonParser {
public:
    // Containers nested deeper than this are refused, so that hostile text cannot exhaust the
    // stack of the parser or of the recursive walks over its tree.
    static constexpr int kMaxNestingDepth = 512;

    explicit JsonParser(const char* text) : m_p(text) {}
    void parseInto(Value& container);

private:
    void skipBlanks();
    void parseValue(Value& container, const std::string& name, int depth);
    void parseArray(Value& container, const std::string& name, int depth);
    void parseObject(Value& container, const std::string& name, int depth);
    void parseLiteral(Value& container, const std::string& name);
    std::string parseStringBody();
    unsigned readHex4();
    double parseNumber();
    static void appendChild(Value& container, Value* child, const std::string& name);

    const char* m_p;
};

}  // namespace lkjson
