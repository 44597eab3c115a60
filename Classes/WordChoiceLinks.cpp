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

bool WordChoiceLinks::FreeEdition() {
    const auto& edition = Get().isFreeEdition;
    return edition ? edition() : GameSettings::GetIsFreeVersion();
}
