/*
 * Owns a document as a single child node, and joins parser and printer to it: parse fills the
 * tree, print walks it with a Printer.
 */
#include "Helpers/lkjson/Root.h"

#include <ostream>

#include "Helpers/lkjson/JsonError.h"
#include "Helpers/lkjson/JsonParser.h"
#include "Helpers/lkjson/Printer.h"

namespace lkjson {

Root::Root(const char* text) {
    parse(text);
}

bool Root::traverse(Visitor& visitor) const {
    if (Value* content = getContent()) content->traverse(visitor);
    return true;
}

Value* Root::clone() const {
    auto* copy = new Root();
    copy->cloneChildrenFrom(*this);
    return copy;
}

void Root::parse(const char* text) {
    if (!text) return;
    deleteChildren();
    try {
        JsonParser(text).parseInto(*this);
    } catch (...) {
        // Drops the part of the tree built before the error, so the document ends up empty.
        deleteChildren();
        throw;
    }
}

void Root::linkValue(Value* value) {
    if (value && (value->getParent() || value->getPrevious() || value->getNext())) {
        throw JsonError("value is already linked to JSON object");
    }
    // Runs after the link check, so a refused value leaves the old content in place. A null value
    // just empties the document.
    deleteChildren();
    if (value) appendChild(value, std::string());
}

void Root::print(std::ostream& stream, bool pretty) const {
    Printer printer(stream, pretty);
    traverse(printer);
}

}  // namespace lkjson
