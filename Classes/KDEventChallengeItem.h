#pragma once

#include <map>
#include <string>

// One stored drawing of an event challenge: its blob key, its word (the drawing carries its own) and the
// coins a correct guess pays.
struct KDEventChallengeItem_Drawing {
    std::string key;
    std::string word;
    int coins = 0;
};

// One challenge of the special event: drawings to guess in order, names by locale and the unlock
// numbers the document carries (challenges unlock strictly in order; no rule reads them).
class KDEventChallengeItem {
public:
    int id = 0;
    std::string name;
    int b = 0;
    int c = 0;
    int w = 0;
    int bq = 0;
    int w2e = 0;
    // Drawing number (its index in the document) -> drawing.
    std::map<int, KDEventChallengeItem_Drawing> drawings;
    std::map<std::string, std::string> namesByLocale;
    int drawingCount = 0;
    bool completed = false;

    // The name for the locale when the document has one, else the plain name.
    std::string NameFor(const std::string& locale) const;
};
