#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One call of the tracking web API ("Track.logCount" and so on) with its arguments, queued by the
// analytics tracker and sent in a batch.
class XCall {
public:
    static constexpr size_t kUsualArgs = 12;
    // The most arguments added at send time: the player id, four of the social network and
    // "logWithSNUid".
    static constexpr size_t kSendTimeArgs = 6;

    XCall(std::string method, bool addPlayerId);

    // A text argument, sent as a JSON string in the order of addition; a key may come twice.
    void AddArg(const std::string& key, const std::string& value);
    // A bare argument, sent after the texts in key order; a second value for a key replaces the first.
    // Only "true", "false" and decimal integers within 64 bits are taken: anything else is dropped.
    void AddArgNonStr(const std::string& key, const std::string& value);

    // The call as the queue keeps it: its JSON as Concat writes it, and the offset after its texts
    // (before its bare values), where the arguments added at send time go, so that a batch is built
    // from the stored bytes without reading them back as JSON.
    struct Queued {
        std::string json;
        size_t sendArgsAt = 0;
        bool addPlayerId = false;
        // Whether the service takes it: with the arguments added at send time within its number of
        // arguments, and every name and text within its length.
        bool withinLimits = true;
    };

    // Appends {"method":...,"args":{...}}; texts are escaped.
    void Concat(std::string& out) const;
    Queued ToQueued() const;
    // Appends a queued call with the given members ("key":"value",...) after its texts; false, and
    // nothing appended, when the stored offset does not fall inside the call's arguments.
    static bool AppendWithArgs(std::string& out, const Queued& call, const std::string& members);

    const std::string& GetMethod() const { return _method; }
    bool GetAddPlayerId() const { return _addPlayerId; }
    const std::vector<std::pair<std::string, std::string>>& GetTextArgs() const { return _textArgs; }
    // The first value of a text argument, or null.
    const std::string* FindArg(const std::string& key) const;

private:
    bool IsWithinLimits() const;

    std::string _method;
    bool _addPlayerId;
    std::vector<std::pair<std::string, std::string>> _textArgs;
    std::map<std::string, std::string> _plainArgs;
};
