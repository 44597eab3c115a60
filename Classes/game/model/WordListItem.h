#pragma once

#include <cstdint>
#include <string>

// One word of the word lists, copied by value. A new item is empty and not valid.
struct WordListItem {
    int32_t id = 0;
    std::string word;
    std::string displayWord;
    bool isEventWord = false;
    float weight = 0.0f;
    int32_t reward = 0;
    std::string image;
    int32_t tier = 0;
    // A detailed word row was found; on the gameboard model: the item belongs to the current word.
    bool isValid = false;
    // Difficulty as the offer counts it (0, 1, 2 for the stored levels 1, 2, 3).
    int32_t difficulty = 0;
    int32_t rawDifficulty = 0;
};
