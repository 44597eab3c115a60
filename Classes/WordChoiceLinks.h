#pragma once

#include <functional>
#include <vector>

#include "game/model/WordListItem.h"

// Services the word choice reaches: the special event's words and rewarded videos. Plugged in at
// start-up; an empty slot answers as if the service had nothing to offer.
struct WordChoiceLinks {
    static WordChoiceLinks& Get();

    WordChoiceLinks();

    // The special event's words to draw and their next offer; the events manager's unless replaced.
    std::function<std::vector<WordListItem>()> eventWordsToDraw;
    std::function<void()> refreshEventWords;
};
