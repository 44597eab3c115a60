/*
 * Builds encoded images and compressed buffers in memory with libpng, libjpeg, libtiff, libwebp
 * and zlib. Each encoder takes raw pixels and returns the finished bytes; the TIFF one goes
 * through a temporary file, the others write to memory. The zlib, gzip and CCZ functions share
 * deflateWith, where the window bits choose the wrapper. Failures checked here are thrown as
 * std::runtime_error.
 */
#include "support/ImageFixtures.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/TempFolder.h"

namespace cctest {

namespace {

// libpng's write callback: the io pointer is the Bytes object that encodePng handed to
// png_set_write_fn, so the output grows in place.
void pngAppend(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing to flush, since pngAppend has already stored the bytes.
void pngFlush(png_structp) {}

// windowBits sets both the window size and the wrapper: 15 gives a zlib stream, 15 + 16 = 31 a
// gzip one.
Bytes deflateWith(const Bytes& data, int windowBits, int level = Z_BEST_COMPRESSION) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    // deflateBound is asked after deflateInit2, so it gives the worst case for this very stream.
    // The whole input therefore fits in one Z_FINISH call, and any result but Z_STREAM_END counts
    // as an error.
    Bytes out(deflateBound(&stream, data.size()) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    // Cuts the worst-case buffer down to the bytes really produced.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

Bytes encodePng(const PngSpec& spec) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error in the calls below by jumping back here, where the structs are freed
    // and the error becomes an exception.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png encode");
    }
    png_set_write_fn(png, &out, pngAppend, pngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height),
                 spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    // Takes whole triples only: 7 bytes give two entries, and the seventh byte is ignored.
    for (size_t i = 0; i + 2 < spec.paletteRgb.size(); i += 3) {
        palette.push_back(png_color{spec.paletteRgb[i], spec.paletteRgb[i + 1], spec.paletteRgb[i + 2]});
    }
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!spec.transparency.empty()) {
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()),
                     nullptr);
    }
    png_write_info(png, info);
    // The row size is derived from the data, not from the colour type and bit depth: 12 bytes over
    // 2 rows give 6 per row. The height must not be zero, and rows must hold equally long rows
    // that fit the declared format.
    const size_t rowBytes = spec.rows.size() / static_cast<size_t>(spec.height);
    for (int y = 0; y < spec.height; ++y) {
        png_write_row(png, const_cast<png_bytep>(spec.rows.data() + rowBytes * static_cast<size_t>(y)));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and enlarges it as needed. Pointer and size are final only
    // after jpeg_finish_compress, and the caller then owns the memory, hence the free() below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are derived from in_color_space, so that must be set before this call; the
    // quality comes after, or the defaults would replace it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(components);
    // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) + rowBytes * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

Bytes encodeTiffRgba(int width, int height, const Bytes& rgba) {
    TempFolder folder;
    const std::string path = folder.path() + "image.tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) throw std::runtime_error("TIFFOpen");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // Declares the fourth sample as premultiplied alpha. The pixels are written as given, so the
    // caller must supply colours already multiplied.
    const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    // One strip holds the whole image.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    for (int y = 0; y < height; ++y) {
        TIFFWriteScanline(tif, const_cast<uint8_t*>(rgba.data() + static_cast<size_t>(y) * width * 4),
                          static_cast<uint32_t>(y), 0);
    }
    // Closing writes out what libtiff still holds, so it must happen before the file is read back.
    TIFFClose(tif);
    FILE* f = fopen(path.c_str(), "rb");
    Bytes out;
    int c;
    while ((c = fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return out;
}

Bytes encodeWebpLossless(int width, int height, const Bytes& pixels, bool alpha) {
    uint8_t* output = nullptr;
    // The fourth argument is the stride in bytes: 4 or 3 per pixel with no padding. The encoder
    // returns 0 on failure, which makes the result empty.
    const size_t size = alpha ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &output)
                              : WebPEncodeLosslessRGB(pixels.data(), width, height, width * 3, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

Bytes zlibCompress(const Bytes& data) {
    return deflateWith(data, 15);
}

Bytes gzipCompress(const Bytes& data, int level) {
    return deflateWith(data, 15 + 16, level);
}

// A negative declaredLength means the real size of data. Any other value goes into the header
// only, while the body still holds all of data.
Bytes makeCCZ(const Bytes& data, uint16_t version, int64_t declaredLength) {
    const uint32_t length =
        static_cast<uint32_t>(declaredLength < 0 ? static_cast<int64_t>(data.size()) : declaredLength);
    // A 16-byte header with its numbers big-endian: version 2 is stored as 0, 2 and a length of
    // 300 as 0, 0, 1, 44.
    Bytes out = {'C',
                 'C',
                 'Z',
                 '!',
                 0,
                 0,
                 static_cast<uint8_t>(version >> 8),
                 static_cast<uint8_t>(version),
                 0,
                 0,
                 0,
                 0,
                 static_cast<uint8_t>(length >> 24),
                 static_cast<uint8_t>(length >> 16),
                 static_cast<uint8_t>(length >> 8),
                 static_cast<uint8_t>(length)};
    const Bytes body = zlibCompress(data);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::string toString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace cctest
