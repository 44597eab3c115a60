#include "HeaderInfo.h"

#include <strings.h>

const std::string* HeaderInfo::Find(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() && strcasecmp(key.c_str(), name.c_str()) == 0) return &value;
    }
    return nullptr;
}
