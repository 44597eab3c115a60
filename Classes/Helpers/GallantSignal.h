#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Gallant {

// A completion signal with one argument: a set of (object, member function) handlers, each at most
// once. Emit calls every handler connected when it starts and still connected when its turn comes,
// in connection order.
template <class Arg>
class Signal1 {
public:
    Signal1() = default;
    Signal1(const Signal1&) = delete;
    Signal1& operator=(const Signal1&) = delete;
    // An emission under way when the signal goes calls no handler after the current one.
    ~Signal1() { DisconnectAll(); }

    template <class T>
    void Connect(T* object, void (T::*function)(Arg)) {
        const Key key = MakeKey(object, function);
        for (const auto& slot : _slots) {
            if (slot->key == key) return;
        }
        auto call = [object, function](Arg value) { (object->*function)(value); };
        _slots.push_back(std::make_shared<Slot>(Slot{key, std::move(call), true}));
    }

    template <class T>
    void Disconnect(T* object, void (T::*function)(Arg)) {
        const Key key = MakeKey(object, function);
        for (auto it = _slots.begin(); it != _slots.end(); ++it) {
            if ((*it)->key != key) continue;
            (*it)->connected = false;
            _slots.erase(it);
            return;
        }
    }

    void DisconnectAll() {
        for (const auto& slot : _slots) slot->connected = false;
        _slots.clear();
    }
    bool IsEmpty() const { return _slots.empty(); }

    // Works on a copy and never touches the signal after a handler ran: a handler may connect,
    // disconnect, destroy another handler's object (which disconnects it) or the signal's owner.
    void Emit(Arg value) const {
        const std::vector<std::shared_ptr<Slot>> slots = _slots;
        for (const auto& slot : slots) {
            if (slot->connected) slot->call(value);
        }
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
        bool connected = true;
    };

    template <class T>
    static Key MakeKey(T* object, void (T::*function)(Arg)) {
        std::string bytes(sizeof(function), '\0');
        std::memcpy(bytes.data(), &function, sizeof(function));
        return Key{object, bytes};
    }

    std::vector<std::shared_ptr<Slot>> _slots;
};

}  // namespace Gallant
