/*
 * Checks that the object factory finds a type by name after its TInfo has been constructed, keeps
 * the first registration of a name, and returns null for a name it does not know.
 */
#include "base/ObjectFactory.h"

#include <gtest/gtest.h>

using cocos2d::ObjectFactory;
using cocos2d::Ref;

namespace {

// Neither function is called here; the tests compare their addresses to tell which registration
// was kept.
Ref* makeFirst() {
    return nullptr;
}
Ref* makeSecond() {
    return nullptr;
}

// Classes register through a static TInfo in their source, before main runs.
const ObjectFactory::TInfo registeredAtStart("ObjectFactoryTest.Widget", &makeFirst);

TEST(ObjectFactoryTest, StaticTInfoRegistersItself) {
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("ObjectFactoryTest.Widget");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->_class, "ObjectFactoryTest.Widget");
    EXPECT_EQ(info->_fun, &makeFirst);
    EXPECT_FALSE(info->_func);
}

TEST(ObjectFactoryTest, FirstRegistrationWins) {
    ObjectFactory::TInfo first("ObjectFactoryTest.Button", &makeFirst);
    ObjectFactory::TInfo second("ObjectFactoryTest.Button", &makeSecond);
    // Registers the same name once more explicitly, and the entry must still hold makeFirst.
    ObjectFactory::getInstance()->registerType(second);
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("ObjectFactoryTest.Button");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->_fun, &makeFirst);
}

TEST(ObjectFactoryTest, UnknownNameHasNoRegistration) {
    EXPECT_EQ(ObjectFactory::getInstance()->getTypeInfo("NoSuchClass"), nullptr);
}

}  // namespace
