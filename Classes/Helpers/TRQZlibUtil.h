#pragma once

// Inflates gzip-compressed memory buffers.
class TRQZlibUtil {
public:
    // Received data is inflated to at most this many bytes; anything larger is refused. It is
    // twenty times the largest ink allowance a drawing can have, and bounds what a hostile
    // compressed blob can make the game allocate and copy.
    static constexpr int kMaxInflatedBytes = 4 * 1024 * 1024;

    // Inflates the gzip stream of the given bytes. On success *out receives a buffer allocated
    // with malloc, which the caller frees, and outSize its length. Only a stream that reaches its
    // end within the size limit succeeds; a zlib or raw stream, a truncated or corrupt one, or an
    // oversized one returns false and hands out nothing.
    static bool inflateData(const char* in, int inSize, char** out, int& outSize);
    static bool inflateData(const char* in, int inSize, char** out, int& outSize, int maxOutputBytes);
};
