#include "XTracker.h"

namespace {

std::string textOf(const char* text) {
    return text ? std::string(text) : std::string();
}

}  // namespace

XTracker* XTracker::GetTracker() {
    static XTracker* tracker = new XTracker();
    return tracker;
}

void XTracker::LogCount(const char* counter, const char* kingdom, const char* phylum, const char* className,
                        const char* family, const char* genus, int value, const char* attribute,
                        const char* milestone) {
    CountCall call;
    call.counter = textOf(counter);
    call.kingdom = textOf(kingdom);
    call.phylum = textOf(phylum);
    call.className = textOf(className);
    call.family = textOf(family);
    call.genus = textOf(genus);
    call.value = value;
    call.attribute = textOf(attribute);
    call.milestone = textOf(milestone);
    _counts.push_back(call);
}
