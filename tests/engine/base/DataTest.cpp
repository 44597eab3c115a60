/*
 * Checks who owns the bytes of a Data object. A copy gets a buffer of its own, while takeBuffer
 * and a move hand the buffer on and leave the source null. Buffers that enter or leave the object
 * come from malloc and go back through free, so the helper allocates with malloc too.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/Data.h"

using cocos2d::Data;

namespace {

const unsigned char kBytes[] = {1, 2, 3, 4};

unsigned char* mallocCopy(const unsigned char* bytes, size_t size) {
    auto* buffer = static_cast<unsigned char*>(malloc(size));
    memcpy(buffer, bytes, size);
    return buffer;
}

TEST(DataTest, CopyTakesItsOwnBytesAndSizeZeroLeavesItEmpty) {
    Data d;
    EXPECT_TRUE(d.isNull());
    d.copy(kBytes, 4);
    ASSERT_EQ(d.getSize(), 4);
    EXPECT_NE(d.getBytes(), kBytes);
    EXPECT_EQ(memcmp(d.getBytes(), kBytes, 4), 0);

    d.copy(kBytes, 0);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getBytes(), nullptr);
}

TEST(DataTest, TakeBufferEmptiesEvenWithoutASizePointer) {
    Data d;
    d.copy(kBytes, 4);
    ssize_t size = 0;
    unsigned char* taken = d.takeBuffer(&size);
    EXPECT_EQ(size, 4);
    EXPECT_TRUE(d.isNull());
    free(taken);

    // The object is filled again after its buffer was taken. Without a size pointer it must still
    // drop its bytes and length, and the caller still frees the result.
    d.copy(kBytes, 2);
    taken = d.takeBuffer(nullptr);
    EXPECT_TRUE(d.isNull());
    EXPECT_EQ(d.getSize(), 0);
    free(taken);
}

TEST(DataTest, MoveAssignmentFreesTheOldBufferAndEmptiesTheSource) {
    // LeakSanitizer catches the old buffer if it is not freed.
    Data target;
    target.copy(kBytes, 4);
    Data source;
    source.fastSet(mallocCopy(kBytes, 3), 3);

    target = std::move(source);

    EXPECT_EQ(target.getSize(), 3);
    EXPECT_TRUE(source.isNull());
}

TEST(DataTest, CopyFromItsOwnBytesKeepsThem) {
    Data d;
    d.copy(kBytes, 4);
    // Bytes 2 and 3 lie inside the buffer being replaced, so they have to be read before it is
    // released.
    d.copy(d.getBytes() + 1, 2);
    ASSERT_EQ(d.getSize(), 2);
    EXPECT_EQ(d.getBytes()[0], 2);
    EXPECT_EQ(d.getBytes()[1], 3);
}

TEST(DataTest, CopiesAreIndependent) {
    Data a;
    a.copy(kBytes, 4);
    Data b(a);
    b.getBytes()[0] = 9;
    EXPECT_EQ(a.getBytes()[0], 1);
    Data c(std::move(b));
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(c.getBytes()[0], 9);
}

}  // namespace
