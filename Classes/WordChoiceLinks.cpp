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
