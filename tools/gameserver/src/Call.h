#pragma once

#include <functional>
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
    bool Has(const char* name) const { return params.count(name) > 0; }
    // The first value of the parameter, empty when it is missing.
    std::string Param(const char* name) const;
    long long IntParam(const char* name) const;
    Reply Error(const char* name) const { return Reply::Error(kind, name); }
    // The user of the call's "session_id", 0 when it names no session.
    long long SessionUser() const;
    // Runs slow work that touches neither the storage nor state shared between calls (password
    // hashing) while other calls go on. What the call stored before is committed first.
    void Unlocked(const std::function<void()>& work) const;

    // Set by the server that runs the call.
    std::function<void(const std::function<void()>&)> unlocked;
    // The groups a call's path pattern captured, decoded.
    std::vector<std::string> pathMatches = {};
    // The "Authorization: Bearer" token, empty when none.
    std::string bearer = {};
};

}  // namespace gameserver
