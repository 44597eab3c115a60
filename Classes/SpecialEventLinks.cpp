/*
 * Forwards each question about the special event to a function plugged into one shared struct, or
 * gives a fixed answer when that function is empty.
 */
#include "SpecialEventLinks.h"

SpecialEventLinks& SpecialEventLinks::Get() {
    static SpecialEventLinks links;
    return links;
}

bool SpecialEventLinks::Enabled() {
    // Testing first matters, as calling an empty std::function throws std::bad_function_call; the
    // other forwarders follow the same pattern.
    return Get().enabled && Get().enabled();
}

void SpecialEventLinks::EnableIfMet() {
    if (Get().enableIfMet) Get().enableIfMet();
}

std::string SpecialEventLinks::IconFile() {
    return Get().iconFile ? Get().iconFile() : "";
}

int SpecialEventLinks::Position(const std::string& surface) {
    return Get().position ? Get().position(surface) : kDefaultPosition;
}

bool SpecialEventLinks::ChallengesCompleted() {
    return Get().challengesCompleted && Get().challengesCompleted();
}

cocos2d::Node* SpecialEventLinks::CreateEventMenu() {
    return Get().createEventMenu ? Get().createEventMenu() : nullptr;
}

void SpecialEventLinks::RefreshEventMenu(cocos2d::Node* menu) {
    if (menu != nullptr && Get().refreshEventMenu) Get().refreshEventMenu(menu);
}
