#pragma once

#include <sstream>
#include <string>

#include "StringTable.h"

// The process-wide text service: loads the strings file of a locale and answers lookups by dotted key.
class LocalizationManager {
public:
    static LocalizationManager* GetInstance();

    // Replaces the table with the strings file of the locale ("no_no" reads nb_NO), else the en_US
    // file; when neither exists or the file does not parse, the previous table stays.
    void LoadLanguage(const std::string& locale);
    // The text of the key, or the very key passed in when it names no leaf.
    const std::string& GetLanguageString(const std::string& key);
    bool IsValidKey(const std::string& key);

    // Every "{{name}}" in text replaced by value, left to right; the value is not scanned again.
    template <typename T>
    std::string FormatString(const std::string& text, const std::string& name, const T& value) {
        std::ostringstream written;
        written << value;
        return ReplaceToken(text, "{{" + name + "}}", written.str());
    }

    // The bundle path the locale's strings file is looked for at.
    static std::string StringsFileFor(const std::string& locale);

    StringTable& GetStringTable() { return _table; }

private:
    LocalizationManager() = default;
    static std::string ReplaceToken(const std::string& text, const std::string& token,
                                    const std::string& value);

    StringTable _table;
};
