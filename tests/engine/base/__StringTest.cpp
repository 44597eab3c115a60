/*
 * Checks the legacy string object and its boolean sibling: number parsing, comparison, formatted
 * creation, copying, equality and cloning. Strings built on the stack are destroyed with their
 * scope, while those from create functions and clone() sit in the autorelease pool, which the
 * fixture clears after each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/__Bool.h"
#include "base/__String.h"

using cocos2d::__Bool;
using cocos2d::__String;

namespace {

class LegacyStringTest : public ::testing::Test {
protected:
    void TearDown() override { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

TEST_F(LegacyStringTest, IntValueReadsALeadingInteger) {
    EXPECT_EQ(__String("").intValue(), 0);
    EXPECT_EQ(__String("42abc").intValue(), 42);
    EXPECT_EQ(__String("-7").intValue(), -7);
    EXPECT_EQ(__String("abc").intValue(), 0);
}

TEST_F(LegacyStringTest, CompareIsStrcmp) {
    // Only the sign is tested, because strcmp promises no particular magnitude.
    EXPECT_LT(__String("a").compare("b"), 0);
    EXPECT_EQ(__String("a").compare("a"), 0);
    EXPECT_GT(__String("b").compare("a"), 0);
}

TEST_F(LegacyStringTest, CreateWithFormatCutsAt102399Characters) {
    std::string huge(150000, 'z');
    __String* formatted = __String::createWithFormat("%s", huge.c_str());
    // 102399 characters and the closing zero fill 102400 bytes; the rest of the 150000 is dropped
    // without an error.
    EXPECT_EQ(formatted->_string, huge.substr(0, 102399));
    EXPECT_STREQ(__String::createWithFormat("%d/%s", 3, "x")->getCString(), "3/x");
}

TEST_F(LegacyStringTest, InitWithFormatReplacesTheText) {
    __String text("old");
    EXPECT_TRUE(text.initWithFormat("%03d", 5));
    EXPECT_STREQ(text.getCString(), "005");
}

TEST_F(LegacyStringTest, CopyStopsAtTheFirstZeroByte) {
    // The explicit length 5 carries the zero byte into the string; the copy reads it as C text and
    // keeps 2 of the 5 bytes.
    __String original(std::string("ab\0cd", 5));
    __String copy(original);
    EXPECT_EQ(copy._string, "ab");
    EXPECT_EQ(copy.getReferenceCount(), 1u);
}

TEST_F(LegacyStringTest, IsEqualComparesTextOfStringsOnly) {
    __String text("same");
    __String other("same");
    __String different("Same");
    EXPECT_TRUE(text.isEqual(&other));
    EXPECT_FALSE(text.isEqual(&different));
    EXPECT_FALSE(text.isEqual(nullptr));
    // Another object type compares as unequal instead of being read as a string.
    EXPECT_FALSE(text.isEqual(__Bool::create(true)));
}

TEST_F(LegacyStringTest, CloneIsANewAutoreleasedCopy) {
    __String text("copy me");
    __String* copy = text.clone();
    EXPECT_NE(copy, &text);
    EXPECT_STREQ(copy->getCString(), "copy me");
    // The count becomes 2 here; clearing the pool takes one away, which leaves the test's own.
    copy->retain();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(copy->getReferenceCount(), 1u);
    copy->release();
}

TEST_F(LegacyStringTest, BoolClonesItsValue) {
    __Bool* flag = __Bool::create(true);
    __Bool* copy = flag->clone();
    EXPECT_NE(copy, flag);
    EXPECT_TRUE(copy->getValue());
    EXPECT_FALSE(__Bool::create(false)->clone()->getValue());
}

}  // namespace
