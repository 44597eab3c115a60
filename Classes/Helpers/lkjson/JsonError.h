#pragma once

#include <stdexcept>
#include <string>

namespace lkjson {

// Thrown by the parser and by linking; the message names what was wrong.
class JsonError : public std::runtime_error {
public:
    explicit JsonError(const std::string& message) : std::runtime_error(message) {}
};

// Thrown by a conversion to a class the node does not have.
class JsonNull : public JsonError {
public:
    explicit JsonNull(const std::string& message) : JsonError(message) {}
};

}  // namespace lkjson
