#pragma once

#include <map>
#include <string>
#include <vector>

#include "Reply.h"

namespace gameserver {

class Storage;

// One request as a handler sees it: the query parameters (from the URL only), the body, the
// storage, the server's clock and the form of its reply.
struct Call {
    std::multimap<std::string, std::string> params;
    std::string body;
    Storage& storage;
    long long now = 0;
    ReplyKind kind = ReplyKind::Json;
    // The groups a call's path pattern captured, decoded.
    std::vector<std::string> pathMatches = {};

    bool Has(const char* name) const { return params.count(name) > 0; }
    // The first value of the parameter, empty when it is missing.
    std::string Param(const char* name) const;
    long long IntParam(const char* name) const;
    Reply Error(const char* name) const { return Reply::Error(kind, name); }
    // The user of the call's "session_id", 0 when it names no session.
    long long SessionUser() const;
};

}  // namespace gameserver
