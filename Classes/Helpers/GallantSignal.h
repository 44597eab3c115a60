#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Gallant {

// A completion signal with one argument: a set of (object, member function) handlers, each at most
// once. Emit calls every handler connected when it starts, in connection order.
template <class Arg>
class Signal1 {
public:
    template <class T>
    void Connect(T* object, void (T::*function)(Arg)) {
        const Key key = MakeKey(object, function);
        for (const Slot& slot : _slots) {
            if (slot.key == key) return;
        }
        _slots.push_back({key, [object, function](Arg value) { (object->*function)(value); }});
    }

    template <class T>
    void Disconnect(T* object, void (T::*function)(Arg)) {
        const Key key = MakeKey(object, function);
        for (auto it = _slots.begin(); it != _slots.end(); ++it) {
            if (it->key != key) continue;
            _slots.erase(it);
            return;
        }
    }

    void DisconnectAll() { _slots.clear(); }
    bool IsEmpty() const { return _slots.empty(); }

    // Works on a copy: a handler may connect, disconnect or destroy the signal's owner.
    void Emit(Arg value) const {
        const std::vector<Slot> slots = _slots;
        for (const Slot& slot : slots) slot.call(value);
    }

private:
    struct Key {
        const void* object = nullptr;
        // The member function pointer's bytes: pointers to members have no ordering of their own.
        std::string function;
        bool operator==(const Key& other) const { return object == other.object && function == other.function; }
        bool operator!=(const Key& other) const { return !(*this == other); }
    };
    struct Slot {
        Key key;
        std::function<void(Arg)> call;
    };

    template <class T>
    static Key MakeKey(T* object, void (T::*function)(Arg)) {
        std::string bytes(sizeof(function), '\0');
        std::memcpy(bytes.data(), &function, sizeof(function));
        return Key{object, bytes};
    }

    std::vector<Slot> _slots;
};

}  // namespace Gallant
