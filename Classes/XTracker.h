#pragma once

#include <string>
#include <vector>

// The analytics tracker. This build sends nothing: each call is kept in memory as the call it would
// have queued, so that screens can be checked for what they report.
class XTracker {
public:
    // One "Track.logCount" call. Texts that were null or empty are left empty; a value of 0 means
    // the call carries no value.
    struct CountCall {
        std::string counter;
        std::string kingdom;
        std::string phylum;
        std::string className;
        std::string family;
        std::string genus;
        int value = 0;
        std::string attribute;
        std::string milestone;
    };

    static XTracker* GetTracker();

    // Never fails towards the caller.
    void LogCount(const char* counter, const char* kingdom = nullptr, const char* phylum = nullptr,
                  const char* className = nullptr, const char* family = nullptr, const char* genus = nullptr,
                  int value = 0, const char* attribute = nullptr, const char* milestone = nullptr);

    const std::vector<CountCall>& GetLoggedCounts() const { return _counts; }
    void ClearLoggedCounts() { _counts.clear(); }

private:
    XTracker() = default;

    std::vector<CountCall> _counts;
};
