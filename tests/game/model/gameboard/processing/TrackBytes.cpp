/*
 * Compresses a whole track in memory with zlib, in a single pass.
 */
#include "TrackBytes.h"

#include <zlib.h>

namespace trackbytes {

std::vector<char> gzip(const std::vector<char>& plain) {
    z_stream stream{};
    // Adding 16 to the window bits selects a gzip wrapper instead of a zlib one; 15 is the largest
    // window.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<char> out(deflateBound(&stream, plain.size()) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
    stream.avail_in = static_cast<uInt>(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace trackbytes
