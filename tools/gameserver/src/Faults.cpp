#include "Faults.h"

namespace gameserver {

void Faults::Add(Fault fault, int calls) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (int i = 0; i < calls; ++i) _queue.push_back(fault);
}

std::optional<Fault> Faults::Next(const std::string& path, const std::string& key) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (auto fault = _queue.begin(); fault != _queue.end(); ++fault) {
        if (!fault->path.empty() && fault->path != path) continue;
        if (!fault->key.empty() && fault->key != key) continue;
        const Fault taken = *fault;
        _queue.erase(fault);
        return taken;
    }
    return std::nullopt;
}

void Faults::Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.clear();
}

}  // namespace gameserver
