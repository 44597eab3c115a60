/*
 * Growable byte buffer with one cursor shared by reads and writes, storing multi-byte numbers high
 * byte first. Each write makes room through checkBufferSize, stores at the cursor, then lets
 * afterWrite set the length to the cursor. Reads go through readInto, which stops at the length
 * and not at the capacity, so a reader must first move the cursor back with setPosition.
 */
#include "game/model/gameboard/processing/ByteArray.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Smallest step the buffer grows by; tracks are written a few bytes at a time.
constexpr int kGrowthStep = 16384;

// Asks for at least one byte, because malloc(0) may return null and would then look like a failed
// allocation.
unsigned char* allocate(int capacity) {
    auto* block = static_cast<unsigned char*>(std::malloc(capacity > 0 ? static_cast<size_t>(capacity) : 1));
    if (!block) throw std::bad_alloc();
    return block;
}

}  // namespace

ByteArray::ByteArray(int capacity)
    : m_free(capacity > 0 ? capacity : 0),
      m_length(0),
      m_cursor(0),
      m_data(allocate(capacity)),
      m_capacity(capacity > 0 ? capacity : 0) {}

ByteArray::~ByteArray() {
    std::free(m_data);
}

// A position past the end is clamped to the length, so the cursor never leaves the written bytes.
void ByteArray::setPosition(uint32_t position) {
    m_cursor = position < m_length ? position : m_length;
}

void ByteArray::clear() {
    m_length = 0;
    m_cursor = 0;
    m_free = m_capacity;
}

// A short read is filled with zeros instead of failing: with only 0x12 0x34 left, readUnsignedInt
// returns 0x12340000 and the cursor stops at the end.
void ByteArray::readInto(unsigned char* out, uint32_t n) {
    uint32_t available = bytesAvailable();
    uint32_t count = n < available ? n : available;
    if (count > 0) std::memcpy(out, m_data + m_cursor, count);
    if (count < n) std::memset(out + count, 0, n - count);
    m_cursor += count;
}

int ByteArray::readUnsignedByteSlow() {
    unsigned char b = 0;
    readInto(&b, 1);
    return b;
}

int ByteArray::readUnsignedShortSlow() {
    unsigned char b[2];
    readInto(b, 2);
    return (b[0] << 8) | b[1];
}

uint32_t ByteArray::readUnsignedInt() {
    unsigned char b[4];
    readInto(b, 4);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

void ByteArray::readBytes(char* buffer, int n) {
    if (n <= 0) return;
    readInto(reinterpret_cast<unsigned char*>(buffer), static_cast<uint32_t>(n));
}

// A failed realloc leaves the old block valid, so a fresh block is tried; if that throws too, the
// contents are still intact.
void ByteArray::grow(int newCapacity) {
    auto* block = static_cast<unsigned char*>(std::realloc(m_data, static_cast<size_t>(newCapacity)));
    if (!block) {
        block = allocate(newCapacity);
        if (m_length > 0) std::memcpy(block, m_data, m_length);
        std::free(m_data);
    }
    m_data = block;
    m_capacity = newCapacity;
}

// Room is counted from the cursor, not the length. With capacity 100 and cursor 98, a 4-byte write
// finds 2 free and grows the buffer to 16484.
void ByteArray::checkBufferSize(int n) {
    m_free = m_capacity - static_cast<int>(m_cursor);
    if (m_free >= n) return;
    grow(m_capacity + (n > kGrowthStep ? n : kGrowthStep));
}

// A write ends the data at the cursor: with length 10, setPosition(4) and writeShort leave length
// 6.
void ByteArray::afterWrite() {
    m_length = m_cursor;
    m_free = m_capacity - static_cast<int>(m_cursor);
}

void ByteArray::writeByte(unsigned char value) {
    checkBufferSize(1);
    m_data[m_cursor++] = value;
    afterWrite();
}

void ByteArray::writeShort(unsigned short value) {
    checkBufferSize(2);
    m_data[m_cursor++] = static_cast<unsigned char>(value >> 8);
    m_data[m_cursor++] = static_cast<unsigned char>(value);
    afterWrite();
}

void ByteArray::writeInt(int value) {
    checkBufferSize(4);
    auto v = static_cast<uint32_t>(value);
    m_data[m_cursor++] = static_cast<unsigned char>(v >> 24);
    m_data[m_cursor++] = static_cast<unsigned char>(v >> 16);
    m_data[m_cursor++] = static_cast<unsigned char>(v >> 8);
    m_data[m_cursor++] = static_cast<unsigned char>(v);
    afterWrite();
}

void ByteArray::writeBytes(const char* src, int n) {
    if (n <= 0) return;
    checkBufferSize(n);
    std::memcpy(m_data + m_cursor, src, static_cast<size_t>(n));
    m_cursor += static_cast<uint32_t>(n);
    afterWrite();
}

// Empty input returns before clear, so the old contents stay.
void ByteArray::setData(const void* src, int n) {
    if (n <= 0) return;
    clear();
    writeBytes(static_cast<const char*>(src), n);
}

void ByteArray::setData(const std::vector<char>& bytes) {
    if (bytes.empty()) return;
    setData(bytes.data(), static_cast<int>(bytes.size()));
}

// Takes over the source's cursor along with its bytes; a null or empty source changes nothing.
void ByteArray::copyContents(const ByteArray* src) {
    if (!src || src->m_length == 0) return;
    if (m_capacity < static_cast<int>(src->m_length)) grow(static_cast<int>(src->m_length));
    std::memcpy(m_data, src->m_data, src->m_length);
    m_length = src->m_length;
    m_cursor = src->m_cursor;
    m_free = m_capacity - static_cast<int>(m_cursor);
}

// The caller owns the returned copy, which keeps the capacity and cursor.
ByteArray* ByteArray::clone() const {
    auto* copy = new ByteArray(m_capacity);
    if (m_length > 0) std::memcpy(copy->m_data, m_data, m_length);
    copy->m_length = m_length;
    copy->m_cursor = m_cursor;
    copy->m_free = copy->m_capacity - static_cast<int>(m_cursor);
    return copy;
}

// Bytes go after the length, wherever the cursor is; the cursor advances by the same count,
// keeping its distance from the end.
void ByteArray::append(const ByteArray* src) {
    if (!src || src->m_length == 0) return;
    int n = static_cast<int>(src->m_length);
    int room = m_capacity - static_cast<int>(m_length);
    if (room < n) grow(m_capacity + (n > kGrowthStep ? n : kGrowthStep));
    std::memmove(m_data + m_length, src->m_data, src->m_length);
    m_length += src->m_length;
    m_cursor += src->m_length;
    m_free = m_capacity - static_cast<int>(m_cursor);
}
