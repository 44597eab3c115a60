/*
 * Declares the rows the word list builder copies into its tables, one accessor per list. Ids
 * become primary keys, so they must be unique within a list.
 */
#pragma once

#include <vector>

namespace wordlist {

struct Word {
    int id;
    const char* word;
    int difficulty;
};
struct Category {
    int id;
    const char* name;
    int weight;
    int price;
    int repeatable;
};
struct SpecialWord {
    const char* word;
    int payout;
    int category;
};
struct Badge {
    int id;
    const char* name;
    int inFreeEdition;
    const char* image;
    int reward;
    std::vector<const char*> words;
};

const std::vector<Word>& Words();
const std::vector<Category>& Categories();
const std::vector<SpecialWord>& SpecialWords();
// These go to their own table, so their ids may repeat those in Words().
const std::vector<Word>& EventWords();
const std::vector<Badge>& Badges();

}  // namespace wordlist
