/*
 * Pins down the byte buffer that tracks are written to and read from: big-endian numbers, one
 * cursor shared by reads and writes, and growth on demand. Reading starts at the cursor, so a test
 * that has just filled an array sets the position back first.
 */
#include "game/model/gameboard/processing/ByteArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TrackBytes.h"

using trackbytes::of;

TEST(ByteArray, WritesBigEndian) {
    ByteArray array(16);
    array.writeShort(0x1234);
    array.writeInt(-1);
    array.writeByte(0xAB);
    EXPECT_EQ(of(array), of({0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xAB}));
    EXPECT_EQ(array.getPosition(), 7u);
}

TEST(ByteArray, ReadsSignedAndUnsigned) {
    ByteArray array(16);
    // The same bytes FF FE read as -2 signed and 65534 unsigned; 00 00 0C 00 is 3072, and 80 is
    // -128 or 128.
    std::vector<char> bytes = trackbytes::blob({0xFF, 0xFE, 0xFF, 0xFE, 0x00, 0x00, 0x0C, 0x00, 0x80, 0x80});
    array.setData(bytes);
    array.setPosition(0);
    EXPECT_EQ(array.readShort(), -2);
    EXPECT_EQ(array.readUnsignedShort(), 65534);
    EXPECT_EQ(array.readUnsignedInt(), 3072u);
    EXPECT_EQ(array.readByte(), -128);
    EXPECT_EQ(array.readUnsignedByte(), 128);
}

TEST(ByteArray, GrowsBySixteenKilobytesOrByTheWrite) {
    ByteArray small(100);
    std::vector<char> hundred(100, 'x');
    small.writeBytes(hundred.data(), 100);
    small.writeByte(1);
    // One byte past the full 100 adds a whole 16384-byte step: 100 + 16384 = 16484.
    EXPECT_EQ(small.getCapacity(), 16484);

    ByteArray large(100);
    large.writeBytes(hundred.data(), 100);
    std::vector<char> big(20000, 'y');
    large.writeBytes(big.data(), 20000);
    // A write larger than that step grows the buffer by its own size: 100 + 20000 = 20100.
    EXPECT_EQ(large.getCapacity(), 20100);
    EXPECT_EQ(large.getSize(), 20100u);
    EXPECT_EQ(large.getBuffer()[99], 'x');
    EXPECT_EQ(large.getBuffer()[20099], 'y');
}

TEST(ByteArray, SetDataWithNothingKeepsContentsAndClearEmpties) {
    ByteArray array(8);
    array.writeShort(0x0102);
    array.setData(nullptr, 0);
    array.setData(std::vector<char>());
    EXPECT_EQ(of(array), of({0x01, 0x02}));
    array.clear();
    EXPECT_EQ(array.getSize(), 0u);
}

TEST(ByteArray, CloneKeepsCursorAndCopyContentsGrows) {
    ByteArray array(8);
    array.writeInt(0x01020304);
    array.setPosition(1);
    std::unique_ptr<ByteArray> copy(array.clone());
    EXPECT_EQ(copy->getPosition(), 1u);
    EXPECT_EQ(copy->readUnsignedByte(), 2);

    ByteArray tiny(1);
    // A one-byte target has to grow to take four bytes, and it takes over the source's cursor as
    // well.
    tiny.copyContents(&array);
    EXPECT_EQ(of(tiny), of(array));
    EXPECT_EQ(tiny.getPosition(), 1u);

    ByteArray empty(4);
    // Copying from an empty array leaves the target's four bytes in place.
    tiny.copyContents(&empty);
    EXPECT_EQ(tiny.getSize(), 4u);
}

TEST(ByteArray, AppendAddsToTheEnd) {
    ByteArray a(2);
    a.writeShort(0x0102);
    ByteArray b(2);
    b.writeShort(0x0304);
    a.append(&b);
    EXPECT_EQ(of(a), of({1, 2, 3, 4}));
    EXPECT_EQ(a.getPosition(), 4u);
}

// Reads past the valid bytes yield zeros and stop at the length, whatever lies in the allocation.
TEST(ByteArray, ReadsPastTheLengthYieldZerosAndStayInside) {
    ByteArray array(64);
    array.writeInt(-1);
    array.clear();
    array.writeByte(0x7F);
    array.setPosition(0);
    // Only 7F is valid, so the other three bytes of the integer count as zero and the cursor stops
    // at 1, the length.
    EXPECT_EQ(array.readUnsignedInt(), 0x7F000000u);
    EXPECT_EQ(array.getPosition(), 1u);
    EXPECT_EQ(array.bytesAvailable(), 0u);
    EXPECT_EQ(array.readShort(), 0);
    char buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    array.readBytes(buffer, 8);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[7], 0);
    array.setPosition(1000);
    EXPECT_EQ(array.getPosition(), 1u);
}
