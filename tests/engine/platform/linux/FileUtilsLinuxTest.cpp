/*
 * Checks how the Linux file utilities read and write property lists and find files by relative
 * name. Sample files are read from the test data folder, while written files go to the fixture's
 * writable folder and are read back through the same object. The comparisons pin down which types
 * change on the way, which values are dropped, and which inputs give an empty container or a
 * failed write.
 */
#include "platform/linux/FileUtilsLinux.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../FileUtilsTestSupport.h"

using namespace cocos2d;
using cctest::FileUtilsTest;
using cctest::sameValue;

namespace {

// The build supplies CC_TEST_DATA_DIR as a string literal, which the compiler joins to the one
// after it.
const std::string kData = CC_TEST_DATA_DIR "/plist/";

}  // namespace

TEST_F(FileUtilsTest, BinaryPlistAndItsXmlTwinGiveTheSameMap) {
    const ValueMap binary = files->getValueMapFromFile(kData + "sample.binary.plist");
    const ValueMap xml = files->getValueMapFromFile(kData + "sample.xml.plist");
    // Without this, two files that both failed to load would compare as equal empty maps.
    ASSERT_FALSE(binary.empty());
    std::string where;
    EXPECT_TRUE(sameValue(Value(binary), Value(xml), &where)) << where;

    const ValueMap& star = xml.at("frames").asValueMap().at("star.png").asValueMap();
    EXPECT_EQ(star.at("frame").asString(), "{{36,2},{16,16}}");
    EXPECT_TRUE(star.at("rotated").asBool());
    // Characters of two, three and four UTF-8 bytes, followed by ones that XML has to escape.
    EXPECT_EQ(xml.at("name").asString(), "caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80 <&>");
    EXPECT_EQ(xml.at("angle").getType(), Value::Type::INTEGER);
    EXPECT_EQ(xml.at("negative").asInt(), -7);
    EXPECT_EQ(xml.at("half").getType(), Value::Type::DOUBLE);  // every real reads back as double
    EXPECT_EQ(xml.at("half").asDouble(), 0.5);
    EXPECT_TRUE(xml.at("created").isNull());  // dates and data have no value
    EXPECT_TRUE(xml.at("blob").isNull());
    EXPECT_EQ(xml.at("list").asValueVector().size(), 6u);
}

TEST_F(FileUtilsTest, IntegersBeyondThirtyTwoBitsKeepTheirValue) {
    for (const char* file : {"sample.binary.plist", "sample.xml.plist"}) {
        const ValueMap map = files->getValueMapFromFile(kData + file);
        // 3000000000 is above the signed limit of 2147483647 but below 4294967296, so it stays an
        // integer, as unsigned. The values around five billion fit neither 32-bit type and are
        // read as doubles.
        EXPECT_EQ(map.at("above32").getType(), Value::Type::UNSIGNED) << file;
        EXPECT_EQ(map.at("above32").asUnsignedInt(), 3000000000u) << file;
        EXPECT_EQ(map.at("above33").asDouble(), 5000000000.0) << file;
        EXPECT_EQ(map.at("belowMin").asDouble(), -5000000000.0) << file;
        // A double cannot hold this number exactly; the literal rounds to 9223372036854775808, and
        // so must the value that was read.
        EXPECT_EQ(map.at("max64").asDouble(), 9223372036854775807.0) << file;
    }
}

TEST_F(FileUtilsTest, WrittenMapsReadBackWithEveryValue) {
    ValueMap inner{{"deep", Value("x")}, {"empty map", Value(ValueMap())}};
    ValueMap map{
        {"byte", Value(static_cast<unsigned char>(200))},
        {"int", Value(-123)},
        {"unsigned", Value(4000000000u)},
        {"float", Value(0.1f)},
        {"double", Value(1.0 / 3.0)},
        {"true", Value(true)},
        {"false", Value(false)},
        {"text", Value("<a & b>\ttab")},
        {"empty text", Value("")},
        {"vector", Value(ValueVector{Value(1), Value("two"), Value(ValueVector()), Value(inner)})},
        {"map", Value(inner)},
        {"none", Value()},
    };
    const std::string path = writable.path() + "saved.plist";
    ASSERT_TRUE(files->writeToFile(map, path));
    EXPECT_TRUE(map.at("none").isNull());  // the caller's map is not compacted
    const ValueMap back = files->getValueMapFromFile(path);

    // What the file cannot keep is adjusted here: the null entry is gone, the byte comes back as
    // the integer 200, and the float as a double.
    ValueMap expected = map;
    expected.erase("none");
    expected["byte"] = Value(200);
    expected["float"] = Value(static_cast<double>(0.1f));
    std::string where;
    EXPECT_TRUE(sameValue(Value(back), Value(expected), &where)) << where;
    // Widening 0.1f to double loses nothing, so narrowing it again gives the same float, provided
    // the file holds enough digits.
    EXPECT_EQ(back.at("float").asFloat(), 0.1f);
}

TEST_F(FileUtilsTest, DatesAreDroppedWhenAMapIsWrittenAgain) {
    ValueMap map = files->getValueMapFromFile(kData + "sample.xml.plist");
    // The key is present although its value is null, so its absence further down comes from the
    // writing.
    ASSERT_TRUE(map.count("created"));
    const std::string path = writable.path() + "again.plist";
    ASSERT_TRUE(files->writeValueMapToFile(map, path));
    const ValueMap back = files->getValueMapFromFile(path);
    EXPECT_EQ(back.count("created"), 0u);
    EXPECT_EQ(back.count("blob"), 0u);
    // The two missing entries are the date and the data; the rest of the map survives.
    EXPECT_EQ(back.size(), map.size() - 2);
}

TEST_F(FileUtilsTest, WritingValuesAPropertyListCannotHoldFails) {
    const std::string path = writable.path() + "bad.plist";
    // Keys in a property list dictionary are strings, so a map with integer keys cannot be
    // written, whether inside a map or a vector.
    ValueMapIntKey intKeys{{1, Value(2)}};
    EXPECT_FALSE(files->writeValueMapToFile(ValueMap{{"k", Value(intKeys)}}, path));
    // A null inside a vector makes the write fail, whereas a null entry of a map is merely left
    // out.
    EXPECT_FALSE(files->writeValueVectorToFile(ValueVector{Value(1), Value()}, path));
    EXPECT_FALSE(files->writeValueVectorToFile(ValueVector{Value(intKeys)}, path));
    // The refused writes must not leave a file behind, not even a partial one.
    EXPECT_FALSE(files->isFileExist(path));
    EXPECT_FALSE(
        files->writeValueVectorToFile(ValueVector{Value(1)}, writable.path() + "missing/folder/v.plist"));

    // The same path works once the values can be stored, so the failures above were due to the
    // contents.
    ASSERT_TRUE(files->writeValueVectorToFile(ValueVector{Value(1), Value("a")}, path));
    const ValueVector back = files->getValueVectorFromFile(path);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].asString(), "a");
}

TEST_F(FileUtilsTest, PropertyListsOfTheWrongShapeGiveEmptyContainers) {
    EXPECT_TRUE(files->getValueMapFromFile(kData + "array.binary.plist").empty());
    // The same file read as a vector gives its three elements, so the empty map above comes from
    // the shape and not from a failed load.
    EXPECT_EQ(files->getValueVectorFromFile(kData + "array.binary.plist").size(), 3u);
    EXPECT_TRUE(files->getValueVectorFromFile(kData + "sample.xml.plist").empty());
    EXPECT_TRUE(files->getValueMapFromFile("missing.plist").empty());
    // Cut off before its closing tags, so the parser finds no complete document and the result is
    // empty, not a partial map.
    const std::string text = "<plist><dict><key>a</key>";
    EXPECT_TRUE(files->getValueMapFromData(text.data(), static_cast<int>(text.size())).empty());
    EXPECT_TRUE(files->getValueMapFromData(nullptr, 0).empty());
}

TEST_F(FileUtilsTest, RelativeNamesAreLookedUpInTheResourceFolder) {
    resources.write("root.txt", "r");
    resources.write("sub/inner.txt", "i");
    EXPECT_EQ(files->fullPathForFilename("root.txt"), resources.path() + "root.txt");
    EXPECT_EQ(files->fullPathForFilename("sub/inner.txt"), resources.path() + "sub/inner.txt");
    EXPECT_TRUE(files->isFileExist("sub/inner.txt"));
    // The file exists only under sub, and a bare name is not searched for in subfolders.
    EXPECT_FALSE(files->isFileExist("inner.txt"));
    EXPECT_FALSE(files->isFileExist(""));
}
