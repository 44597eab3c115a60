/*
 * Checks reading, parsing and building JSON through the TRQJson wrappers. Object getters answer a
 * missing or mistyped member with a neutral value, while an array index out of range throws. Text
 * that cannot be parsed gives an empty container rather than null, so a caller cannot tell it from
 * valid empty JSON by the result alone.
 */
#include "Helpers/TRQJson.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(TRQJson, ObjectGettersNeverThrow) {
    auto object = TRQJson::parseJsonStringWithRootObject(R"({"n": 5, "s": "text", "b": true, "z": null,
        "o": {"k": [1, "x"]}, "one": 1})");
    EXPECT_DOUBLE_EQ(object->getNumber("n"), 5.0);
    EXPECT_EQ(object->getString("s"), "text");
    EXPECT_DOUBLE_EQ(object->getNumber("s"), 0.0);
    // A key is valid when it is present and not null, whatever its type. The string above reads as
    // the number 0 although its key is valid.
    EXPECT_TRUE(object->getIsValidKey("s"));
    EXPECT_TRUE(object->getBool("b"));
    // The number 1 is not converted to true.
    EXPECT_FALSE(object->getBool("one"));
    EXPECT_FALSE(object->getIsValidKey("z"));
    EXPECT_FALSE(object->getIsValidKey("missing"));
    EXPECT_EQ(object->getObject("n"), nullptr);
    auto inner = object->getObject("o");
    ASSERT_NE(inner, nullptr);
    auto array = inner->getArray("k");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->size(), 2);
    EXPECT_EQ(array->getString(1), "x");
    // A wrong element type gives an empty string; the index itself is fine, so nothing is thrown.
    EXPECT_EQ(array->getString(0), "");
}

TEST(TRQJson, UnparsableTextGivesAnEmptyObject) {
    // The cast gives the list a single element type; a bare nullptr would stop the compiler from
    // deducing it.
    for (const char* text : {"{\"a\":", "", "[1,]", static_cast<const char*>(nullptr)}) {
        auto object = TRQJson::parseJsonStringWithRootObject(text);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->getMembers().empty());
    }
    auto array = TRQJson::parseJsonStringWithRootArray("nonsense");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->size(), 0);
}

TEST(TRQJson, RootArrayAndIndexChecks) {
    auto array = TRQJson::parseJsonStringWithRootArray(R"([{"a": 1}, {"a": 2}])");
    ASSERT_EQ(array->size(), 2);
    EXPECT_DOUBLE_EQ(array->getObject(1)->getNumber("a"), 2.0);
    // Two elements make 0 and 1 the valid indexes, so 2 is the first one past the end.
    EXPECT_THROW(array->getObject(2), std::out_of_range);
    EXPECT_THROW(array->getString(-1), std::out_of_range);
}

TEST(TRQJson, RootShapes) {
    // A repeated member keeps the last value; an array at the top keeps only its last element
    // under the empty name; a scalar at the top gives nothing.
    EXPECT_DOUBLE_EQ(TRQJson::parseJsonStringWithRootObject(R"({"a": 1, "a": 2})")->getNumber("a"), 2.0);
    EXPECT_DOUBLE_EQ(TRQJson::parseJsonStringWithRootObject("[1, 2, 3]")->getNumber(""), 3.0);
    EXPECT_TRUE(TRQJson::parseJsonStringWithRootObject("42")->getMembers().empty());
    auto values = TRQJson::parseJsonStringWithRootArray(R"({"b": "x", "a": true})");
    ASSERT_EQ(values->size(), 2);
    // Members become elements in the order of the text: sorting by name would put "a" first, and
    // its true would not read as "x".
    EXPECT_EQ(values->getString(0), "x");
}

TEST(TRQJson, BuildingInCode) {
    auto object = TRQJson::createJsonObject();
    object->addValue("word", "cat");
    object->addValue("wordId", 12.0);
    // Adding a name again replaces the earlier value.
    object->addValue("word", std::string("dog"));
    EXPECT_EQ(object->getString("word"), "dog");
    EXPECT_DOUBLE_EQ(object->getNumber("wordId"), 12.0);

    TRQJsonArray array;
    array.addAnyValue(boost::any(int32_t{3}));
    array.addAnyValue(boost::any(3.5f));
    array.addAnyValue(boost::any('c'));
    array.addAnyValue(boost::any(int64_t{4}));
    array.addValue("t");
    // Five adds leave three elements: some of the offered types are dropped without an error, so
    // indexes cannot be counted from the calls made.
    EXPECT_EQ(array.size(), 3);
}
