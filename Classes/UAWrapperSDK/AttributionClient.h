#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// This platform has no attribution service: the client records what it would send, keeping the last
// kKept events in memory, and logs only the event's name. Once started it delivers the install's
// attribution on the next frame, whose click label is the "label" of the invitation link in
// CC_INVITE_LINK (none without one).
class AttributionClient {
public:
    static constexpr size_t kKept = 100;

    struct Event {
        std::string token;
        std::string name;
        std::vector<std::pair<std::string, std::string>> parameters;
        double revenue = 0;
        std::string currency;
        std::string transactionId;
    };

    // environment is "sandbox" or "production"; onAttribution hears the click label.
    static void Start(const std::string& appToken, const std::string& environment,
                      std::function<void(const std::string& clickLabel)> onAttribution);
    static void SetEnabled(bool enabled);
    static void Track(const Event& event);
    static const std::deque<Event>& GetSentEvents();
    // The "label" query value of a link, empty when it has none.
    static std::string LabelOf(const std::string& link);
    // Forgets the events and stops delivering, as before the first Start.
    static void Reset();
};
