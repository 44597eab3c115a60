#include "Helpers/TRQZlibUtil.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// The output buffer starts at this size, doubles as needed and is shrunk to its exact length at
// the end.
constexpr size_t kChunkSize = 16384;
// Window bits 15 with the gzip wrapper only.
constexpr int kGzipWindowBits = 15 + 16;

}  // namespace

bool TRQZlibUtil::inflateData(const char* in, int inSize, char** out, int& outSize) {
    return inflateData(in, inSize, out, outSize, kMaxInflatedBytes);
}

bool TRQZlibUtil::inflateData(const char* in, int inSize, char** out, int& outSize, int maxOutputBytes) {
    if (!in || inSize <= 0 || !out) return false;
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
    stream.avail_in = static_cast<uInt>(inSize);
    if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) return false;

    char* buffer = nullptr;
    size_t capacity = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        if (capacity >= static_cast<size_t>(maxOutputBytes)) break;
        // Doubling keeps the copying of a large output linear; small tracks still take one or
        // two steps.
        size_t grown = capacity < kChunkSize ? kChunkSize : capacity * 2;
        auto* bigger = static_cast<char*>(std::realloc(buffer, grown));
        if (!bigger) break;
        buffer = bigger;
        stream.next_out = reinterpret_cast<Bytef*>(buffer + capacity);
        stream.avail_out = static_cast<uInt>(grown - capacity);
        capacity = grown;
        do {
            result = inflate(&stream, Z_NO_FLUSH);
        } while (result == Z_OK && stream.avail_out > 0);
    }

    bool complete = result == Z_STREAM_END && stream.total_out <= static_cast<uLong>(maxOutputBytes);
    int endResult = inflateEnd(&stream);
    if (!complete || endResult != Z_OK) {
        std::free(buffer);
        return false;
    }
    int length = static_cast<int>(stream.total_out);
    auto* exact = static_cast<char*>(std::realloc(buffer, length > 0 ? static_cast<size_t>(length) : 1));
    *out = exact ? exact : buffer;
    outSize = length;
    return true;
}
