#pragma once

#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

// Alternative texts per locale from a downloaded configuration object, e.g. {"en": "a&&b", "de_de": "c"}.
class LocalizedJsonStringInfo {
public:
    // Replaces the content: every known locale (and "en") whose member is a string, split on "&&".
    void ReadLocalizedStrings(const rapidjson::Value& object);
    // Entry index of the locale's list, else of the "en" list; empty when there is none or the index is
    // outside the list.
    std::string GetStringForLanguage(const std::string& locale, int index) const;
    int GetStringListSizeForLanguage(const std::string& locale) const;
    // A random entry for the player's locale.
    std::string GetString() const;
    int GetStringListSize() const;
    std::string GetString(int index) const;

private:
    const std::vector<std::string>* ListFor(const std::string& locale) const;

    std::map<std::string, std::vector<std::string>> _strings;
};
