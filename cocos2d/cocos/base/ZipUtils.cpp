/*
 * Inflates zlib and gzip data from memory, gzip files from disk, and CCZ containers, which may be
 * enciphered. Memory streams of unknown size go through inflateInto(), which grows its buffer as
 * output arrives; a CCZ header states the size, so one exact allocation is enough there.
 * Enciphered containers need the four key parts set beforehand, and the keystream made from them
 * is shared behind a mutex. Results are malloc blocks that the caller releases with free(), and
 * output is bounded by MAX_INFLATED_SIZE.
 */
#include "base/ZipUtils.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/FileUtils.h"

NS_CC_BEGIN

namespace {

constexpr ssize_t kDefaultInflateHint = 256 * 1024;
constexpr unsigned int kGZipFirstChunk = 512 * 1024;
constexpr ssize_t kCCZHeaderSize = 16;
// 15 is zlib's largest window; adding 32 makes it detect a zlib or gzip header by itself.
constexpr int kZlibOrGZipWindowBits = 15 + 32;
constexpr size_t kKeystreamWords = 1024;

uint16_t readBE16(const unsigned char* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// Built byte by byte, so neither alignment nor the processor's byte order matters. The casts come
// before the shifts so that a high byte of 0x80 or more does not shift into an int's sign bit.
uint32_t readBE32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

enum class InflateResult { Ok, DataError, MemoryError, TooLarge };

// On failure *out may still own a block, which the caller must free. The hint is only a starting
// size: from 256 KB, 600 KB of output takes two doublings, to 512 KB and then 1 MB.
InflateResult inflateInto(unsigned char* in, ssize_t inLength, unsigned char** out, ssize_t* outLength,
                          ssize_t hint) {
    ssize_t bufferSize = std::clamp<ssize_t>(hint, 1, ZipUtils::MAX_INFLATED_SIZE);
    *out = static_cast<unsigned char*>(malloc(static_cast<size_t>(bufferSize)));
    if (!*out) return InflateResult::MemoryError;

    z_stream stream{};
    stream.next_in = in;
    stream.avail_in = static_cast<uInt>(inLength);
    stream.next_out = *out;
    stream.avail_out = static_cast<uInt>(bufferSize);
    if (inflateInit2(&stream, kZlibOrGZipWindowBits) != Z_OK) return InflateResult::MemoryError;

    InflateResult result = InflateResult::Ok;
    for (;;) {
        const int err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END) break;
        if (err == Z_NEED_DICT || err == Z_DATA_ERROR || err == Z_STREAM_ERROR) {
            result = InflateResult::DataError;
            break;
        }
        if (err == Z_MEM_ERROR) {
            result = InflateResult::MemoryError;
            break;
        }
        // The input ran out before the end marker while there was still room: a truncated stream.
        if (stream.avail_out != 0) {
            result = InflateResult::DataError;
            break;
        }
        if (bufferSize >= ZipUtils::MAX_INFLATED_SIZE) {
            result = InflateResult::TooLarge;
            break;
        }
        const ssize_t grown = std::min(bufferSize * 2, ZipUtils::MAX_INFLATED_SIZE);
        auto* bigger = static_cast<unsigned char*>(realloc(*out, static_cast<size_t>(grown)));
        // A failed realloc leaves the old block valid and still in *out, so the caller's free()
        // covers it.
        if (!bigger) {
            result = InflateResult::MemoryError;
            break;
        }
        *out = bigger;
        // The block may have moved, so the output pointer is set afresh. The old part is
        // completely full here, and bufferSize must keep its old value until both fields are
        // computed.
        stream.next_out = bigger + bufferSize;
        stream.avail_out = static_cast<uInt>(grown - bufferSize);
        bufferSize = grown;
    }
    *outLength = static_cast<ssize_t>(stream.total_out);
    inflateEnd(&stream);
    return result;
}

// The application's key for enciphered containers and the keystream made from it on first use.
struct CCZKey {
    // Guards the key parts and the keystream together. An empty keystream means it has to be made
    // from the current parts.
    std::mutex mutex;
    uint32_t parts[4] = {0, 0, 0, 0};
    std::vector<uint32_t> keystream;
};

CCZKey& cczKey() {
    static CCZKey key;
    return key;
}

// The keystream is a block of zero words enciphered with XXTEA under the key.
std::vector<uint32_t> makeKeystream(const uint32_t key[4]) {
    std::vector<uint32_t> v(kKeystreamWords, 0);
    const uint32_t delta = 0x9e3779b9;
    const size_t n = v.size();
    // For 1024 words the division gives 0, so there are 6 rounds.
    unsigned rounds = 6 + 52 / static_cast<unsigned>(n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += delta;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            // The words form a ring: the last one takes the first, already changed in this round,
            // as its neighbour.
            const uint32_t y = v[(p + 1) % n];
            const uint32_t mx =
                (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z));
            v[p] += mx;
            z = v[p];
        }
    }
    return v;
}

}  // namespace

ssize_t ZipUtils::inflateMemoryWithHint(unsigned char* in, ssize_t inLength, unsigned char** out,
                                        ssize_t outLengthHint) {
    *out = nullptr;
    // zlib counts its input in an unsigned int, so a longer length would be cut by the cast in
    // inflateInto().
    if (!in || inLength <= 0 || inLength > static_cast<ssize_t>(UINT_MAX)) return 0;
    ssize_t length = 0;
    if (inflateInto(in, inLength, out, &length, outLengthHint) != InflateResult::Ok) {
        free(*out);
        *out = nullptr;
        return 0;
    }
    // A valid stream with no content also returns 0, but with *out set; only a failure leaves *out
    // null.
    return length;
}

ssize_t ZipUtils::inflateMemory(unsigned char* in, ssize_t inLength, unsigned char** out) {
    return inflateMemoryWithHint(in, inLength, out, kDefaultInflateHint);
}

int ZipUtils::inflateGZipFile(const char* path, unsigned char** out) {
    *out = nullptr;
    if (!path) return -1;
    gzFile file = gzopen(FileUtils::getInstance()->getSuitableFOpen(path).c_str(), "rb");
    if (!file) return -1;

    unsigned int chunk = kGZipFirstChunk;
    size_t capacity = chunk;
    size_t length = 0;
    auto* buffer = static_cast<unsigned char*>(malloc(capacity));
    bool ok = buffer != nullptr;
    while (ok) {
        const int read = gzread(file, buffer + length, chunk);
        if (read < 0) {
            ok = false;
            break;
        }
        length += static_cast<size_t>(read);
        // A short read means the end of the file. A file of exactly 512 KB fills the first chunk
        // and ends with a read of 0 on the next pass.
        if (static_cast<unsigned int>(read) < chunk) break;
        // One byte past the limit is enough to tell a file that is too large.
        if (length > static_cast<size_t>(MAX_INFLATED_SIZE)) {
            ok = false;
            break;
        }
        // Chunks double, 512 KB and then 1 MB, but are capped so that the total can reach the
        // limit plus one byte and no more. The last read filled its chunk, so length equals
        // capacity here.
        chunk = static_cast<unsigned int>(std::min<size_t>(
            static_cast<size_t>(chunk) * 2, static_cast<size_t>(MAX_INFLATED_SIZE) + 1 - length));
        auto* bigger = static_cast<unsigned char*>(realloc(buffer, capacity + chunk));
        if (!bigger) {
            ok = false;
            break;
        }
        buffer = bigger;
        capacity += chunk;
    }
    gzclose(file);
    if (!ok) {
        free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(length);
}

bool ZipUtils::isGZipBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= 2 && buffer[0] == 0x1f && buffer[1] == 0x8b;
}

bool ZipUtils::isCCZBuffer(const unsigned char* buffer, ssize_t length) {
    return buffer && length >= kCCZHeaderSize && buffer[0] == 'C' && buffer[1] == 'C' && buffer[2] == 'Z' &&
           (buffer[3] == '!' || buffer[3] == 'p');
}

int ZipUtils::inflateCCZBuffer(const unsigned char* buffer, ssize_t length, unsigned char** out) {
    *out = nullptr;
    if (!isCCZBuffer(buffer, length)) return -1;
    if (readBE16(buffer + 4) != 0) return -1;  // only zlib compression exists
    const bool enciphered = buffer[3] == 'p';
    const uint16_t version = readBE16(buffer + 6);
    // Enciphered containers must have version 0; plain ones may have 0, 1 or 2.
    if (enciphered ? version != 0 : version > 2) return -1;

    const unsigned char* body = buffer;
    std::vector<unsigned char> deciphered;
    if (enciphered) {
        deciphered.assign(buffer, buffer + length);
        // Enciphering starts at byte 12, so it covers the size field too. Only whole words count:
        // a length of 30 gives 18 / 4 = 4 words, and the last 2 bytes stay as they are.
        const size_t words = static_cast<size_t>(length - 12) / 4;
        std::vector<uint32_t> tail(words);
        // Copied out and back because the byte buffer need not be aligned for 32-bit access.
        std::memcpy(tail.data(), deciphered.data() + 12, words * 4);
        if (!decipherCCZ(tail.data(), words)) return -1;
        std::memcpy(deciphered.data() + 12, tail.data(), words * 4);
        body = deciphered.data();
    }

    // Read from body, not buffer, since in an enciphered container the size is readable only after
    // deciphering.
    const uint32_t expected = readBE32(body + 12);
    if (expected > static_cast<uint32_t>(MAX_INFLATED_SIZE)) return -1;
    // malloc(0) may return null, which would look like a failure, so at least one byte is
    // requested.
    auto* data = static_cast<unsigned char*>(malloc(std::max<size_t>(expected, 1)));
    if (!data) return -1;
    // Passed in as the room available and handed back as the bytes written; a stream that is
    // longer or shorter than the header says is refused below.
    uLongf produced = expected;
    const int err =
        uncompress(data, &produced, body + kCCZHeaderSize, static_cast<uLong>(length - kCCZHeaderSize));
    if (err != Z_OK || produced != expected) {
        free(data);
        return -1;
    }
    *out = data;
    return static_cast<int>(expected);
}

void ZipUtils::setPvrEncryptionKeyPart(int index, unsigned int value) {
    if (index < 0 || index > 3) return;
    CCZKey& key = cczKey();
    std::lock_guard<std::mutex> lock(key.mutex);
    // Setting the same value again keeps the keystream; a change discards it, and decipherCCZ()
    // makes a new one.
    if (key.parts[index] == value) return;
    key.parts[index] = value;
    key.keystream.clear();
}

void ZipUtils::setPvrEncryptionKey(unsigned int keyPart1, unsigned int keyPart2, unsigned int keyPart3,
                                   unsigned int keyPart4) {
    // The lock is taken inside each call; holding it here as well would deadlock, as std::mutex is
    // not recursive.
    setPvrEncryptionKeyPart(0, keyPart1);
    setPvrEncryptionKeyPart(1, keyPart2);
    setPvrEncryptionKeyPart(2, keyPart3);
    setPvrEncryptionKeyPart(3, keyPart4);
}

// Words are deciphered by XOR with the keystream, repeated as often as the data needs. A key with
// a zero part counts as not supplied.
bool ZipUtils::decipherCCZ(uint32_t* words, size_t count) {
    CCZKey& key = cczKey();
    std::lock_guard<std::mutex> lock(key.mutex);
    if (key.parts[0] == 0 || key.parts[1] == 0 || key.parts[2] == 0 || key.parts[3] == 0) return false;
    if (key.keystream.empty()) key.keystream = makeKeystream(key.parts);
    // Word 1024 starts again at keystream word 0.
    for (size_t i = 0; i < count; ++i) words[i] ^= key.keystream[i % kKeystreamWords];
    return true;
}

NS_CC_END
