#pragma once

#include <cstdint>
#include <string>

// A candidate of the word offer.
struct WordListWord {
    int32_t id = 0;
    float weight = 0.0f;
    std::string word;
};
