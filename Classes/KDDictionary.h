#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// Applies the game's general tuning object of the configuration, names the word lists and keeps the
// win phrases.
class KDDictionary {
public:
    // Consumers of the tuning values that live in other parts of the game, plugged in at start-up;
    // a value whose consumer is not plugged in is dropped.
    struct Links {
        std::function<void(int)> setRandomType;
        std::function<void(int)> setMaxRetryCount;
        std::function<void(const std::map<std::string, double>&)> setRandomRetryIntervals;
        std::function<void(const std::map<std::string, double>&)> setRandomTimeoutIntervals;
    };
    static Links& GetLinks();

    static std::vector<std::string> _WinPhrases;

    static void ParseConfigJson(const rapidjson::Value& value);
    static std::string GetWordListForCurrentLanguage();
    static std::string GetDefaultWordList();
    // Shuffles the phrases and returns the first; the empty text when there is none.
    static std::string GetRandomWinPhrase();
};
