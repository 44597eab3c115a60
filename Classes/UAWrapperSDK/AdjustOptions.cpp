/*
 * Keeps the event tokens in a map where the first definition of a name wins; lookups return a copy
 * of the token.
 */
#include "UAWrapperSDK/AdjustOptions.h"

#include "UAWrapperSDK/Tracker.h"

void AdjustOptions::AddEvent(const std::string& name, const std::string& token) {
    const auto found = _events.find(name);
    if (found == _events.end()) {
        _events.emplace(name, token);
        return;
    }
    // Adding "Purchase" twice keeps the first token, and the message quotes that one, not the
    // refused one.
    Tracker::LogLine(Tracker::kError, "Event \"" + name + "\" has already been defined with token \"" +
                                          found->second +
                                          "\". Event tokens can only be set once. The event will keep its "
                                          "already configured definition.");
}

std::string AdjustOptions::GetEventToken(const std::string& name) const {
    const auto found = _events.find(name);
    return found != _events.end() ? found->second : std::string();
}
