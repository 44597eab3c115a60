#pragma once

#include <sys/types.h>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// An owning byte buffer from the C allocator, released with free. Empty is null and size 0.
class Data {
public:
    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }
    bool isNull() const { return _bytes == nullptr || _size == 0; }

    // Replaces the contents with a copy; size 0 leaves the buffer empty.
    void copy(const unsigned char* bytes, ssize_t size);
    // Adopts a malloc'ed buffer without freeing the current one: the file reader reallocates the
    // buffer itself and hands the result back here.
    void fastSet(unsigned char* bytes, ssize_t size);
    // Gives the buffer to the caller, who frees it; the Data is left empty.
    unsigned char* takeBuffer(ssize_t* size);
    void clear();

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

NS_CC_END
