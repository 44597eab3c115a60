/*
 * Gives tests a file-utilities singleton rebuilt around each test, and a recursive comparison for
 * Value trees. The fixture discards any earlier singleton, points the new one at its own folders
 * and destroys it afterwards, so search paths and cached lookups do not leak between tests. The
 * comparison stops at the first difference.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/TempFolder.h"

namespace cctest {

// A fresh file-utilities singleton whose resource folder and writable folder are temporary folders.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying comes first because getInstance would otherwise hand back an existing object
        // with its old paths and cache.
        cocos2d::FileUtils::destroyInstance();
        files = static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance());
        files->setResourceRootPath(resources.path());
        files->setWritablePath(writable.path());
    }
    void TearDown() override { cocos2d::FileUtils::destroyInstance(); }

    TempFolder resources;
    TempFolder writable;
    // Not owned: the singleton's owner frees it through destroyInstance, so the pointer is dead
    // after TearDown.
    cocos2d::FileUtilsLinux* files = nullptr;
};

// Deep equality of values, maps compared by key whatever their iteration order.
inline bool sameValue(const cocos2d::Value& a, const cocos2d::Value& b, std::string* where = nullptr) {
    using Type = cocos2d::Value::Type;
    // Types must match before any content is read, so an integer 1 and a string "1" are different.
    if (a.getType() != b.getType()) {
        if (where)
            *where = "type " + std::to_string(int(a.getType())) + " vs " + std::to_string(int(b.getType()));
        return false;
    }
    switch (a.getType()) {
        case Type::VECTOR: {
            const auto& va = a.asValueVector();
            const auto& vb = b.asValueVector();
            if (va.size() != vb.size()) return false;
            for (size_t i = 0; i < va.size(); ++i) {
                if (!sameValue(va[i], vb[i], where)) return false;
            }
            return true;
        }
        case Type::MAP: {
            const auto& ma = a.asValueMap();
            const auto& mb = b.asValueMap();
            // With equal sizes and unique keys, looking up the keys of one map in the other is
            // enough; no pass in the opposite direction is needed.
            if (ma.size() != mb.size()) {
                if (where) *where = "map sizes differ";
                return false;
            }
            for (const auto& [key, value] : ma) {
                const auto other = mb.find(key);
                if (other == mb.end() || !sameValue(value, other->second, where)) {
                    if (where) *where = key + ": " + *where;
                    return false;
                }
            }
            return true;
        }
        // Floating-point values are compared exactly, without a tolerance and without going
        // through text.
        case Type::DOUBLE:
            return a.asDouble() == b.asDouble();
        case Type::FLOAT:
            return a.asFloat() == b.asFloat();
        default:
            return a.asString() == b.asString();
    }
}

}  // namespace cctest
