#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One badge: up to seven words a player earns it by drawing.
struct BadgeWords {
    // Bit 7 of a progress mask: the badge is complete, which counts as every word drawn.
    static constexpr uint8_t kCompleteBit = 0x80;

    std::string name;
    std::string imageKey;
    std::vector<std::string> words;
    int32_t coinReward = 0;
    int32_t wordScore = 0;

    // Type 0 the small image of a badge not yet complete, 1 of a complete one, 2 the large image;
    // other types give the empty text.
    std::string GetImageUrl(int type) const;
    int GetNumberOfWordsDrawn(uint8_t mask) const;
    // The index of the word, -1 when the badge does not hold it.
    int IndexOf(const std::string& word) const;
};
