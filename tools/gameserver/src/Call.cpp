/*
 * Reads a request's parameters so that a missing one gives empty text or 0 instead of an error,
 * and resolves the caller's session on top of that.
 */
#include "Call.h"

#include <cstdlib>

#include "Storage.h"

namespace gameserver {

std::string Call::Param(const char* name) const {
    const auto found = params.find(name);
    return found != params.end() ? found->second : std::string();
}

long long Call::IntParam(const char* name) const {
    // Text that does not start with a number gives 0, and "12x" gives 12.
    return std::strtoll(Param(name).c_str(), nullptr, 10);
}

void Call::Unlocked(const std::function<void()>& work) const {
    // Without the server's hook the work runs in place.
    if (unlocked) return unlocked(work);
    work();
}

long long Call::SessionUser() const {
    const std::string session = Param("session_id");
    return session.empty() ? 0 : storage.SessionUser(session);
}

}  // namespace gameserver
