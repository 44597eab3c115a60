/*
 * Pins down the contract of the reference-counted dictionary: how many references it holds after
 * setting, replacing and removing, how string and integer keys are looked up, and what cloning and
 * loading hand back. The tests read reference counts directly, so each object's ownership matters:
 * what comes from new belongs to the test and is released by it, while what comes from create()
 * belongs to the current autorelease pool. The fixture clears that pool after each test. Two tests
 * also clear it halfway, to show that a result lives on without it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "base/AutoreleasePool.h"
#include "base/DictElement.h"
#include "base/PoolManager.h"
#include "base/Value.h"
#include "base/__Array.h"
#include "base/__Dictionary.h"
#include "base/__String.h"
#include "support/TempFolder.h"

using cctest::Probe;
using cocos2d::__Array;
using cocos2d::__Dictionary;
using cocos2d::__String;
using cocos2d::Value;
using cocos2d::ValueMap;
using cocos2d::ValueMapIntKey;
using cocos2d::ValueVector;

namespace {

// Clearing the pool gives up the references it holds. Called in the middle of a test, it separates
// objects owned by the caller or a container from those that only the pool kept alive.
void drainPool() {
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
}

class LegacyDictionaryTest : public ::testing::Test {
protected:
    // Runs even after a failed ASSERT, so dictionaries left in the pool do not leak into the
    // counts of the next test.
    void TearDown() override { drainPool(); }
};

// A clonable object that records the order in which clones are asked for.
class Recorder : public cocos2d::Ref, public cocos2d::Clonable {
public:
    // The log is borrowed, not owned, so the vector has to outlive each clone() call.
    Recorder(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
    Recorder* clone() const override {
        // Logging happens inside clone(), so the order of names in the log is the order in which
        // the dictionary visits its entries.
        _log->push_back(_name);
        auto* copy = new Recorder(_name, _log);
        // The pool takes over the reference from new, so a container that retains the copy becomes
        // its sole owner once the pool is cleared.
        copy->autorelease();
        return copy;
    }

private:
    std::string _name;
    std::vector<std::string>* _log;
};

TEST_F(LegacyDictionaryTest, SettingTheSameObjectAgainKeepsItsCount) {
    Probe* p = new Probe();
    __Dictionary* dict = __Dictionary::create();
    dict->setObject(p, "k");
    // One reference from new and one from the dictionary.
    EXPECT_EQ(p->getReferenceCount(), 2u);
    // Storing the object over itself must balance its retain and release: a missing release would
    // show as 3, a missing retain as 1.
    dict->setObject(p, "k");
    EXPECT_EQ(p->getReferenceCount(), 2u);
    EXPECT_EQ(dict->objectForKey("k"), p);
    p->release();
}

TEST_F(LegacyDictionaryTest, ReplacingReleasesTheOldObjectOnce) {
    bool oldDeleted = false;
    Probe* old = new Probe(&oldDeleted);
    Probe* fresh = new Probe();
    __Dictionary* dict = __Dictionary::create();
    dict->setObject(old, 3);
    // From here the dictionary holds the last reference, so the replacement below has to destroy
    // the old object and raise the flag.
    old->release();

    dict->setObject(fresh, 3);

    EXPECT_TRUE(oldDeleted);
    EXPECT_EQ(dict->objectForKey(3), fresh);
    EXPECT_EQ(fresh->getReferenceCount(), 2u);
    EXPECT_EQ(dict->count(), 1u);
    fresh->release();
}

TEST_F(LegacyDictionaryTest, ValueForKeyNeverReturnsNull) {
    __Dictionary* dict = __Dictionary::create();
    // valueForKey gives a usable string object even for a missing key, so callers may chain
    // getCString without a null check. objectForKey reports the same miss as null.
    EXPECT_STREQ(dict->valueForKey("missing")->getCString(), "");
    EXPECT_EQ(dict->objectForKey("missing"), nullptr);

    Probe* p = new Probe();
    // A stored object that is not a string takes the same fallback in valueForKey as a missing
    // key.
    dict->setObject(p, "probe");
    dict->setObject(__String::create("text"), "text");
    EXPECT_STREQ(dict->valueForKey("probe")->getCString(), "");
    EXPECT_STREQ(dict->valueForKey("text")->getCString(), "text");
    p->release();
}

TEST_F(LegacyDictionaryTest, IntegerKeys) {
    __Dictionary* dict = __Dictionary::create();
    dict->setObject(__String::create("five"), 5L);
    // The key does not fit in 32 bits: cut to an int it would become 0, and the entry could no
    // longer be told from key 0.
    dict->setObject(__String::create("big"), 1L << 40);
    EXPECT_STREQ(dict->valueForKey(5L)->getCString(), "five");
    EXPECT_STREQ(dict->valueForKey(1L << 40)->getCString(), "big");
    EXPECT_EQ(dict->objectForKey(6L), nullptr);
    // A dictionary of integer keys answers nothing to string keys.
    EXPECT_EQ(dict->objectForKey("5"), nullptr);
}

TEST_F(LegacyDictionaryTest, LongKeysAreKeptWhole) {
    // The two keys are 262 and 263 characters long and differ only at the front, so a table that
    // kept or compared just the last 256 characters would merge them into one entry.
    const std::string tail(256, 't');
    const std::string longKey = "first-" + tail;
    const std::string otherKey = "second-" + tail;
    __Dictionary* dict = __Dictionary::create();
    dict->setObject(__String::create("1"), longKey);
    dict->setObject(__String::create("2"), otherKey);

    EXPECT_EQ(dict->count(), 2u);
    EXPECT_STREQ(dict->valueForKey(longKey)->getCString(), "1");
    EXPECT_STREQ(dict->valueForKey(otherKey)->getCString(), "2");
    EXPECT_EQ(dict->objectForKey(tail), nullptr);
}

TEST_F(LegacyDictionaryTest, RemovingAnElementReleasesItsObject) {
    Probe* p = new Probe();
    __Dictionary* dict = __Dictionary::create();
    dict->setObject(p, "a");
    // A null element is ignored, which the unchanged count of 2 shows.
    dict->removeObjectForElememt(nullptr);
    EXPECT_EQ(p->getReferenceCount(), 2u);
    dict->removeAllObjects();
    EXPECT_EQ(p->getReferenceCount(), 1u);
    EXPECT_EQ(dict->objectForKey("a"), nullptr);
    p->release();
}

TEST_F(LegacyDictionaryTest, CloneWalksInInsertionOrder) {
    std::vector<std::string> cloned;
    __Dictionary* dict = __Dictionary::create();
    // The keys are deliberately out of alphabetical order, so a walk in sorted order would log a,
    // b, c and fail.
    for (const char* key : {"b", "a", "c"}) {
        auto* recorder = new Recorder(key, &cloned);
        dict->setObject(recorder, key);
        recorder->release();
    }
    // This object cannot be cloned, so the copy leaves its entry out and ends with 3 of the 4
    // entries.
    Probe* notClonable = new Probe();
    dict->setObject(notClonable, "p");

    __Dictionary* copy = dict->clone();

    EXPECT_EQ(cloned, (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(copy->count(), 3u);
    // The copy is deep: the same key leads to a different object.
    EXPECT_NE(copy->objectForKey("a"), dict->objectForKey("a"));
    EXPECT_EQ(copy->objectForKey("p"), nullptr);
    notClonable->release();
}

TEST_F(LegacyDictionaryTest, ConvertsAValueMapIntoOwnedObjects) {
    ValueMap map{
        {"five", Value(5)},
        {"flag", Value(true)},
        {"list", Value(ValueVector{Value("x"), Value(ValueMap{{"inner", Value(1.5f)}})})},
        {"byInt", Value(ValueMapIntKey{{1, Value(2)}})},
    };
    __Dictionary* dict = __Dictionary::createWithValueMap(map);
    // After this, nested objects survive only through the container that holds them, and the
    // dictionary only through the reference its creator handed over.
    drainPool();

    ASSERT_EQ(dict->getReferenceCount(), 1u);
    EXPECT_STREQ(dict->valueForKey("five")->getCString(), "5");
    EXPECT_STREQ(dict->valueForKey("flag")->getCString(), "true");
    EXPECT_STREQ(dict->valueForKey("byInt")->getCString(), "");
    auto* list = dynamic_cast<__Array*>(dict->objectForKey("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // The outer dictionary is the list's single owner, so no extra reference is left over from the
    // conversion.
    EXPECT_EQ(list->getReferenceCount(), 1u);
    EXPECT_STREQ(static_cast<__String*>(list->getObjectAtIndex(0))->getCString(), "x");
    auto* inner = dynamic_cast<__Dictionary*>(list->getObjectAtIndex(1));
    ASSERT_NE(inner, nullptr);
    // Scalars become text during the conversion; a float is written with seven decimals.
    EXPECT_STREQ(inner->valueForKey("inner")->getCString(), "1.5000000");
    dict->release();
}

TEST_F(LegacyDictionaryTest, ReadsAPropertyListFileIntoAnOwnedDictionary) {
    cctest::TempFolder folder;
    std::string path = folder.write("sheet.plist",
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<plist version=\"1.0\"><dict><key>name</key><string>a</string>"
                                    "<key>size</key><integer>3</integer></dict></plist>\n");
    // The result comes back with a reference owned by the caller rather than by the pool, hence
    // the count of 1 after draining and the explicit release at the end.
    __Dictionary* dict = __Dictionary::createWithContentsOfFileThreadSafe(path.c_str());
    drainPool();

    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->getReferenceCount(), 1u);
    EXPECT_STREQ(dict->valueForKey("name")->getCString(), "a");
    // The integer element of the property list is also read back as text.
    EXPECT_STREQ(dict->valueForKey("size")->getCString(), "3");
    dict->release();
}

}  // namespace
