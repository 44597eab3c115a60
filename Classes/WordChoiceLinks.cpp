#include "WordChoiceLinks.h"

#include "GameSettings.h"

WordChoiceLinks& WordChoiceLinks::Get() {
    static WordChoiceLinks links;
    return links;
}

bool WordChoiceLinks::FreeEdition() {
    const auto& edition = Get().isFreeEdition;
    return edition ? edition() : GameSettings::GetIsFreeVersion();
}

bool WordChoiceLinks::HasSeenTutorial(int id) {
    const auto& seen = Get().hasSeenTutorialPopup;
    return seen && seen(id);
}

void WordChoiceLinks::SetTutorialSeen(int id) {
    if (Get().setTutorialPopupSeen) Get().setTutorialPopupSeen(id);
}

bool WordChoiceLinks::EventsEnabled() {
    const auto& enabled = Get().isEventsEnabled;
    return enabled && enabled();
}
