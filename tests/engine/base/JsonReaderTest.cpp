/*
 * Checks that JsonReader fills a rapidjson document from text, or leaves it null with an error
 * that names the problem and its byte offset. The refused texts run as one parameterized test, and
 * the accepted ones have tests of their own. Nesting is limited to 128 levels, so the inputs sit
 * right at the limit, one past it and far beyond it, where unbounded recursion would run out of
 * stack.
 */
#include "base/JsonReader.h"

#include <gtest/gtest.h>

#include <string>

using cocos2d::JsonReader;

namespace {

std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Arrays nested depth deep, closed.
std::string nestedArrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// One refused text. The name becomes the suffix of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct RefusedCase {
    const char* name;
    std::string text;
    // Expected within the error text.
    std::string error;
};

class JsonReaderRefusedTest : public ::testing::TestWithParam<RefusedCase> {};

// The document is first filled by a good parse; without that, a null document afterwards would not
// show that the failed parse had cleared it.
TEST_P(JsonReaderRefusedTest, TheDocumentIsNullAndTheErrorSaysWhatAndWhere) {
    rapidjson::Document document;
    ASSERT_TRUE(JsonReader::parse(R"({"kept": 1})", document));
    std::string error;
    EXPECT_FALSE(JsonReader::parse(GetParam().text, document, &error));
    EXPECT_TRUE(document.IsNull()) << "nothing of an earlier or a partial document remains";
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Offsets count bytes from 0. With '[' the 128 allowed levels fill offsets 0 to 127, so the
// refused one is at 128; {"a": takes five bytes a level, hence 128 * 5 = 640. In {"a": 1,} the
// brace after the comma is byte 8, and the unterminated text fails at its end, 11.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsonReaderRefusedTest,
    ::testing::Values(
        RefusedCase{"TwoMillionOpenArrays", std::string(2000000, '['),
                    "JSON nested deeper than 128 levels at offset 128"},
        RefusedCase{"DeepObjects", repeat(R"({"a":)", 1000000),
                    "nested deeper than 128 levels at offset 640"},
        RefusedCase{"DeepMixedAndClosed", repeat(R"([{"a":)", 100000) + "1" + repeat("}]", 100000),
                    "nested deeper than 128 levels"},
        RefusedCase{"OneLevelTooDeep", nestedArrays(129), "nested deeper than 128 levels at offset 128"},
        RefusedCase{"Empty", "", "invalid JSON at offset 0: The document is empty."},
        RefusedCase{"TrailingComma", R"({"a": 1,})", "invalid JSON at offset 8"},
        RefusedCase{"TextAfterTheValue", "{} x", "at offset 3"},
        RefusedCase{"Unterminated", R"({"a": [1, 2)", "at offset 11"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(JsonReader, ReadsADocumentThatOutlivesItsText) {
    rapidjson::Document document;
    {
        std::string text =
            R"( {"name": "caf\u00e9", "n": -3, "big": 12345678901, "x": 2.5, "list": [true, null, {}]} )";
        ASSERT_TRUE(JsonReader::parse(text, document));
        // Overwrites the source with blanks before it is freed, so a document that pointed into
        // the text instead of holding its own strings would show wrong values.
        text.assign(text.size(), ' ');
    }
    ASSERT_TRUE(document.IsObject());
    EXPECT_STREQ(document["name"].GetString(), "caf\xC3\xA9");
    EXPECT_EQ(document["n"].GetInt(), -3);
    // The value needs more than 32 bits, so it is read as a 64-bit integer.
    EXPECT_EQ(document["big"].GetInt64(), 12345678901LL);
    EXPECT_DOUBLE_EQ(document["x"].GetDouble(), 2.5);
    ASSERT_EQ(document["list"].Size(), 3u);
    EXPECT_TRUE(document["list"][0].GetBool());
    EXPECT_TRUE(document["list"][1].IsNull());
    EXPECT_TRUE(document["list"][2].IsObject());
}

TEST(JsonReader, NestingUpToTheLimitIsRead) {
    rapidjson::Document document;
    ASSERT_TRUE(JsonReader::parse(nestedArrays(JsonReader::kMaxDepth), document));
    const rapidjson::Value* value = &document;
    unsigned depth = 0;
    // Goes down through first elements and stops at the empty innermost array, which is not
    // counted: 128 nested arrays give a depth of 127, hence the + 1 below.
    while (value->IsArray() && !value->Empty()) {
        value = &(*value)[0];
        ++depth;
    }
    EXPECT_EQ(depth + 1, JsonReader::kMaxDepth) << "the innermost array is empty";
    // Depth counts open arrays and objects, not how many come one after another.
    EXPECT_TRUE(JsonReader::parse("[" + repeat("[[]],", 100000) + "[]]", document));
}

TEST(JsonReader, OnlyTheGivenBytesAreRead) {
    rapidjson::Document document;
    const char text[] = R"({"a": 1} trailing)";
    // The first 8 bytes are exactly {"a": 1}; reading one further would meet the trailing text and
    // fail.
    EXPECT_TRUE(JsonReader::parse(text, 8, document));
    EXPECT_EQ(document["a"].GetInt(), 1);
    EXPECT_FALSE(JsonReader::parse(nullptr, 5, document));
}

}  // namespace
