// JSON text from the server goes through the in-house parser, the wrapper and the printer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "Helpers/TRQJson.h"
#include "Helpers/lkjson/lkjson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        lkjson::Root root(text.c_str());
        std::ostringstream printed;
        root.print(printed, size % 2 == 0);
        std::unique_ptr<lkjson::Value> copy(root.clone());
        // What the printer writes must parse again.
        lkjson::Root reparsed(printed.str().c_str());
    } catch (const lkjson::JsonError&) {
    }
    TRQJson::parseJsonStringWithRootObject(text);
    TRQJson::parseJsonStringWithRootArray(text);
    return 0;
}
