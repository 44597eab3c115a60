/*
 * Wraps an unordered_map so that each stored pointer accounts for one reference on its object.
 * Inserting and copying retain, erasing and clearing release, and moving hands the references over
 * without touching the counts. Code that changes the table must keep this balance, as the
 * destructor releases once for every entry left.
 */
#pragma once

#include <sys/types.h>

#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/Ref.h"

NS_CC_BEGIN

// A hash map from key to Ref pointer that holds one reference per value. Iteration order is the
// hash table's and promises nothing.
template <class K, class V>
class Map {
    static_assert(std::is_convertible<V, Ref*>::value, "Map holds pointers to Ref subclasses only");
    using Table = std::unordered_map<K, V>;

public:
    using iterator = typename Table::iterator;
    using const_iterator = typename Table::const_iterator;

    Map() = default;
    // The capacity must not be negative, because reserve casts it to size_t.
    explicit Map(ssize_t capacity) { reserve(capacity); }
    ~Map() { clear(); }

    // Copying the table copies only pointers, so this map then takes its own reference to each
    // object.
    Map(const Map& other) : _data(other._data) { addRefForAllObjects(); }
    Map(Map&& other) noexcept : _data(std::move(other._data)) {}

    Map& operator=(const Map& other) {
        // Without this check, clear would drop the very entries that are to be copied.
        if (this == &other) return *this;
        clear();
        _data = other._data;
        addRefForAllObjects();
        return *this;
    }
    Map& operator=(Map&& other) noexcept {
        if (this == &other) return *this;
        clear();
        _data = std::move(other._data);
        // A moved-from table is only promised to be valid, not empty; entries left there would be
        // released a second time.
        other._data.clear();
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    void reserve(ssize_t capacity) { _data.reserve(static_cast<size_t>(capacity)); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data) result.push_back(entry.first);
        return result;
    }
    // The keys under which the object is stored.
    std::vector<K> keys(V object) const {
        // Compares pointers over the whole table, so it takes linear time; an object stored under
        // two keys yields both and is retained twice.
        std::vector<K> result;
        for (const auto& entry : _data) {
            if (entry.second == object) result.push_back(entry.first);
        }
        return result;
    }

    // Null for a missing key.
    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    iterator find(const K& key) { return _data.find(key); }
    const_iterator find(const K& key) const { return _data.find(key); }

    // Retains the new object before the old one is released, so re-inserting an object under its
    // own key never deletes it.
    void insert(const K& key, V object) {
        // The object must not be null, here or wherever entries are released.
        object->retain();
        // Needed because emplace leaves an existing entry as it is.
        erase(key);
        _data.emplace(key, object);
    }

    // The position must not be end(). Returns the entry after it, so a loop can erase as it goes.
    iterator erase(const_iterator position) {
        position->second->release();
        return _data.erase(position);
    }
    // Returns how many entries were removed, 0 or 1.
    size_t erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) return 0;
        it->second->release();
        _data.erase(it);
        return 1;
    }
    void erase(const std::vector<K>& keys) {
        for (const K& key : keys) erase(key);
    }

    void clear() {
        for (auto& entry : _data) entry.second->release();
        _data.clear();
    }

private:
    void addRefForAllObjects() {
        for (auto& entry : _data) entry.second->retain();
    }

    Table _data;
};

NS_CC_END
