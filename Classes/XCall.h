#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// One call of the tracking web API ("Track.logCount" and so on) with its arguments, queued by the
// analytics tracker and sent in a batch.
class XCall {
public:
    XCall(std::string method, bool addPlayerId);

    // A text argument, sent as a JSON string in the order of addition; a key may come twice.
    void AddArg(const std::string& key, const std::string& value);
    // A bare argument, sent after the texts in key order; a second value for a key replaces the first.
    // Only "true", "false" and decimal integers within 64 bits are taken: anything else is dropped.
    void AddArgNonStr(const std::string& key, const std::string& value);

    // Appends {"method":...,"args":{...}}; texts are escaped.
    void Concat(std::string& out) const;

    const std::string& GetMethod() const { return _method; }
    bool GetAddPlayerId() const { return _addPlayerId; }
    const std::vector<std::pair<std::string, std::string>>& GetTextArgs() const { return _textArgs; }
    // The first value of a text argument, or null.
    const std::string* FindArg(const std::string& key) const;

    // The call as one JSON text for the queue on disk, and back; nullopt for bytes that are not one.
    std::string Serialize() const;
    static std::optional<XCall> Parse(const std::string& bytes);

private:
    std::string _method;
    bool _addPlayerId;
    std::vector<std::pair<std::string, std::string>> _textArgs;
    std::map<std::string, std::string> _plainArgs;
};
