#include "StandInSwitch.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "base/Log.h"

bool StandInSwitch::Known(const char* name, const std::string& value, bool known, const std::string& values,
                          const std::string& fallback) {
    // Switches are read again at every use: an unknown value is told once, until the switch reads
    // otherwise.
    static std::mutex mutex;
    static std::map<std::string, std::string> told;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (known) {
            told.erase(name);
            return true;
        }
        const auto [entry, added] = told.emplace(name, value);
        if (!added && entry->second == value) return false;
        entry->second = value;
    }
    cocos2d::log("%s: unknown value \"%s\"; one of %s (%s runs)", name, value.c_str(), values.c_str(),
                 fallback.c_str());
    return false;
}

std::string StandInSwitch::Read(const char* name, const std::vector<std::string>& values,
                                const std::string& fallback) {
    const char* text = std::getenv(name);
    const std::string value = text != nullptr ? text : "";
    const bool known = value.empty() || std::find(values.begin(), values.end(), value) != values.end();
    std::string listed;
    for (const std::string& one : values) listed += (listed.empty() ? "" : ", ") + one;
    if (!Known(name, value, known, listed, fallback) || value.empty()) return fallback;
    return value;
}
