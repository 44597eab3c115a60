#pragma once

#include <uthash.h>

#include <cstdint>
#include <string>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Ref;
class __Dictionary;

// One entry of a __Dictionary: its key (string or integer), its retained object and the hash
// table's links, which also keep the insertion order.
class DictElement {
public:
    const char* getStrKey() const { return _strKey.c_str(); }
    int64_t getIntKey() const { return _intKey; }
    Ref* getObject() const { return _object; }

private:
    friend class __Dictionary;

    DictElement(const std::string& key, Ref* object) : _strKey(key), _object(object) {}
    DictElement(int64_t key, Ref* object) : _intKey(key), _object(object) {}

    // The whole key is kept: a key cut to a fixed length could no longer be found by its text.
    std::string _strKey;
    int64_t _intKey = 0;
    Ref* _object;

public:
    UT_hash_handle hh;
};

NS_CC_END
