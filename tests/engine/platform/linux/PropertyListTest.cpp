/*
 * Feeds property lists in the XML and binary forms to one parser and checks the object tree it
 * returns, or the error it reports. Small helpers build the input: one wraps an XML body in a
 * plist element, the other lays out header, objects, offset table and trailer byte by byte. Tests
 * of good input walk the tree, where a dictionary keeps its values in the same order as its keys.
 * Tests of bad input expect a refusal with a telling message, including for input whose depth or
 * sharing would exhaust a naive reader.
 */
#include "platform/linux/PropertyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace cocos2d;

namespace {

// Passes the length along with the pointer, so zero bytes inside binary lists reach the parser
// instead of ending the text.
bool parse(const std::string& text, PlistObject& root, std::string* error = nullptr) {
    return PropertyList::parse(reinterpret_cast<const unsigned char*>(text.data()), text.size(), root, error);
}

std::string xml(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>";
}

// A binary property list of the given objects (each already encoded), the last one the top, with
// one-byte offsets and references.
std::string binary(const std::vector<std::string>& objects, uint8_t top, uint8_t objectCountOverride = 0) {
    // The index of the top object comes from the caller and is not checked, so a test can point it
    // outside the table. Offsets and the table position are stored in one byte, so header and
    // objects together must stay below 256 bytes. A count override of 0 means the true number of
    // objects.
    std::string out = "bplist00";
    std::string offsets;
    for (const auto& object : objects) {
        // Taken before the object is appended, and counted from the start of the file: the first
        // object sits at 8, right after the header.
        offsets += static_cast<char>(out.size());
        out += object;
    }
    const size_t tableOffset = out.size();
    out += offsets;
    // The trailer's numbers are big-endian. Bytes 6 and 7 give the width of offsets and
    // references; count, top and table position are eight bytes each, so setting bytes 15, 23 and
    // 31 fills in their lowest byte and leaves the rest zero.
    std::string trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = static_cast<char>(objectCountOverride ? objectCountOverride : objects.size());
    trailer[23] = static_cast<char>(top);
    trailer[31] = static_cast<char>(tableOffset);
    return out + trailer;
}

}  // namespace

TEST(PropertyListXml, ReadsEveryElementKind) {
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Example//DTD PLIST 1.0//EN\" \"x.dtd\" [ <!ENTITY x \"y\"> ]>\n"
        "<!-- a comment -->\n"
        "<plist version=\"1.0\"><dict>\n"
        "  <key>s</key><string>a &lt;b&gt; &amp; &#233;&#x2603; <![CDATA[<raw>]]><!-- gone --></string>\n"
        "  <key>i</key><integer> -42 </integer>\n"
        "  <key>h</key><integer>0x10</integer>\n"
        "  <key>u</key><integer>18446744073709551615</integer>\n"
        "  <key>r</key><real>2.5e1</real>\n"
        "  <key>inf</key><real>-infinity</real>\n"
        "  <key>t</key><true/><key>f</key><false></false>\n"
        "  <key>d</key><date>2020-01-02T03:04:05Z</date>\n"
        "  <key>b</key><data>AAEC\n/w==</data>\n"
        "  <key>e</key><string/><key>a</key><array><dict/><array/></array>\n"
        "</dict></plist>\n";
    PlistObject root;
    std::string error;
    ASSERT_TRUE(parse(text, root, &error)) << error;
    ASSERT_EQ(root.kind, PlistObject::Kind::Dictionary);
    ASSERT_EQ(root.keys.size(), 12u);
    // Named entities, decimal and hexadecimal character references and CDATA all end up in one
    // string: 233 becomes C3 A9 and 0x2603 becomes E2 98 83 in UTF-8. The comment inside the
    // element adds nothing.
    EXPECT_EQ(root.array[0].text, "a <b> & \xC3\xA9\xE2\x98\x83 <raw>");
    EXPECT_EQ(root.array[1].integer, -42);
    EXPECT_EQ(root.array[2].integer, 16);
    // 2^64 - 1 does not fit a signed integer, so the field holds the same 64 bits and the flag
    // tells readers to cast them back.
    EXPECT_TRUE(root.array[3].integerIsUnsigned);
    EXPECT_EQ(static_cast<uint64_t>(root.array[3].integer), 18446744073709551615ULL);
    EXPECT_EQ(root.array[4].real, 25.0);
    EXPECT_EQ(root.array[5].real, -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(root.array[6].boolean);
    EXPECT_EQ(root.array[7].kind, PlistObject::Kind::Boolean);
    EXPECT_FALSE(root.array[7].boolean);
    EXPECT_EQ(root.array[8].kind, PlistObject::Kind::Date);
    // The explicit length is needed because the first byte is zero. AAEC decodes to 00 01 02 and
    // /w== to FF, with the line break between them skipped.
    EXPECT_EQ(root.array[9].text, std::string("\x00\x01\x02\xFF", 4));
    EXPECT_EQ(root.array[10].text, "");
    EXPECT_EQ(root.array[11].array.size(), 2u);
}

// Each text breaks one rule, such as a key without a value, a number above 2^64 - 1, content after
// the closing tag or a section left open. The message must name an offset, so a bare failure is
// not enough.
TEST(PropertyListXml, MalformedDocumentsFailWithTheirOffset) {
    const char* cases[] = {
        "",
        "<plist>",
        "<plist><dict><key>a</key></dict></plist>",
        "<plist><dict><string>a</string></dict></plist>",
        "<plist><integer>12x</integer></plist>",
        "<plist><integer>99999999999999999999</integer></plist>",
        "<plist><real>one</real></plist>",
        "<plist><data>!!!!</data></plist>",
        "<plist><string>&bogus;</string></plist>",
        "<plist><string>&#0;</string></plist>",
        "<plist><widget/></plist>",
        "<plist><array><string>a</string></plist>",
        "<plist><string>a</string></plist><string>b</string>",
        "<plist><!-- never closed",
        "<plist><string><![CDATA[never closed</string></plist>",
    };
    for (const char* text : cases) {
        PlistObject root;
        std::string error;
        EXPECT_FALSE(parse(text, root, &error)) << text;
        EXPECT_NE(error.find("offset"), std::string::npos) << text << " -> " << error;
    }
}

// The arrays are also never closed, which would fail by itself. Checking the message proves that
// the depth limit stopped the parser, before recursion could use up the stack.
TEST(PropertyListXml, DeepNestingIsRefused) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    PlistObject root;
    std::string error;
    EXPECT_FALSE(parse(xml(deep), root, &error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

TEST(PropertyListXml, WritesWhatItReads) {
    PlistObject root;
    ASSERT_TRUE(parse(xml("<dict><key>z</key><array><integer>-3</integer><real>0.1</real><true/></array>"
                          "<key>a &amp; b</key><string>&lt;x&gt;</string><key>d</key><data>AAEC</data>"
                          "<key>n</key><real>nan</real></dict>"),
                      root));
    const std::string written = PropertyList::toXml(root);
    EXPECT_LT(written.find("<key>a &amp; b</key>"), written.find("<key>z</key>"));  // keys sorted
    PlistObject again;
    ASSERT_TRUE(parse(written, again));
    // Compares text rather than trees, since the nan in the list is unequal even to itself.
    // Writing the reread tree must give the same bytes.
    EXPECT_EQ(PropertyList::toXml(again), written);
    EXPECT_NE(written.find("<real>0.1</real>"), std::string::npos);
}

TEST(PropertyListBinary, ReadsScalarsStringsAndContainers) {
    // Two big-endian UTF-16 units, 00E9 and 2603. The length is given because of the zero byte.
    const std::string utf16 = std::string("\x62", 1) + std::string("\x00\xE9\x26\x03", 4);  // "é☃"
    // The high half of a marker byte is the type, the low half a size or count. For integers and
    // reals it is a power of two: 0x13 is followed by 2^3 = 8 bytes, 0x22 by 4. Containers list
    // object indexes, so 0xD1 05 08 maps object 5 to object 8, and the top array picks 9, 2, 3, 4,
    // 6 and 7.
    const std::string text = binary(
        {
            "\x10\x05",                                              // 0: integer 5
            std::string("\x13\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 9),  // 1: integer -2
            std::string("\x23\x3F\xE0\x00\x00\x00\x00\x00\x00", 9),  // 2: real 0.5
            std::string("\x22\x3F\xC0\x00\x00", 5),                  // 3: float real 1.5
            "\x09",                                                  // 4: true
            "\x53key",                                               // 5: "key"
            utf16,                                                   // 6: "é☃"
            std::string("\x14\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 17),  // 7
            std::string("\xA2\x00\x01", 3),  // 8: [5, -2]
            "\xD1\x05\x08",                  // 9: {key: [5, -2]}
            "\xA6\x09\x02\x03\x04\x06\x07",  // 10: top
        },
        10);
    PlistObject root;
    std::string error;
    ASSERT_TRUE(parse(text, root, &error)) << error;
    ASSERT_EQ(root.kind, PlistObject::Kind::Array);
    ASSERT_EQ(root.array.size(), 6u);
    const PlistObject& dict = root.array[0];
    ASSERT_EQ(dict.keys, std::vector<std::string>{"key"});
    EXPECT_EQ(dict.array[0].array[0].integer, 5);
    EXPECT_EQ(dict.array[0].array[1].integer, -2);
    EXPECT_EQ(root.array[1].real, 0.5);
    EXPECT_EQ(root.array[2].real, 1.5);
    EXPECT_TRUE(root.array[3].boolean);
    EXPECT_EQ(root.array[4].text, "\xC3\xA9\xE2\x98\x83");
    // Object 7 is 16 bytes wide with an empty upper half, so its value still fits 64 bits, though
    // just as unsigned.
    EXPECT_TRUE(root.array[5].integerIsUnsigned);
}

TEST(PropertyListBinary, CorruptFilesFailWithoutReadingOutside) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string truncatedTrailer = binary({"\x10\x05"}, 0);
    truncatedTrailer.resize(truncatedTrailer.size() - 1);
    std::string badOffsetSize = binary({"\x10\x05"}, 0);
    // Byte 6 of the 32-byte trailer, the offset width, lies 32 - 6 = 26 bytes from the end.
    badOffsetSize[badOffsetSize.size() - 26] = 9;
    // The cut integer needs eight bytes and has one, yet table and trailer would supply the
    // others, so objects must end where the table starts. The huge array claims 2^63 - 1 elements,
    // a count that could overflow a size computed from it. The 16-byte integer has a bit set in
    // its upper half, unlike the one accepted above.
    const Case cases[] = {
        {"header only", "bplist00"},
        {"trailer cut", truncatedTrailer},
        {"offset size 9", badOffsetSize},
        {"top beyond count", binary({"\x10\x05"}, 3)},
        {"count beyond table", binary({"\x10\x05"}, 0, 200)},
        {"integer past the end", binary({"\x13\x01"}, 0)},
        {"string longer than file", binary({"\x5Fhi"}, 0)},
        {"extended count marker wrong", binary({"\x5F\x50hi"}, 0)},
        {"array element out of range", binary({"\xA1\x07"}, 0)},
        {"array of huge count", binary({std::string("\xAF\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 11)}, 0)},
        {"dictionary key not a string", binary({"\x10\x01", std::string("\xD1\x00\x00", 3)}, 1)},
        {"array containing itself", binary({std::string("\xA1\x00", 2)}, 0)},
        {"unknown marker", binary({"\x70"}, 0)},
        {"integer wider than 64 bits",
         binary({std::string("\x14\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 17)},
                0)},
    };
    for (const auto& c : cases) {
        PlistObject root;
        std::string error;
        EXPECT_FALSE(parse(c.bytes, root, &error)) << c.name;
        EXPECT_NE(error.find("offset"), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PropertyListBinary, SharedReferencesCannotExpandWithoutBound) {
    // Each array holds the previous one twice: 40 levels would describe 2^40 leaves.
    std::vector<std::string> objects = {"\x10\x01"};
    for (int i = 1; i <= 40; ++i) {
        // References are appended as single characters, so index 0 survives as a zero byte. The
        // whole list takes 203 bytes, so file size alone gives no hint of the expansion.
        objects.push_back(std::string("\xA2", 1) + static_cast<char>(i - 1) + static_cast<char>(i - 1));
    }
    PlistObject root;
    std::string error;
    EXPECT_FALSE(parse(binary(objects, 40), root, &error));
    EXPECT_NE(error.find("size limit"), std::string::npos) << error;
}
