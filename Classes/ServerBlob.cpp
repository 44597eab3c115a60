/*
 * Holds the content and identity of a blob. One constructor reads the owner out of the key, while
 * SetKey, which the other constructor uses, builds the key from the owner. SetOwnerID changes the
 * number alone and leaves the key as it is.
 */
#include "ServerBlob.h"

#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

// Digits up to the first non-digit in front of the first ":"; 0 when the key has no ":".
unsigned long long OwnerOfKey(const std::string& key) {
    if (key.find(':') == std::string::npos) return 0;
    unsigned long long owner = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') break;
        // "42:note" gives 4, then 4 * 10 + 2 = 42, and stops at the ":"; "a7:x" stops at once and
        // gives 0.
        owner = owner * 10 + static_cast<unsigned long long>(c - '0');
    }
    return owner;
}

std::string Cut(std::string text) {
    if (text.size() > ServerBlob::kMaxKeyLength) text.resize(ServerBlob::kMaxKeyLength);
    return text;
}

}  // namespace

ServerBlob::ServerBlob(const char* key, const std::string& bucket)
    : _key(key != nullptr ? key : ""), _bucket(bucket) {
    _ownerId = OwnerOfKey(_key);
}

ServerBlob::ServerBlob(unsigned long long owner, const char* format, ...) : _revision(1) {
    // One byte above the key limit for the terminator; a null format leaves the zero-filled, empty
    // name.
    char name[kMaxKeyLength + 1] = {};
    va_list args;
    va_start(args, format);
    if (format != nullptr) std::vsnprintf(name, sizeof(name), format, args);
    va_end(args);
    SetKey(owner, name);
}

void ServerBlob::SetKey(unsigned long long owner, const char* name) {
    _ownerId = owner;
    // The cut takes the end of the name, so the owner survives: "42:" leaves 252 characters for
    // it.
    _key = Cut(std::to_string(static_cast<long long>(owner)) + ":" + (name != nullptr ? name : ""));
}

void ServerBlob::SetPermissions(const char* permissions) {
    _permissions = permissions != nullptr ? permissions : "";
}

void ServerBlob::SetData(const void* bytes, int length) {
    const auto* begin = static_cast<const unsigned char*>(bytes);
    // A null pointer or a length of 0 or less makes an empty range, which empties the blob.
    _data.assign(begin, begin + (begin != nullptr && length > 0 ? length : 0));
}

void ServerBlob::SetData(const std::string& text) {
    SetData(text.data(), static_cast<int>(text.size()));
}

bool ServerBlob::UnzipData() {
    auto _CompressionBuffer = std::make_unique<unsigned char[]>(kCompressionBufferSize);
    // Goes in as the buffer's capacity and comes back as the inflated size.
    uLongf length = kCompressionBufferSize;
    if (uncompress(_CompressionBuffer.get(), &length, _data.data(), static_cast<uLong>(_data.size())) !=
        Z_OK) {
        return false;
    }
    _data.assign(_CompressionBuffer.get(), _CompressionBuffer.get() + length);
    return true;
}
