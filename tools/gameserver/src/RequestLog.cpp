/*
 * Notes requests into a list whose total size is bounded, in two steps on one thread. NoteStart
 * reserves an entry and leaves its place in a thread-local; NoteBody picks that place up and adds
 * the body. The mutex guards the shared list and byte count, while the generation tells a late
 * body that Clear has emptied the list.
 */
#include "RequestLog.h"

#include <algorithm>
#include <utility>

namespace gameserver {

namespace {

// The entry of the request being served on this thread: the server reads a request's body and runs
// its handler on the thread that read its head.
struct Current {
    const RequestLog* log = nullptr;
    uint64_t generation = 0;
    size_t index = 0;
};

thread_local Current tCurrent;

}  // namespace

void RequestLog::Start(size_t limitBytes) {
    std::lock_guard<std::mutex> lock(_mutex);
    _on = true;
    _limitBytes = limitBytes;
}

size_t RequestLog::Take(size_t wanted) {
    // Callers hold _mutex, and _usedBytes must not exceed _limitBytes, or the unsigned subtraction
    // wraps.
    const size_t taken = std::min(wanted, _limitBytes - _usedBytes);
    _usedBytes += taken;
    return taken;
}

void RequestLog::NoteStart(const httplib::Request& request) {
    tCurrent = Current{};
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_on || _usedBytes + kEntryBytes > _limitBytes) return;
    Take(kEntryBytes);
    Received entry{request.method, request.target, ""};
    // With a limit of 100, the entry takes 64 and "GET" 3, so a target of 50 bytes is cut to 33
    // and the body gets none.
    entry.method.resize(Take(entry.method.size()));
    entry.target.resize(Take(entry.target.size()));
    tCurrent = Current{this, _generation, _entries.size()};
    _entries.push_back(std::move(entry));
}

void RequestLog::NoteBody(const httplib::Request& request) {
    if (tCurrent.log != this) return;
    // Clearing the place first keeps a second body on this thread from overwriting the entry.
    const Current current = std::exchange(tCurrent, Current{});
    std::lock_guard<std::mutex> lock(_mutex);
    if (current.generation != _generation) return;
    _entries[current.index].body = request.body.substr(0, Take(request.body.size()));
}

std::vector<Received> RequestLog::Entries() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _entries;
}

void RequestLog::Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _entries.clear();
    _usedBytes = 0;
    ++_generation;
}

}  // namespace gameserver
