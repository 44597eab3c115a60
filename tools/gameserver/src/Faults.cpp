#include "Faults.h"

namespace gameserver {

void Faults::Add(Fault fault, int calls) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (int i = 0; i < calls; ++i) _queue.push_back(fault);
}

std::optional<Fault> Faults::Next() {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_queue.empty()) return std::nullopt;
    const Fault fault = _queue.front();
    _queue.pop_front();
    return fault;
}

void Faults::Clear() {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.clear();
}

}  // namespace gameserver
