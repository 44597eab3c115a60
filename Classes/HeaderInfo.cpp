/*
 * Finds and replaces reply headers by scanning the map with a case-blind comparison, because the
 * map's own lookup tells spellings apart.
 */
#include "HeaderInfo.h"

#include <strings.h>

#include <utility>

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

const std::string* HeaderInfo::Find(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (SameName(key, name)) return &value;
    }
    return nullptr;
}

void HeaderInfo::Set(const std::string& name, std::string value) {
    // Without this, "content-length" would stay beside a newly set "Content-Length".
    std::erase_if(headers, [&name](const auto& entry) { return SameName(entry.first, name); });
    headers[name] = std::move(value);
}
