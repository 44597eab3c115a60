#pragma once

#include <cstdint>
#include <vector>

// Growable big-endian byte buffer under the drawing and guess tracks. One cursor serves both
// reading and writing. Reads never leave the valid bytes: a read that runs past the length
// yields zeros for the missing bytes and leaves the cursor at the length, so callers that care
// check bytesAvailable() first.
class ByteArray {
public:
    explicit ByteArray(int capacity);
    ~ByteArray();
    ByteArray(const ByteArray&) = delete;
    ByteArray& operator=(const ByteArray&) = delete;

    const unsigned char* getBuffer() const { return m_data; }
    unsigned char* getBuffer() { return m_data; }
    uint32_t getSize() const { return m_length; }
    int getCapacity() const { return m_capacity; }
    uint32_t getPosition() const { return m_cursor; }
    // Moves the cursor for reading; positions past the length stop at the length.
    void setPosition(uint32_t position);
    uint32_t bytesAvailable() const { return m_cursor < m_length ? m_length - m_cursor : 0; }

    void clear();

    // The common case, with every byte present, is inline: the parsers read a track a byte or two
    // at a time.
    int readUnsignedByte() { return m_cursor < m_length ? m_data[m_cursor++] : readUnsignedByteSlow(); }
    int readByte() { return static_cast<int8_t>(readUnsignedByte()); }
    int readUnsignedShort() {
        if (m_length - m_cursor < 2 || m_cursor > m_length) return readUnsignedShortSlow();
        int value = (m_data[m_cursor] << 8) | m_data[m_cursor + 1];
        m_cursor += 2;
        return value;
    }
    int readShort() { return static_cast<int16_t>(readUnsignedShort()); }
    uint32_t readUnsignedInt();
    void readBytes(char* buffer, int n);

    void writeByte(unsigned char value);
    void writeShort(unsigned short value);
    void writeInt(int value);
    void writeBytes(const char* src, int n);

    void checkBufferSize(int n);
    void setData(const void* src, int n);
    void setData(const std::vector<char>& bytes);
    void copyContents(const ByteArray* src);
    ByteArray* clone() const;
    void append(const ByteArray* src);

private:
    // Copies up to n bytes from the cursor, zero-filling what lies past the length.
    void readInto(unsigned char* out, uint32_t n);
    int readUnsignedByteSlow();
    int readUnsignedShortSlow();
    void grow(int newCapacity);
    void afterWrite();

    int m_free;
    uint32_t m_length;
    uint32_t m_cursor;
    unsigned char* m_data;
    int m_capacity;
};
