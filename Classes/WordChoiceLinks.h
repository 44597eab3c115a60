#pragma once

#include <functional>
#include <vector>

#include "game/model/WordListItem.h"

namespace cocos2d {
class Node;
}

// Services of parts not built yet that the word choice reaches: the tutorial flags, special events and
// rewarded videos. Plugged in at start-up; an empty slot answers as if the service had nothing to offer.
struct WordChoiceLinks {
    static WordChoiceLinks& Get();

    // The local user's seen tutorial popups; none seen while empty.
    std::function<bool(int id)> hasSeenTutorialPopup;
    std::function<void(int id)> setTutorialPopupSeen;
    // Special events: none while empty.
    std::function<bool()> isEventsEnabled;
    std::function<cocos2d::Node*()> createSpecialEventDrawMenu;
    std::function<bool()> eventBannerBelowWords;
    std::function<std::vector<WordListItem>()> eventWordsToDraw;
    std::function<void()> refreshEventWords;
    std::function<void(int id)> setEventDrawingId;
    // Rewarded videos for a word category: none while empty.
    std::function<bool()> isWordAdAvailable;
    std::function<void()> playWordRewardAd;
    // The edition this build is; tests switch it to reach the free edition's branches.
    std::function<bool()> isFreeEdition;

    static bool FreeEdition();
    static bool HasSeenTutorial(int id);
    static void SetTutorialSeen(int id);
    static bool EventsEnabled();
};
