/*
 * Checks how Value converts its content, copies, moves, prints and resets. A table pairs stored
 * values with the result expected from each converter, and one parameterised body compares a row
 * field by field. The other tests deal mostly with ownership: a Value owns its payload, so they
 * follow what an assignment does to it, also when the source is the target itself or sits inside
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "base/Value.h"

using cocos2d::Value;
using cocos2d::ValueMap;
using cocos2d::ValueMapIntKey;
using cocos2d::ValueVector;

namespace {

// Rows are filled by position, so the field order must match the table's columns.
struct CoercionCase {
    const char* name;
    Value value;
    // The result is as if the value went through int and kept its low byte: 300 gives 300 - 256 =
    // 44, -3.99f gives -3 and then 253, and 1e10 saturates to 2147483647 and then gives 255.
    unsigned char asByte;
    int asInt;
    // Integers keep their bits, so -1 reads as 4294967295, while floating values clamp: -3.99f
    // gives 0 and 1e10 gives the maximum.
    unsigned int asUnsigned;
    // 4294967295 has no exact float and rounds up to 4294967296; a double holds it exactly.
    float asFloat;
    double asDouble;
    // In the table, text is false only for "0" and "false", so "False", "no" and an empty text are
    // true. Containers are false even when they have elements.
    bool asBool;
    // A byte prints as the character it encodes, 65 as "A"; floats print seven decimals and
    // doubles sixteen.
    std::string asString;
};

class ValueCoercionTest : public ::testing::TestWithParam<CoercionCase> {};

TEST_P(ValueCoercionTest, EveryConverterGivesTheTableValue) {
    const CoercionCase& c = GetParam();
    EXPECT_EQ(c.value.asByte(), c.asByte);
    EXPECT_EQ(c.value.asInt(), c.asInt);
    EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
    EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asString(), c.asString);
}

const double kMaxUnsigned = 4294967295.0;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, ValueCoercionTest,
    ::testing::Values(
        //            name               value                               byte int          unsigned     float          double               bool   string
        CoercionCase{"None",             Value(),                            0,   0,           0u,          0.0f,          0.0,                 false, ""},
        CoercionCase{"Byte",             Value(static_cast<unsigned char>(65)), 65, 65,        65u,         65.0f,         65.0,                true,  "A"},
        CoercionCase{"IntSeven",         Value(7),                           7,   7,           7u,          7.0f,          7.0,                 true,  "7"},
        CoercionCase{"IntKeepsLowByte",  Value(300),                         44,  300,         300u,        300.0f,        300.0,               true,  "300"},
        CoercionCase{"IntMinusOne",      Value(-1),                          255, -1,          4294967295u, -1.0f,         -1.0,                true,  "-1"},
        CoercionCase{"UnsignedMax",      Value(4294967295u),                 255, -1,          4294967295u, 4294967296.0f, kMaxUnsigned,        true,  "4294967295"},
        CoercionCase{"FloatTruncates",   Value(3.99f),                       3,   3,           3u,          3.99f,         double(3.99f),       true,  "3.9900000"},
        CoercionCase{"NegativeFloat",    Value(-3.99f),                      253, -3,          0u,          -3.99f,        double(-3.99f),      true,  "-3.9900000"},
        CoercionCase{"FloatSevenPlaces", Value(1.5f),                        1,   1,           1u,          1.5f,          1.5,                 true,  "1.5000000"},
        CoercionCase{"FloatZero",        Value(0.0f),                        0,   0,           0u,          0.0f,          0.0,                 false, "0.0000000"},
        CoercionCase{"DoubleSixteen",    Value(1.5),                         1,   1,           1u,          1.5f,          1.5,                 true,  "1.5000000000000000"},
        CoercionCase{"DoubleSaturates",  Value(1e10),                        255, 2147483647,  4294967295u, 1e10f,         1e10,                true,  "10000000000.0000000000000000"},
        CoercionCase{"True",             Value(true),                        1,   1,           1u,          1.0f,          1.0,                 true,  "true"},
        CoercionCase{"False",            Value(false),                       0,   0,           0u,          0.0f,          0.0,                 false, "false"},
        CoercionCase{"NumericText",      Value("12.5"),                      12,  12,          12u,         12.5f,         12.5,                true,  "12.5"},
        CoercionCase{"TextKeepsSeven",   Value("3.14159265358"),             3,   3,           3u,          3.1415926f,    3.1415926,           true,  "3.14159265358"},
        CoercionCase{"NotANumber",       Value("abc"),                       0,   0,           0u,          0.0f,          0.0,                 true,  "abc"},
        CoercionCase{"TextZero",         Value("0"),                         0,   0,           0u,          0.0f,          0.0,                 false, "0"},
        CoercionCase{"TextFalse",        Value("false"),                     0,   0,           0u,          0.0f,          0.0,                 false, "false"},
        CoercionCase{"TextFalseCapital", Value("False"),                     0,   0,           0u,          0.0f,          0.0,                 true,  "False"},
        CoercionCase{"TextNo",           Value("no"),                        0,   0,           0u,          0.0f,          0.0,                 true,  "no"},
        CoercionCase{"EmptyText",        Value(""),                          0,   0,           0u,          0.0f,          0.0,                 true,  ""},
        CoercionCase{"NullText",         Value(static_cast<const char*>(nullptr)), 0, 0,       0u,          0.0f,          0.0,                 true,  ""},
        CoercionCase{"Vector",           Value(ValueVector{Value(1)}),       0,   0,           0u,          0.0f,          0.0,                 false, ""},
        CoercionCase{"Map",              Value(ValueMap{{"a", Value(1)}}),   0,   0,           0u,          0.0f,          0.0,                 false, ""},
        CoercionCase{"IntKeyMap",        Value(ValueMapIntKey{{1, Value(1)}}), 0, 0,           0u,          0.0f,          0.0,                 false, ""}),
    [](const ::testing::TestParamInfo<CoercionCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ValueTest, NaNGivesZeroForIntegersAndTrueForBool) {
    // Kept out of the table: NaN never compares equal.
    Value v(std::nan(""));
    // Casting NaN to an integer is undefined in C++, so the zero must come from a check made
    // before the cast.
    EXPECT_EQ(v.asInt(), 0);
    EXPECT_EQ(v.asUnsignedInt(), 0u);
    EXPECT_TRUE(v.asBool());
    EXPECT_TRUE(std::isnan(v.asFloat()));
    EXPECT_EQ(v.asString(), "nan");
}

TEST(ValueTest, MoveLeavesTheSourceNoneAndSelfAssignmentChangesNothing) {
    Value source("text");
    Value target(std::move(source));
    // Reading the moved-from object is deliberate: Value is expected to be NONE afterwards, not
    // merely valid but unspecified.
    EXPECT_EQ(source.getType(), Value::Type::NONE);
    EXPECT_EQ(target.asString(), "text");

    Value other(ValueVector{Value(1), Value(2)});
    target = std::move(other);
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(target.asValueVector().size(), 2u);

    // alias names the same object, so an assignment that freed the old vector before reading its
    // source would lose both elements.
    Value& alias = target;
    target = alias;
    EXPECT_EQ(target.asValueVector().size(), 2u);
    target = std::move(alias);
    EXPECT_EQ(target.asValueVector().size(), 2u);
}

TEST(ValueTest, CopyIsDeepAndReusesTheTargetsContainer) {
    Value target(ValueVector{Value(9)});
    const ValueVector* before = &target.asValueVector();
    Value source(ValueVector{Value(1), Value("a")});

    target = source;

    // Between values of the same kind, contents are copied into the existing container, so a
    // reference taken from asValueVector() before the assignment still refers to the target's
    // vector.
    EXPECT_EQ(&target.asValueVector(), before);
    // Growing the source afterwards must not reach the target, which shows that the two share no
    // storage.
    source.asValueVector().push_back(Value(3));
    ASSERT_EQ(target.asValueVector().size(), 2u);
    EXPECT_EQ(target.asValueVector()[1].asString(), "a");
}

// The source lives inside the target's own payload, which the assignment replaces.
TEST(ValueTest, AssigningAValueNestedInsideTheTargetKeepsIt) {
    Value map(ValueMap{{"k", Value(ValueVector{Value("deep"), Value(2)})}, {"other", Value(1)}});
    // The source is a reference into map's own storage, so its content must be taken before the
    // old map is destroyed.
    map = map.asValueMap().at("k");
    ASSERT_EQ(map.getType(), Value::Type::VECTOR);
    EXPECT_EQ(map.asValueVector()[0].asString(), "deep");

    // Here the kind changes from vector to string, and the moved element dies with the vector that
    // held it.
    map = std::move(map.asValueVector()[0]);
    EXPECT_EQ(map.asString(), "deep");

    Value vector(ValueVector{Value(ValueMapIntKey{{7, Value("seven")}})});
    vector = vector.asValueVector()[0];
    EXPECT_EQ(vector.asIntKeyMap().at(7).asString(), "seven");
    vector = std::move(vector.asIntKeyMap().at(7));
    EXPECT_EQ(vector.asString(), "seven");

    // One level peels off: [[3]] becomes [3]. The inner vector must be secured before the outer
    // one is overwritten.
    Value same(ValueVector{Value(ValueVector{Value(3)})});
    same = same.asValueVector()[0];  // same kind: the payload is reused, not freed
    ASSERT_EQ(same.asValueVector().size(), 1u);
    EXPECT_EQ(same.asValueVector()[0].asInt(), 3);
}

TEST(ValueTest, CopyAcrossKindsReplacesThePayload) {
    Value v("text");
    v = Value(5);
    EXPECT_EQ(v.getType(), Value::Type::INTEGER);
    EXPECT_EQ(v.asString(), "5");
    v = Value(ValueMap{{"k", Value(true)}});
    EXPECT_TRUE(v.asValueMap().at("k").asBool());
    // 1.0 is the standard library's default, and a map payload that came in through assignment has
    // it too.
    EXPECT_FLOAT_EQ(v.asValueMap().max_load_factor(), 1.0f);
}

TEST(ValueTest, DescriptionOfAVector) {
    Value v(ValueVector{Value(1), Value("a")});
    // The text starts and ends with a newline; each element takes a line of one tab, its index, a
    // colon and its own text.
    EXPECT_EQ(v.getDescription(), "\n[\n\t0: 1\n\t1: a\n]\n");
}

TEST(ValueTest, DescriptionNestsContainersOneTabDeeper) {
    Value v(ValueVector{Value(ValueMapIntKey{{4, Value(false)}})});
    // The nested map opens on a new line after its index, and its entry gets two tabs. A single
    // entry keeps the result independent of iteration order.
    EXPECT_EQ(v.getDescription(), "\n[\n\t0: \n\t{\n\t\t4: false\n\t}\n]\n");
    EXPECT_EQ(Value(2.5f).getDescription(), "\n2.5000000\n");
}

TEST(ValueTest, ResetKeepsASameKindPayloadAndClearEmpties) {
    Value v("keep");
    // Asking for the kind already held changes nothing; asking for another drops the payload and
    // starts an empty one.
    v.reset(Value::Type::STRING);
    EXPECT_EQ(v.asString(), "keep");
    v.reset(Value::Type::MAP);
    EXPECT_TRUE(v.asValueMap().empty());
    v.clear();
    EXPECT_TRUE(v.isNull());
    EXPECT_TRUE(Value::Null.isNull());
}

}  // namespace
