/*
 * Checks the lkjson parser, its value tree and its printer. Building a Root from text parses it
 * and throws JsonError with a fixed message when the text is bad; otherwise the tree is walked
 * through first child and next. Trees are also built by linking values under a parent, which then
 * holds them, and a value already linked elsewhere must be cloned first. Printing a tree to text
 * serves to check its whole structure at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "Helpers/lkjson/lkjson.h"

namespace {

// The message of the error the text throws, or "" when it parses.
std::string parseError(const std::string& text) {
    // The constructor does the parsing, so the root itself is not needed. Only JsonError is turned
    // into text; an exception of an unrelated type would fail the test.
    try {
        lkjson::Root root(text.c_str());
        return "";
    } catch (const lkjson::JsonError& error) {
        return error.what();
    }
}

std::string print(const lkjson::Root& root, bool pretty) {
    std::ostringstream out;
    root.print(out, pretty);
    return out.str();
}

// Containers nested deeper than the parser allows.
const std::string kTooDeep = std::string(600, '[') + std::string(600, ']');

// The text is only pointed to: the literals and kTooDeep last for the whole run, which keeps the
// pointers valid.
struct ErrorCase {
    const char* name;
    const char* text;
    const char* error;
};

class LkjsonParseError : public ::testing::TestWithParam<ErrorCase> {};

}  // namespace

TEST_P(LkjsonParseError, HasTheMessage) {
    EXPECT_EQ(parseError(GetParam().text), GetParam().error);
}

// A message names the step that failed, not always the evident cause: a lone "{" is reported as a
// missing colon, while "[1,]", "nul" and empty text share one message because no value starts
// where one is expected.
INSTANTIATE_TEST_SUITE_P(
    Texts, LkjsonParseError,
    ::testing::Values(ErrorCase{"LeadingZero", "01", "leading zeros are not allowed"},
                      ErrorCase{"NoFraction", "1.", "expected digit after '.'"},
                      ErrorCase{"NoExponent", "1e", "expected digit after 'e' or 'E'"},
                      ErrorCase{"NoExponentAfterSign", "[2E+]", "expected digit after 'e' or 'E'"},
                      ErrorCase{"ArraySeparator", "[1 2]", "expected ']' or ',' after array element"},
                      ErrorCase{"TrailingComma", "[1,]", "unexpected character"},
                      ErrorCase{"MissingColon", "{\"a\" 1}", "expected ':' before object value"},
                      ErrorCase{"ObjectSeparator", "{\"a\":1 \"b\":2}",
                                "expected '}' or ',' after object element"},
                      ErrorCase{"Empty", "", "unexpected character"},
                      ErrorCase{"BadWord", "nul", "unexpected character"},
                      ErrorCase{"UnclosedArray", "[1", "expected ']' or ',' after array element"},
                      ErrorCase{"UnclosedObject", "{", "expected ':' before object value"},
                      ErrorCase{"BadEscape", "\"\\u12G4\"", "bad escaped character"},
                      ErrorCase{"EscapeAtEnd", "\"\\u12", "bad escaped character"},
                      ErrorCase{"NulCharacter", "\"\\u0000\"", "bad unicode character"},
                      ErrorCase{"LoneLowSurrogate", "\"\\udc00\"", "bad unicode character"},
                      ErrorCase{"LoneHighSurrogate", "\"\\ud83d\"", "expected second unicode surrogate part"},
                      ErrorCase{"TooDeep", kTooDeep.c_str(), "nesting too deep"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lkjson, ParsesAndIgnoresTrailingText) {
    // The parser is looser than the JSON standard: it accepts "-.5" without a leading zero and a
    // bare "-" as a number, and stops reading after the first complete value.
    lkjson::Root root(" \t{\"a\": 2.5e1, \"b\": -.5, \"c\": -} trailing ] junk");
    const lkjson::Object& object = root.getContent()->toObject();
    ASSERT_EQ(object.getChildCount(), 3);
    EXPECT_EQ(object.getFirstChild()->toNumber().getValue(), 25.0);
    EXPECT_EQ(object.getFirstChild()->getNext()->toNumber().getValue(), -0.5);
    // Negative zero compares equal to zero, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(object.getLastChild()->toNumber().getValue()));
}

TEST(Lkjson, StringsAndEscapes) {
    lkjson::Root root("[\"\\ud83d\\ude00\", \"a\\\"b\\\\c\\/d\\n\\q\", \"\\u00e9\\u4e2d\"]");
    const lkjson::Value* element = root.getContent()->getFirstChild();
    // The surrogate pair d83d de00 joins into the single code point U+1F600, which takes four
    // bytes in UTF-8.
    EXPECT_EQ(element->toString().getValue(), "\xF0\x9F\x98\x80");
    element = element->getNext();
    // The unknown escape \q is not an error; the backslash is dropped and the letter stays.
    EXPECT_EQ(element->toString().getValue(), "a\"b\\c/d\nq");
    element = element->getNext();
    // U+00E9 becomes two bytes and U+4E2D three.
    EXPECT_EQ(element->toString().getValue(), "\xC3\xA9\xE4\xB8\xAD");
}

TEST(Lkjson, AnUnterminatedStringEndsWithTheText) {
    lkjson::Root root("\"abc\\");
    EXPECT_EQ(root.getContent()->toString().getValue(), "abc");
}

TEST(Lkjson, ConversionsThrowJsonNull) {
    lkjson::Root root("[\"x\", 1, true, null, {}, []]");
    const lkjson::Value* text = root.getContent()->getFirstChild();
    try {
        text->toNumber();
        // Reached only if the conversion did not throw.
        FAIL();
    } catch (const lkjson::JsonNull& error) {
        EXPECT_STREQ(error.what(), "value is not a number");
    }
    const lkjson::Value* number = text->getNext();
    // Conversions check the type and never coerce: the number 1 is neither true nor the string
    // "1".
    EXPECT_THROW(number->toBoolean(), lkjson::JsonNull);
    EXPECT_THROW(number->toString(), lkjson::JsonNull);
    EXPECT_THROW(number->toArray(), lkjson::JsonNull);
    EXPECT_THROW(number->toObject(), lkjson::JsonNull);
    EXPECT_EQ(number->getNext()->getNext()->getType(), lkjson::Value::TYPE_NULL);
}

TEST(Lkjson, LinkingReplacesInPlaceAndRefusesLinkedValues) {
    lkjson::Object object;
    object.linkValue("a", new lkjson::Number(1));
    object.linkValue("b", new lkjson::Number(2));
    // The new value takes the place of the old "a", so the count stays at 2 and "a" is still the
    // first child rather than moving behind "b".
    object.linkValue("a", new lkjson::Number(3));
    EXPECT_EQ(object.getChildCount(), 2);
    EXPECT_EQ(object.getFirstChild()->getName(), "a");
    EXPECT_EQ(object.getFirstChild()->toNumber().getValue(), 3.0);
    // Linking null is answered with null rather than an exception.
    EXPECT_EQ(object.linkValue("c", nullptr), nullptr);

    lkjson::Object other;
    lkjson::Value* linked = object.getLastChild();
    try {
        // The value still belongs to the first object, and a value can have one parent only, so
        // this link must be refused.
        other.linkValue("x", linked);
        FAIL();
    } catch (const lkjson::JsonError& error) {
        EXPECT_STREQ(error.what(), "value is already linked to JSON object");
    }
    // A clone starts without a parent, so it can be linked while the original stays where it is.
    other.linkValueSafe("x", linked->clone());
    EXPECT_EQ(other.getChildCount(), 1);
}

TEST(Lkjson, PrintsCompactAndPretty) {
    lkjson::Root root;
    auto* object = new lkjson::Object();
    root.linkValue(object);
    object->linkValue("a", new lkjson::Number(1));
    lkjson::Root elements("[true, null]");
    // The parsed array belongs to the root called elements, so a clone of it is linked here.
    object->linkValue("b", elements.getContent()->clone());
    EXPECT_EQ(print(root, false), R"({"a":1,"b":[true,null]})");
    // Pretty output indents by three spaces a level and puts spaces around the colon.
    EXPECT_EQ(print(root, true), "{\n   \"a\" : 1,\n   \"b\" : [\n      true,\n      null\n   ]\n}");

    lkjson::Root empty("{}");
    EXPECT_EQ(print(empty, false), "{}");
    // An empty object still gets both line breaks, which leaves a blank line between the braces.
    EXPECT_EQ(print(empty, true), "{\n\n}");
}

TEST(Lkjson, PrinterEscapesAndNumbers) {
    lkjson::Root root;
    auto* object = new lkjson::Object();
    root.linkValue(object);
    // The length of 13 counts bytes, not characters: the last two form one UTF-8 letter.
    object->setString("q\"", std::string("a\"\\/\b\t\n\f\r\x01\x1f\xC3\xA9", 13));
    object->linkValue("pi", new lkjson::Number(3.14159265358979323846));
    object->linkValue("big", new lkjson::Number(1e21));
    object->linkValue("half", new lkjson::Number(-0.5));
    object->linkValue("f", new lkjson::Boolean(false));
    EXPECT_EQ(print(root, false),
              "{\"q\\\"\":\"a\\\"\\\\/\\b\\t\\n\\f\\r\\u0001\\u001f\xC3\xA9\",\"pi\":3.141592653589793,"
              "\"big\":1e+21,\"half\":-0.5,\"f\":false}");
}

TEST(Lkjson, CloneIsDeepAndUnlinked) {
    lkjson::Root root("{\"a\": [1, {\"b\": \"c\"}]}");
    // The clone has no parent to delete it, so the unique_ptr owns it until it is linked below.
    std::unique_ptr<lkjson::Value> copy(root.getContent()->getFirstChild()->clone());
    EXPECT_EQ(copy->getParent(), nullptr);
    // The name "a" belongs to the place in the parent and is not copied, whereas names inside the
    // clone, such as "b", are.
    EXPECT_EQ(copy->getName(), "");
    lkjson::Root holder;
    // release hands the clone over to the new root; keeping it in the unique_ptr as well would
    // delete it twice.
    holder.linkValue(copy.release());
    EXPECT_EQ(print(holder, false), "[1,{\"b\":\"c\"}]");
}
