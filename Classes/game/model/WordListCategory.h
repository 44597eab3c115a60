#pragma once

#include <cstdint>
#include <string>

// One category of the word lists, copied by value. A new record is all zero and empty.
struct WordListCategory {
    int32_t id = 0;
    bool repeatable = false;
    float weight = 0.0f;
    std::string category;
    int32_t price = 0;
};
