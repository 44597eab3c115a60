#include "ServerBlob.h"

#include <cstdlib>

ServerBlob::ServerBlob(const char* key, const std::string& bucket)
    : _key(key != nullptr ? key : ""), _bucket(bucket) {
    _ownerId = std::strtoull(_key.c_str(), nullptr, 10);
}

ServerBlob::ServerBlob(unsigned long long owner, const char* name) : _revision(1) {
    SetKey(owner, name);
}

void ServerBlob::SetKey(unsigned long long owner, const char* name) {
    _ownerId = owner;
    _key = std::to_string(static_cast<long long>(owner)) + ":" + (name != nullptr ? name : "");
}

void ServerBlob::SetPermissions(const char* permissions) {
    _permissions = permissions != nullptr ? permissions : "";
}

void ServerBlob::SetData(const void* bytes, int length) {
    const auto* begin = static_cast<const unsigned char*>(bytes);
    _data.assign(begin, begin + (begin != nullptr && length > 0 ? length : 0));
}

void ServerBlob::SetData(const std::string& text) {
    SetData(text.data(), static_cast<int>(text.size()));
}
