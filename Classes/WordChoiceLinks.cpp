/*
 * Fills both slots with the events manager's functions, in one shared instance built on first use.
 */
#include "WordChoiceLinks.h"

#include "GameSettings.h"
#include "KDEventsManager.h"

WordChoiceLinks::WordChoiceLinks()
    : eventWordsToDraw(&KDEventsManager::GetEventWordsToDraw),
      refreshEventWords([] { KDEventsManager::RefreshWordsForNextSurfacing(); }) {}

WordChoiceLinks& WordChoiceLinks::Get() {
    static WordChoiceLinks links;
    return links;
}
