// The gzip path of received drawing tracks: inflating any bytes, and replaying any inflated track.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Helpers/TRQZlibUtil.h"
#include "game/model/gameboard/processing/DrawingParser.h"

namespace {

// Packs the bytes in one deflate call: deflateBound gives the worst-case size, so Z_FINISH can
// complete the stream, and total_out then trims the unused tail.
std::vector<char> gzip(const uint8_t* data, size_t size) {
    z_stream stream{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::vector<char> out(deflateBound(&stream, size) + 32);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* rest = data + 1;
    size_t restSize = size - 1;
    // The first byte's low bit picks the path: 0x01 hands the rest to the inflater raw, 0x02 packs
    // it first so that the parser gets valid gzip.
    if (data[0] & 1) {
        char* out = nullptr;
        int outSize = 0;
        if (TRQZlibUtil::inflateData(reinterpret_cast<const char*>(rest), static_cast<int>(restSize), &out,
                                     outSize)) {
            std::free(out);
        }
        return 0;
    }
    DrawingParser parser;
    parser.setData(gzip(rest, restSize));
    DrawingParser::Commands commands;
    parser.step(0, commands, true);
    return 0;
}
