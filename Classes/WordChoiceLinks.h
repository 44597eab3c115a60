#pragma once

#include <functional>
#include <vector>

#include "game/model/WordListItem.h"

namespace cocos2d {
class Node;
}

// Services of parts not built yet that the word choice reaches: the special event's word menu and its
// words, and rewarded videos. Plugged in at start-up; an empty slot answers as if the service had nothing
// to offer.
struct WordChoiceLinks {
    static WordChoiceLinks& Get();

    // The special event's word menu and the words it offers: none while empty.
    std::function<cocos2d::Node*()> createSpecialEventDrawMenu;
    std::function<std::vector<WordListItem>()> eventWordsToDraw;
    std::function<void()> refreshEventWords;
    // Rewarded videos for a word category: none while empty.
    std::function<bool()> isWordAdAvailable;
    std::function<void()> playWordRewardAd;
};
