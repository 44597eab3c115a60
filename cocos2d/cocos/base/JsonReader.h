#pragma once

#include <cstddef>
#include <string>

#include <rapidjson/document.h>

namespace cocos2d {

// The one reader of JSON that comes from outside the program: server replies and request bodies,
// downloaded documents, the host's reports and the bundled texts. rapidjson's iterative parser keeps
// nesting off the native stack, and the depth limit keeps everything later built from the document
// (trees, recursive walks, the document's own destruction) shallow as well.
class JsonReader {
public:
    // No document the program reads comes close; a hostile one may be millions of levels deep.
    static constexpr unsigned kMaxDepth = 128;

    // True when the bytes hold exactly one JSON value (white space around it allowed) whose arrays and
    // objects nest at most kMaxDepth deep. Otherwise the document is left null and, when error is
    // given, it says what was wrong and at which byte offset.
    static bool parse(const char* text, size_t length, rapidjson::Document& document,
                      std::string* error = nullptr);
    static bool parse(const std::string& text, rapidjson::Document& document, std::string* error = nullptr);
};

}  // namespace cocos2d
