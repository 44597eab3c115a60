/*
 * Manages one malloc'ed byte buffer through copying, moving, adopting and handing over. Copying
 * and move assignment drop the old buffer through clear(), which frees it and resets pointer and
 * size together, while fastSet and takeBuffer only change who holds the pointer.
 */
#include "base/Data.h"

#include <cstdlib>
#include <cstring>

NS_CC_BEGIN

Data::Data(const Data& other) {
    copy(other._bytes, other._size);
}

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    // Emptying the source leaves one owner; otherwise both destructors would free the same buffer.
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() {
    clear();
}

Data& Data::operator=(const Data& other) {
    if (this != &other) copy(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this == &other) return *this;
    clear();
    _bytes = other._bytes;
    _size = other._size;
    other._bytes = nullptr;
    other._size = 0;
    return *this;
}

void Data::copy(const unsigned char* bytes, ssize_t size) {
    // The new buffer is filled before the old one goes, so copying from inside itself is safe.
    unsigned char* fresh = nullptr;
    if (size > 0 && bytes) {
        fresh = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
        if (fresh) memcpy(fresh, bytes, static_cast<size_t>(size));
    }
    // A failed allocation also gets here, with fresh still null: the old contents go and the Data
    // ends up empty.
    clear();
    if (!fresh) return;
    _bytes = fresh;
    _size = size;
}

void Data::fastSet(unsigned char* bytes, ssize_t size) {
    _bytes = bytes;
    _size = size;
}

unsigned char* Data::takeBuffer(ssize_t* size) {
    unsigned char* buffer = _bytes;
    if (size) *size = _size;
    _bytes = nullptr;
    _size = 0;
    return buffer;
}

void Data::clear() {
    free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

NS_CC_END
