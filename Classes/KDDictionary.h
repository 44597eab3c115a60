#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

// Applies the game's general tuning object of the configuration, names the word lists and keeps the
// win phrases.
class KDDictionary {
public:
    static std::vector<std::string> _WinPhrases;

    static void ParseConfigJson(const rapidjson::Value& value);
    static std::string GetWordListForCurrentLanguage();
    static std::string GetDefaultWordList();
    // Shuffles the phrases and returns the first; the empty text when there is none.
    static std::string GetRandomWinPhrase();
};
