#pragma once

#include <sys/types.h>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/Ref.h"

NS_CC_BEGIN

// An ordered array of Ref pointers that holds one reference per occurrence: an object is
// retained when it goes in and released when it comes out. Null entries are not allowed.
template <class T>
class Vector {
    static_assert(std::is_convertible<T, Ref*>::value, "Vector holds pointers to Ref subclasses only");

public:
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    explicit Vector(ssize_t capacity) { reserve(capacity); }
    ~Vector() { clear(); }

    Vector(const Vector& other) : _data(other._data) { addRefForAllObjects(); }
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) {}

    // `other` may belong to one of this vector's elements (a node's children): it is copied or taken
    // first, and the old elements are released after.
    Vector& operator=(const Vector& other) {
        if (this == &other) return *this;
        Vector copy(other);
        _data.swap(copy._data);
        return *this;
    }

    // The taken-over elements keep their references; this vector's old ones are released.
    Vector& operator=(Vector&& other) noexcept {
        if (this == &other) return *this;
        Vector taken(std::move(other));
        _data.swap(taken._data);
        return *this;
    }

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    void reserve(ssize_t n) { _data.reserve(static_cast<size_t>(n)); }
    ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }
    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    // The first index holding the object, or -1.
    ssize_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    bool contains(T object) const { return find(object) != _data.end(); }

    T at(ssize_t index) const { return _data[static_cast<size_t>(index)]; }
    T front() const { return _data.front(); }
    T back() const { return _data.back(); }

    void pushBack(T object) {
        _data.push_back(object);
        object->retain();
    }
    // `other` may be this vector: its count is taken, and room made, before anything is appended.
    void pushBack(const Vector<T>& other) {
        const size_t count = other._data.size();
        _data.reserve(_data.size() + count);
        for (size_t i = 0; i < count; ++i) pushBack(other._data[i]);
    }
    void insert(ssize_t index, T object) {
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    void popBack() {
        T last = _data.back();
        _data.pop_back();
        last->release();
    }

    // removeAll false: the first occurrence only; true: every occurrence, scanning forward.
    void eraseObject(T object, bool removeAll = false) {
        for (auto it = _data.begin(); it != _data.end();) {
            if (*it != object) {
                ++it;
                continue;
            }
            it = _data.erase(it);
            object->release();
            if (!removeAll) return;
        }
    }
    iterator erase(iterator position) {
        (*position)->release();
        return _data.erase(position);
    }
    iterator erase(iterator first, iterator last) {
        for (auto it = first; it != last; ++it) (*it)->release();
        return _data.erase(first, last);
    }
    iterator erase(ssize_t index) { return erase(_data.begin() + index); }

    // Releases first to last; the room stays reserved.
    void clear() {
        for (auto it = _data.begin(); it != _data.end(); ++it) (*it)->release();
        _data.clear();
    }

    void swap(T object1, T object2) {
        ssize_t index1 = getIndex(object1);
        ssize_t index2 = getIndex(object2);
        if (index1 < 0 || index2 < 0) return;
        std::swap(_data[static_cast<size_t>(index1)], _data[static_cast<size_t>(index2)]);
    }
    void swap(ssize_t index1, ssize_t index2) {
        std::swap(_data[static_cast<size_t>(index1)], _data[static_cast<size_t>(index2)]);
    }
    void replace(ssize_t index, T object) {
        T& slot = _data[static_cast<size_t>(index)];
        object->retain();
        slot->release();
        slot = object;
    }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

private:
    void addRefForAllObjects() {
        for (T object : _data) object->retain();
    }

    std::vector<T> _data;
};

NS_CC_END
