/*
 * Keeps armed faults in a mutex-guarded queue; a call takes out the earliest one whose path and
 * key filters both match it, so faults aimed at other calls keep their places.
 */
#include "Faults.h"

#include <utility>

namespace gameserver {

namespace {

bool KeyMatches(const std::string& armed, const std::string& key) {
    if (armed.empty()) return true;
    // An armed "ab*" compares two characters: "abc" matches, "a" does not.
    if (armed.back() == '*') return key.compare(0, armed.size() - 1, armed, 0, armed.size() - 1) == 0;
    return armed == key;
}

}  // namespace

void Faults::Add(Fault fault, int calls) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (int i = 0; i < calls; ++i) _queue.push_back(fault);
}

std::optional<Fault> Faults::Next(const std::string& path, const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto fault = _queue.begin(); fault != _queue.end(); ++fault) {
        if (!fault->path.empty() && fault->path != path) continue;
        if (!KeyMatches(fault->key, key)) continue;
        const Fault taken = *fault;
        _queue.erase(fault);
        return taken;
    }
    return std::nullopt;
}

void Faults::MoveTo(Faults& next) {
    if (&next == this) return;
    // Locks both mutexes without deadlock, even against a move the other way; locking one mutex
    // twice is ruled out by the return above.
    std::scoped_lock lock(_mutex, next._mutex);
    for (Fault& fault : _queue) next._queue.push_back(std::move(fault));
    _queue.clear();
}

void Faults::Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.clear();
}

}  // namespace gameserver
