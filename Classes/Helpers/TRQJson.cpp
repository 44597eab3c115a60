/*
 * Turns JSON text into shared map and vector objects in two passes. The text is first parsed into
 * a tree of lkjson nodes, then the two recurseValue overloads walk that tree, one filling an
 * object by member name and the other filling an array in order, each calling the other where the
 * kinds nest. The tree lives only during the conversion, so the results hold copies and keep no
 * pointer into it.
 */
#include "Helpers/TRQJson.h"

#include <boost/make_shared.hpp>
#include <memory>

#include "Helpers/lkjson/lkjson.h"

namespace {

// The parsed document, or null when the text does not parse.
std::unique_ptr<lkjson::Root> parseDocument(const char* text) {
    // Null text counts as text that does not parse, so both public parsers give an empty result
    // for it.
    if (!text) return nullptr;
    try {
        return std::make_unique<lkjson::Root>(text);
    } catch (const lkjson::JsonError&) {
        return nullptr;
    }
}

}  // namespace

boost::shared_ptr<TRQJsonObject> TRQJson::parseJsonStringWithRootObject(const char* text) {
    auto object = boost::make_shared<TRQJsonObject>();
    // The result object exists before parsing starts, so callers get a non-null pointer even when
    // this step is skipped.
    if (auto root = parseDocument(text)) recurseValue(*root, *object);
    return object;
}

boost::shared_ptr<TRQJsonObject> TRQJson::parseJsonStringWithRootObject(const std::string& text) {
    return parseJsonStringWithRootObject(text.c_str());
}

boost::shared_ptr<TRQJsonArray> TRQJson::parseJsonStringWithRootArray(const char* text) {
    auto array = boost::make_shared<TRQJsonArray>();
    if (auto root = parseDocument(text)) recurseValue(*root, *array);
    return array;
}

boost::shared_ptr<TRQJsonArray> TRQJson::parseJsonStringWithRootArray(const std::string& text) {
    return parseJsonStringWithRootArray(text.c_str());
}

boost::shared_ptr<TRQJsonObject> TRQJson::createJsonObject() {
    return boost::make_shared<TRQJsonObject>();
}

// Adds one node to the object under the node's own name. For {"a":{"b":1}} the root case passes on
// "a", which becomes a nested object, and the recursion then stores 1.0 under "b" inside it.
void TRQJson::recurseValue(const lkjson::Value& value, TRQJsonObject& object) {
    using lkjson::Value;
    switch (value.getType()) {
        case Value::TYPE_ROOT:
            // The root's first child is the top value itself. Its children go straight into the
            // given object, so the outer braces add no extra level.
            if (const Value* top = value.getFirstChild()) {
                for (const Value* child = top->getFirstChild(); child; child = child->getNext()) {
                    recurseValue(*child, object);
                }
            }
            break;
        case Value::TYPE_OBJECT: {
            auto member = boost::make_shared<TRQJsonObject>();
            // Stored before it is filled; this works because the map holds a shared pointer to the
            // same object that the loop goes on filling.
            object.addValue(value.getName(), member);
            for (const Value* child = value.getFirstChild(); child; child = child->getNext()) {
                recurseValue(*child, *member);
            }
            break;
        }
        case Value::TYPE_ARRAY: {
            auto member = boost::make_shared<TRQJsonArray>();
            object.addValue(value.getName(), member);
            for (const Value* child = value.getFirstChild(); child; child = child->getNext()) {
                recurseValue(*child, *member);
            }
            break;
        }
        case Value::TYPE_STRING:
            object.addValue(value.getName(), value.toString().getValue());
            break;
        case Value::TYPE_NUMBER:
            object.addValue(value.getName(), value.toNumber().getValue());
            break;
        case Value::TYPE_BOOLEAN:
            object.addValue(value.getName(), value.toBoolean().getValue());
            break;
        default:
            break;  // JSON null stores nothing
    }
}

// Appends one node to the array and ignores its name. Null elements are skipped, so later ones
// move down: [1,null,2] gives two elements, with 2 at index 1.
void TRQJson::recurseValue(const lkjson::Value& value, TRQJsonArray& array) {
    using lkjson::Value;
    switch (value.getType()) {
        case Value::TYPE_ROOT:
            if (const Value* top = value.getFirstChild()) {
                for (const Value* child = top->getFirstChild(); child; child = child->getNext()) {
                    recurseValue(*child, array);
                }
            }
            break;
        case Value::TYPE_OBJECT: {
            auto element = boost::make_shared<TRQJsonObject>();
            array.addValue(element);
            for (const Value* child = value.getFirstChild(); child; child = child->getNext()) {
                recurseValue(*child, *element);
            }
            break;
        }
        case Value::TYPE_ARRAY: {
            auto element = boost::make_shared<TRQJsonArray>();
            array.addValue(element);
            for (const Value* child = value.getFirstChild(); child; child = child->getNext()) {
                recurseValue(*child, *element);
            }
            break;
        }
        case Value::TYPE_STRING:
            array.addValue(value.toString().getValue());
            break;
        case Value::TYPE_NUMBER:
            array.addValue(value.toNumber().getValue());
            break;
        case Value::TYPE_BOOLEAN:
            array.addValue(value.toBoolean().getValue());
            break;
        default:
            break;
    }
}
