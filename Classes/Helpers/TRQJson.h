#pragma once

#include <boost/shared_ptr.hpp>
#include <string>

#include "Helpers/TRQJsonArray.h"
#include "Helpers/TRQJsonObject.h"

namespace lkjson {
class Value;
}

// Parses JSON text with the in-house parser and converts the tree at once into shared,
// map-based objects. Parsing never throws: text that does not parse gives an empty result.
class TRQJson {
public:
    static boost::shared_ptr<TRQJsonObject> parseJsonStringWithRootObject(const char* text);
    static boost::shared_ptr<TRQJsonObject> parseJsonStringWithRootObject(const std::string& text);
    static boost::shared_ptr<TRQJsonArray> parseJsonStringWithRootArray(const char* text);
    static boost::shared_ptr<TRQJsonArray> parseJsonStringWithRootArray(const std::string& text);
    static boost::shared_ptr<TRQJsonObject> createJsonObject();

    static void recurseValue(const lkjson::Value& value, TRQJsonObject& object);
    static void recurseValue(const lkjson::Value& value, TRQJsonArray& array);
};
