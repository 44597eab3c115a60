/*
 * Reads switches from the environment and puts the caller's fallback in place of a missing or
 * unknown value. Read matches a word against a list, Seconds parses a number, and Known takes a
 * verdict the caller has reached; all report through tellOnce, whose locked map holds the last bad
 * value told for each switch.
 */
#include "StandInSwitch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "base/Log.h"

namespace {

// Switches are read again at every use: an unknown value is told once, until the switch reads
// otherwise. `takes` says what the switch takes.
bool tellOnce(const char* name, const std::string& value, bool known, const std::string& takes,
              const std::string& fallback) {
    static std::mutex mutex;
    static std::map<std::string, std::string> told;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (known) {
            // Forgetting the switch lets the same bad value be told again if it returns after a
            // good one.
            told.erase(name);
            return true;
        }
        // emplace leaves an existing entry alone, so entry->second is the value told last: a
        // second "abc" returns early, while "xyz" replaces it and is logged.
        const auto [entry, added] = told.emplace(name, value);
        if (!added && entry->second == value) return false;
        entry->second = value;
    }
    cocos2d::log("%s: unknown value \"%s\"; %s (%s runs)", name, value.c_str(), takes.c_str(),
                 fallback.c_str());
    return false;
}

std::string numberText(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

}  // namespace

bool StandInSwitch::Known(const char* name, const std::string& value, bool known, const std::string& values,
                          const std::string& fallback) {
    return tellOnce(name, value, known, "one of " + values, fallback);
}

std::string StandInSwitch::Read(const char* name, const std::vector<std::string>& values,
                                const std::string& fallback) {
    const char* text = std::getenv(name);
    const std::string value = text != nullptr ? text : "";
    const bool known = value.empty() || std::find(values.begin(), values.end(), value) != values.end();
    std::string listed;
    for (const std::string& one : values) listed += (listed.empty() ? "" : ", ") + one;
    // An empty value counts as known, so it takes the fallback without a message.
    if (!Known(name, value, known, listed, fallback) || value.empty()) return fallback;
    return value;
}

float StandInSwitch::Seconds(const char* name, float fallback, float most) {
    const char* text = std::getenv(name);
    const std::string value = text != nullptr ? text : "";
    char* end = nullptr;
    // end stays null for an empty value, so the test below checks for that before reading it. "5s"
    // fails because parsing stops at the "s", and "inf" because it exceeds the limit.
    const float seconds = value.empty() ? fallback : std::strtof(value.c_str(), &end);
    // NaN fails both comparisons.
    const bool known =
        value.empty() || (end != value.c_str() && *end == '\0' && seconds >= 0 && seconds <= most);
    tellOnce(name, value, known, "a number of seconds from 0 to " + numberText(most), numberText(fallback));
    return known ? seconds : fallback;
}
