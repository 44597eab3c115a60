/*
 * Checks the Json tree built by Json_create: children hang off child, are linked in order through
 * next, and are counted in size. Bad syntax or too much nesting gives null instead of a tree. A
 * tree must be given back through Json_dispose, which JsonPtr does when it leaves scope. The last
 * test swaps the allocation function, a global setting, and has to put it back.
 */
#include "base/Json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace cocos2d;

namespace {

struct JsonDeleter {
    void operator()(Json* json) const { Json_dispose(json); }
};
using JsonPtr = std::unique_ptr<Json, JsonDeleter>;

// Takes ownership of the tree. A failed parse gives an empty pointer, for which unique_ptr does
// not call the deleter.
JsonPtr parse(const char* text) {
    return JsonPtr(Json_create(text));
}

}  // namespace

TEST(Json, ArrayOfNumbersKeepsOrderCountAndTruncatedIntegers) {
    const auto root = parse(" [1, 2.5, -3]");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->type, Json_Array);
    EXPECT_EQ(root->size, 3);
    const Json* c = root->child;
    EXPECT_EQ(c->valueInt, 1);
    EXPECT_FLOAT_EQ(c->next->valueFloat, 2.5f);
    EXPECT_EQ(c->next->valueInt, 2);
    EXPECT_EQ(c->next->next->valueInt, -3);
    EXPECT_EQ(c->next->next->next, nullptr);
}

TEST(Json, ObjectMembersAreNamedChildren) {
    const auto root = parse("{\"a\": true, \"b\": null, \"c\": {\"d\": \"x\"}, \"e\": []}");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->type, Json_Object);
    // Counts direct members only: "d" belongs to "c", so the size is 4 and not 5.
    EXPECT_EQ(root->size, 4);
    const Json* a = root->child;
    EXPECT_STREQ(a->name, "a");
    EXPECT_EQ(a->type, Json_True);
    EXPECT_EQ(a->valueInt, 1);
    EXPECT_STREQ(a->next->name, "b");
    EXPECT_EQ(a->next->type, Json_NULL);
    const Json* c = a->next->next;
    EXPECT_STREQ(c->child->name, "d");
    EXPECT_STREQ(c->child->valueString, "x");
    EXPECT_EQ(c->next->type, Json_Array);
    EXPECT_EQ(c->next->size, 0);
}

TEST(Json, SyntaxErrorsGiveNull) {
    for (const char* text : {"{\"a\" 1}", "[1, 2", "{\"a\": 1,}", "tru", "-", "@", "[1 2]", "{1: 2}"}) {
        EXPECT_FALSE(parse(text)) << text;
    }
    EXPECT_EQ(Json_create(nullptr), nullptr);
}

// A string that lacks its closing quote is accepted up to the end of the text, unlike an unclosed
// array or object.
TEST(Json, StringsAndEscapes) {
    const auto unterminated = parse("\"abc");
    ASSERT_TRUE(unterminated);
    EXPECT_STREQ(unterminated->valueString, "abc");

    const auto escapes = parse("\"a\\n\\t\\\"\\/\\u00e9\\u0000z\\ud83d\\ude00\\udc00\\ud800q\"");
    ASSERT_TRUE(escapes);
    EXPECT_EQ(std::string(escapes->valueString), "a\n\t\"/\xC3\xA9z\xF0\x9F\x98\x80q");
}

TEST(Json, NumbersFollowTheFloatTheyParseTo) {
    // 16777217 is 2^24 + 1, which a float cannot hold; it rounds to 16777216, and the integer is
    // taken from that float.
    const auto big = parse("16777217");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->valueFloat, 16777216.0f);
    EXPECT_EQ(big->valueInt, 16777216);
    const auto exponent = parse("1.5e2");
    EXPECT_EQ(exponent->valueInt, 150);
    // Out of the integer range: the integer saturates instead of overflowing.
    EXPECT_EQ(parse("1e30")->valueInt, 2147483647);
    EXPECT_EQ(parse("-1e30")->valueInt, -2147483647 - 1);
}

TEST(Json, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(parse(deep.c_str()));
    const std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(parse(fine.c_str()));
}

namespace {
int g_allocations = 0;
// Has malloc's signature and takes its memory from malloc, so the blocks can be freed in the usual
// way.
void* countingMalloc(size_t size) {
    ++g_allocations;
    return malloc(size);
}
}  // namespace

TEST(Json, AllocationGoesThroughTheReplaceableFunctions) {
    _setMalloc(countingMalloc);
    g_allocations = 0;
    { const auto root = parse("{\"k\": \"v\"}"); }
    // Puts the global function back, so that later parses are not counted.
    _setMalloc(malloc);
    EXPECT_GE(g_allocations, 3);  // two nodes and the strings
}
