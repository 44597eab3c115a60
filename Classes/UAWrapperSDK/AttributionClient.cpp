/*
 * Plays the attribution service within the process: Start reads the invitation link and queues one
 * callback with its label, while Track appends to a bounded list of events. Start and Reset share
 * a generation counter that tells whether a queued callback is still current.
 */
#include "UAWrapperSDK/AttributionClient.h"

#include <cstdlib>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"

namespace {

std::deque<AttributionClient::Event> sAttrSent;
bool sAttrEnabled = true;
// Counts starts, so that a delivery queued before a Reset is dropped.
int sAttrGeneration = 0;

}  // namespace

std::string AttributionClient::LabelOf(const std::string& link) {
    const size_t query = link.find('?');
    if (query == std::string::npos) return "";
    size_t start = query + 1;
    // Walks the pairs between ampersands. For "a?x=1&label=42" the first pass sees "x=1", the
    // second starts at 6, sees "label=42" and returns what follows its six-character prefix, "42".
    while (start <= link.size()) {
        size_t end = link.find('&', start);
        if (end == std::string::npos) end = link.size();
        const std::string pair = link.substr(start, end - start);
        if (pair.rfind("label=", 0) == 0) return pair.substr(6);
        start = end + 1;
    }
    return "";
}

void AttributionClient::Start(const std::string& /*appToken*/, const std::string& /*environment*/,
                              std::function<void(const std::string&)> onAttribution) {
    const int generation = ++sAttrGeneration;
    const char* link = std::getenv("CC_INVITE_LINK");
    const std::string label = link != nullptr ? LabelOf(link) : "";
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
        [generation, label, onAttribution] {
            // A callback queued by start 1 finds the counter at 2 after a Reset or another Start,
            // and does nothing.
            if (generation == sAttrGeneration && onAttribution) onAttribution(label);
        });
}

void AttributionClient::SetEnabled(bool enabled) {
    sAttrEnabled = enabled;
}

void AttributionClient::Track(const Event& event) {
    if (!sAttrEnabled) return;
    cocos2d::log("UA Tracker: attribution event %s", event.name.c_str());
    sAttrSent.push_back(event);
    // One event is added per call, so dropping one from the front is enough to hold the limit.
    if (sAttrSent.size() > kKept) sAttrSent.pop_front();
}

const std::deque<AttributionClient::Event>& AttributionClient::GetSentEvents() {
    return sAttrSent;
}

void AttributionClient::Reset() {
    sAttrSent.clear();
    sAttrEnabled = true;
    ++sAttrGeneration;
}
