#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gameserver {

// How a call answers: a JSON envelope, or blob bytes with the error and revision in headers.
enum class ReplyKind { Json, HeaderBlob };

// One answer, before it is written out.
struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    // An error by its name: {"success":false,"error_code":name}, or the "error_code" header.
    static Reply Error(ReplyKind kind, const std::string& name);
    // A refused field: {"success":false,"error_code":"validation","error_details":{field:[word]}}.
    static Reply Validation(const char* field, const char* word);
    // Blob bytes with their revision in the "blob-revision" header.
    static Reply Blob(std::string data, long long revision);
};

// Builds the members of a successful JSON envelope; "success":true comes first.
class Envelope {
public:
    Envelope& Set(const char* name, long long value);
    Envelope& Set(const char* name, const std::string& value);
    // A member whose value is already JSON text.
    Envelope& SetRaw(const char* name, const std::string& json);
    Reply ToReply() const;

private:
    std::vector<std::pair<std::string, std::string>> _members;
};

// A JSON string literal (quoted, escaped).
std::string JsonString(const std::string& text);

}  // namespace gameserver
