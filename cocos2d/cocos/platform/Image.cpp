/*
 * Turns the bytes of an image file into pixels or GPU-ready compressed levels held by an Image,
 * and writes RGB or RGBA pixels out as PNG or JPEG. Loading runs through initWithImageData, which
 * unwraps a compressed container, picks a decoder by the header bytes and clears what a failed
 * decoder left behind. The decoders share _data, _dataLen, _mipmaps and _unpack; _unpack tells
 * releaseData whether the levels are separate allocations or positions inside _data. libpng and
 * libjpeg leave by long jump on an error, so what they allocate sits in structs whose destructors
 * run after the jump.
 */
#include "platform/Image.h"

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/Configuration.h"
#include "base/Data.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/TGAlib.h"
#include "base/ZipUtils.h"
#include "base/atitc.h"
#include "base/etc1.h"
#include "base/pvr.h"
#include "base/s3tc.h"
#include "platform/FileUtils.h"

NS_CC_BEGIN

bool Image::PNG_PREMULTIPLIED_ALPHA_ENABLED = true;

namespace {

using PixelFormat = Texture2D::PixelFormat;

// Applied to version 2 PVR files alone, at the moment they are loaded; version 3 files carry their
// own premultiplied flag. Changing it does not touch images already loaded.
bool s_pvrImagesHavePremultipliedAlpha = false;

// Both PVR versions are read with this header size. In version 3 a metadata block of variable
// length follows it, so pixel data starts at 52 plus that length.
constexpr ssize_t kPVRHeaderSize = 52;
constexpr ssize_t kDDSHeaderSize = 128;
constexpr ssize_t kKTXHeaderSize = 64;

// Builds the value byte by byte, so neither the alignment of p nor the byte order of the host
// matters. The casts come before the shifts because a top byte of 128 or more would otherwise be
// shifted into the sign bit of an int. The bytes 34 00 00 00 give 52. The caller must have checked
// that four bytes are there.
uint32_t readLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The low word comes first in the file. The cast to 64 bits has to precede the shift, as shifting
// a 32-bit value by 32 is undefined.
uint64_t readLE64(const unsigned char* p) {
    return static_cast<uint64_t>(readLE32(p)) | (static_cast<uint64_t>(readLE32(p + 4)) << 32);
}

// v & (v - 1) clears the lowest set bit, so nothing remains of a power of two: 64 & 63 is 0, while
// 96 & 95 is 64. Zero would pass that test too and is excluded by hand.
bool isPowerOfTwo(uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// Pixel bytes of a width x height image, or -1 when that is beyond what an image may hold.
ssize_t checkedSize(int64_t width, int64_t height, int64_t bytesPerPixel) {
    // The pixel budget is tested before the multiplication and the byte cap after it, so callers
    // need one test, for a negative result, before they allocate.
    if (!Image::fitsPixelBudget(width, height)) return -1;
    const int64_t size = width * height * bytesPerPixel;
    return size > Image::MAX_DATA_LENGTH ? -1 : static_cast<ssize_t>(size);
}

// The key is the low byte of the version 2 header flags. The map is built on the first call and
// the same object is returned from then on, which is why a find() from one call may be compared
// with the end() of another.
const std::map<uint32_t, PixelFormat>& pvr2Formats() {
    static const std::map<uint32_t, PixelFormat> table = {
        {0x1A, PixelFormat::BGRA8888}, {0x12, PixelFormat::RGBA8888}, {0x10, PixelFormat::RGBA4444},
        {0x11, PixelFormat::RGB5A1},   {0x13, PixelFormat::RGB565},   {0x15, PixelFormat::RGB888},
        {0x1B, PixelFormat::A8},       {0x16, PixelFormat::I8},       {0x17, PixelFormat::AI88},
        {0x18, PixelFormat::PVRTC2A},  {0x19, PixelFormat::PVRTC4A},
    };
    return table;
}

constexpr uint32_t kPVR2FormatBGRA8888 = 0x1A;
constexpr uint32_t kPVR2FormatPVRTC2 = 0x18;
constexpr uint32_t kPVR2FormatPVRTC4 = 0x19;

// The four PVRTC codes are the consecutive values 0 to 3, with the two-bit variants first.
// initWithPVRv3Data relies on this order when it classifies a format with <= comparisons.
constexpr uint64_t kPVR3FormatPVRTC2 = 0;
constexpr uint64_t kPVR3FormatPVRTC2A = 1;
constexpr uint64_t kPVR3FormatPVRTC4 = 2;
constexpr uint64_t kPVR3FormatPVRTC4A = 3;
constexpr uint64_t kPVR3FormatETC1 = 6;
constexpr uint64_t kPVR3FormatBGRA8888 = 0x0808080861726762ULL;

const std::map<uint64_t, PixelFormat>& pvr3Formats() {
    static const std::map<uint64_t, PixelFormat> table = {
        {kPVR3FormatBGRA8888, PixelFormat::BGRA8888},   {0x0808080861626772ULL, PixelFormat::RGBA8888},
        {0x0404040461626772ULL, PixelFormat::RGBA4444}, {0x0105050561626772ULL, PixelFormat::RGB5A1},
        {0x0005060500626772ULL, PixelFormat::RGB565},   {0x0008080800626772ULL, PixelFormat::RGB888},
        {0x0000000800000061ULL, PixelFormat::A8},       {0x000000080000006CULL, PixelFormat::I8},
        {0x000008080000616CULL, PixelFormat::AI88},     {kPVR3FormatPVRTC2, PixelFormat::PVRTC2},
        {kPVR3FormatPVRTC2A, PixelFormat::PVRTC2A},     {kPVR3FormatPVRTC4, PixelFormat::PVRTC4},
        {kPVR3FormatPVRTC4A, PixelFormat::PVRTC4A},     {kPVR3FormatETC1, PixelFormat::ETC},
    };
    return table;
}

// What the GPU will read of a level kept as it is: whole pixels for plain formats, the full block
// grid for compressed ones. A file that ends before that is truncated.
int64_t levelBytesNeeded(int width, int height, int bpp, int64_t blockSize, int64_t blockGridSize) {
    // A block size of 1 marks a plain format. The level walk rounds each side up to two units for
    // those as well, so a 1 x 1 level at 32 bits gets a computed size of 16 bytes although 4 are
    // enough; this function returns the 4, and a file ending right after its last pixel is still
    // accepted.
    if (blockSize > 1) return blockGridSize;
    return static_cast<int64_t>(width) * height * bpp / 8;
}

// Returns -1 for a format without a table entry. Callers have to test for it before they use the
// result in a size calculation.
int bitsPerPixelOf(PixelFormat format) {
    const auto& table = Texture2D::getPixelFormatInfoMap();
    const auto found = table.find(format);
    return found == table.end() ? -1 : found->second.bpp;
}

// ---------------------------------------------------------------------------------------------
// libpng

struct PngSource {
    // A cursor over memory owned by the caller. offset never exceeds size, which keeps the
    // unsigned subtraction in pngReadCallback from wrapping round.
    const unsigned char* data;
    size_t size;
    size_t offset;
};

void pngReadCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // png_error does not return: it ends in pngError, which jumps back to the setjmp in decodePng.
    // The copy below is therefore reached only when the whole request can be met; libpng has no
    // notion of a short read here.
    if (length > source->size - source->offset) png_error(png, "pngReaderCallback failed");
    memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

uint32_t readBE32(const unsigned char* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// libpng sets aside what a chunk claims before it reads the chunk: a file of a hundred bytes whose text
// chunk claims 2 GiB had it allocate and clear 2 GiB before finding the file too short. So every chunk,
// up to the closing one, must fit whole (length, type, data, check) in what is left of the file.
bool pngChunksFitTheFile(const unsigned char* data, size_t size) {
    // size must be at least 8, or size - offset would wrap round; initWithPngData checks that
    // first.
    constexpr size_t kSignature = 8;
    constexpr size_t kFrame = 12;  // length, type and check around the data
    size_t offset = kSignature;
    while (size - offset >= kFrame) {
        const uint32_t length = readBE32(data + offset);
        // The comparison subtracts on the side of the file size rather than adding to length, so a
        // huge claimed length cannot overflow. Take a 45-byte file: at offset 8 a 13-byte header
        // chunk fits, as 45 - 8 - 12 is 25, and the offset moves to 33; there 12 bytes are left,
        // just enough for an empty closing chunk.
        if (length > size - offset - kFrame) return false;
        if (memcmp(data + offset + 4, "IEND", 4) == 0) return true;
        offset += kFrame + length;
    }
    // Fewer than 12 bytes were left and no closing chunk had turned up, so the file counts as cut
    // off.
    return false;
}

// No chunk but the picture data may be larger than this. libpng also holds an inflated text or colour
// profile chunk to it, so a small compressed chunk cannot grow into a large allocation either.
constexpr png_alloc_size_t kMaxPngChunkBytes = 8 * 1024 * 1024;

// Errors end the decode quietly: nothing is printed for a bad file.
void pngError(png_structp png, png_const_charp) {
    // libpng requires that an error handler does not return. The jump lands in decodePng or
    // encodePng, whichever is running, and makes it return false.
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

// What a libpng decode has allocated; it lives outside the frame that setjmp returns to.
struct PngDecode {
    // The destructor releases whatever was reached, so every early return and every jump out of
    // decodePng may simply leave. rows holds pointers into pixels, not memory of its own per row.
    // A caller that wants to keep the pixels takes the pointer and sets pixels to null.
    png_structp png = nullptr;
    png_infop info = nullptr;
    unsigned char* pixels = nullptr;
    png_bytep* rows = nullptr;
    int width = 0;
    int height = 0;
    size_t rowBytes = 0;
    int colorType = 0;

    ~PngDecode() {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        free(rows);
        free(pixels);
    }
};

bool decodePng(PngDecode& d, PngSource& source) {
    // Must be set before the first libpng call that can fail, since pngError jumps here. After a
    // jump the function returns at once and touches no local variable, whose value could be
    // indeterminate by then.
    if (setjmp(png_jmpbuf(d.png))) return false;
    png_set_read_fn(d.png, &source, pngReadCallback);
    png_set_chunk_malloc_max(d.png, kMaxPngChunkBytes);
    // The pixels need only the header, palette, transparency and data chunks. The others (texts,
    // suggested palettes, colour profiles, times) are skipped unread instead of being inflated and kept.
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(d.png, d.info);
    // Width and height are known from the header at this point and nothing has been allocated for
    // the pixels yet.
    if (!Image::fitsPixelBudget(png_get_image_width(d.png, d.info), png_get_image_height(d.png, d.info)))
        return false;

    const int colorType = png_get_color_type(d.png, d.info);
    const int bitDepth = png_get_bit_depth(d.png, d.info);
    // These requests bring every colour type to 8 bits per channel and turn palettes into real
    // colours. They have to be registered before png_read_update_info, and they are chosen by the
    // file's own colour type and depth, read above.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(d.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(d.png);
    if (png_get_valid(d.png, d.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(d.png);
    if (bitDepth == 16) png_set_strip_16(d.png);
    if (bitDepth < 8) png_set_packing(d.png);
    png_read_update_info(d.png, d.info);

    // Row size and colour type are read again because the update has changed them to describe the
    // output. A 4-bit palette image 10 pixels wide with transparency starts out at 5 bytes a row
    // and ends as RGBA at 40 bytes a row.
    d.width = static_cast<int>(png_get_image_width(d.png, d.info));
    d.height = static_cast<int>(png_get_image_height(d.png, d.info));
    d.rowBytes = png_get_rowbytes(d.png, d.info);
    d.colorType = png_get_color_type(d.png, d.info);
    if (static_cast<int64_t>(d.rowBytes) * d.height > Image::MAX_DATA_LENGTH) return false;

    d.pixels = static_cast<unsigned char*>(malloc(d.rowBytes * static_cast<size_t>(d.height)));
    d.rows = static_cast<png_bytep*>(malloc(sizeof(png_bytep) * static_cast<size_t>(d.height)));
    if (!d.pixels || !d.rows) return false;
    for (int i = 0; i < d.height; ++i) d.rows[i] = d.pixels + static_cast<size_t>(i) * d.rowBytes;
    // Reads all rows in one call, which also lets libpng put the passes of an interlaced file
    // together; that needs the complete row table filled in above.
    png_read_image(d.png, d.rows);
    // Reads on to the closing chunk. An error there still jumps back and fails the decode,
    // although the pixels are already complete.
    png_read_end(d.png, nullptr);
    return true;
}

// ---------------------------------------------------------------------------------------------
// libjpeg

// Every scan of a progressive JPEG passes over the whole image, even an empty one, so a small file of
// thousands of scans costs seconds. Real encoders write about ten; past this the file is refused.
constexpr int kMaxJpegScans = 100;

struct JpegErrorManager {
    // Must stay the first member: libjpeg hands back a pointer to pub, and the error callbacks
    // cast it to the enclosing struct to find the jump buffer.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg expects error_exit never to return. The jump goes to the setjmp in decodeJpeg or
// encodeJpeg, and the owning struct cleans up afterwards.
void jpegErrorExit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}
// Warnings end up here as well and are dropped, so damage that libjpeg can work around neither
// prints anything nor stops the decode.
void jpegOutputMessage(j_common_ptr) {}

// libjpeg calls this between the steps of reading the input, each scan's start among them.
void jpegLimitScans(j_common_ptr common) {
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    // The limit is inclusive: scan 100 is still read, and the jump happens once scan 101 has
    // begun.
    if (cinfo->input_scan_number <= kMaxJpegScans) return;
    log("Image: a progressive JPEG of more than %d scans is refused", kMaxJpegScans);
    longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

struct JpegDecode {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager error{};
    jpeg_progress_mgr progress{};
    // Set once jpeg_create_decompress has returned; before that there is no libjpeg state for the
    // destructor to destroy.
    bool created = false;
    unsigned char* pixels = nullptr;
    size_t size = 0;
    ~JpegDecode() {
        if (created) jpeg_destroy_decompress(&cinfo);
        free(pixels);
    }
};

bool decodeJpeg(JpegDecode& d, const unsigned char* data, ssize_t dataLen) {
    // The error manager has to be in place before the decompressor is created, because creating it
    // can already fail, and the setjmp has to come before it for the same reason.
    d.cinfo.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = jpegErrorExit;
    d.error.pub.output_message = jpegOutputMessage;
    if (setjmp(d.error.jump)) return false;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // libjpeg keeps the pointer and reads from it during the whole decode, so data must stay valid
    // until this function returns.
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(dataLen));
    // Creating the decompressor clears its struct apart from the error manager, so the progress
    // hook has to be attached after that, and before reading starts so that early scans are
    // counted.
    d.progress.progress_monitor = jpegLimitScans;
    d.cinfo.progress = &d.progress;
    jpeg_read_header(&d.cinfo, TRUE);
    // Gray files stay at one component and the rest are requested as RGB, so output_components
    // becomes 1 or 3. A colour space libjpeg cannot convert to RGB, such as CMYK, ends in
    // jpegErrorExit when decompression starts.
    d.cinfo.out_color_space = d.cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
    // Fills in the output size and component count without starting the decompression, so the size
    // can be checked before libjpeg makes its large allocations.
    jpeg_calc_output_dimensions(&d.cinfo);
    const ssize_t size = checkedSize(d.cinfo.output_width, d.cinfo.output_height, d.cinfo.output_components);
    if (size < 0) return false;
    // A progressive file is read whole, every coefficient kept (two bytes per sample, more than the
    // pixels), inside jpeg_start_decompress; a file of a few hundred bytes can claim them all. libjpeg
    // may take what the pixel cap leaves beside the pixels: past that it has no backing store and fails
    // before allocating. (0 would mean no cap to libjpeg, hence at least 1.)
    d.cinfo.mem->max_memory_to_use = std::max<long>(static_cast<long>(Image::MAX_DATA_LENGTH - size), 1);
    jpeg_start_decompress(&d.cinfo);
    d.size = static_cast<size_t>(size);
    d.pixels = static_cast<unsigned char*>(malloc(d.size));
    if (!d.pixels) return false;
    const size_t rowBytes =
        static_cast<size_t>(d.cinfo.output_width) * static_cast<size_t>(d.cinfo.output_components);
    // jpeg_read_scanlines advances output_scanline itself, which moves both the loop and the row
    // address. The rows are packed without padding, the layout that the size from checkedSize
    // assumes.
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row = d.pixels + rowBytes * d.cinfo.output_scanline;
        jpeg_read_scanlines(&d.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

// ---------------------------------------------------------------------------------------------
// libtiff over a memory buffer

struct TiffSource {
    // A read position over memory the caller owns. libtiff holds a pointer to this struct between
    // open and close, so it has to outlive the TIFF handle.
    const unsigned char* data;
    toff_t size;
    toff_t offset;
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size) {
    auto* source = static_cast<TiffSource*>(handle);
    // At the end of the data the answer is 0, and close to it a shorter count than asked for;
    // libtiff takes a short count as a failed read.
    if (size <= 0 || source->offset >= source->size) return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(size), source->size - source->offset);
    memcpy(buffer, source->data + source->offset, count);
    source->offset += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = source->offset;
    if (whence == SEEK_END) base = source->size;
    // offset is unsigned, so the first test turns away huge values whose sum with base would wrap
    // round to a small one. With a size of 100 and a position of 40, a relative seek of 70 is
    // refused and one of 60 is accepted; landing exactly on the end is allowed, and the next read
    // returns 0.
    if (offset > source->size || base + offset > source->size) return static_cast<toff_t>(-1);
    source->offset = base + offset;
    return source->offset;
}

toff_t tiffSize(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->size;
}
int tiffClose(thandle_t) {
    return 0;
}
// Returning 0 says that the file cannot be mapped, and libtiff then goes through tiffRead and
// tiffSeek.
int tiffMap(thandle_t, void**, toff_t*) {
    return 0;
}
void tiffUnmap(thandle_t, void*, toff_t) {}
// A result of 1 tells libtiff that the message has been dealt with, so it is not passed on to the
// library-wide handler that would print it.
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Saving

struct PngWrite {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Collects the encoded file in memory. libpng holds the address of the whole struct as its
    // output target, so the struct must not move while encoding.
    std::string bytes;
    ~PngWrite() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

void pngWriteCallback(png_structp png, png_bytep data, png_size_t length) {
    static_cast<PngWrite*>(png_get_io_ptr(png))->bytes.append(reinterpret_cast<const char*>(data), length);
}

// The bytes are in memory, so there is nothing to flush. A function is still supplied, as libpng
// would otherwise use its default, which treats the output pointer as a FILE.
void pngFlushCallback(png_structp) {}

bool encodePng(PngWrite& w, const unsigned char* pixels, int width, int height, bool alpha) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &w, pngWriteCallback, pngFlushCallback);
    // Eight bits per channel is fixed. alpha must agree with how the caller laid out pixels, four
    // bytes each with it and three without, because the row stride below is computed from it.
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w.png, w.info);
    const size_t rowBytes = static_cast<size_t>(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y) png_write_row(w.png, pixels + rowBytes * static_cast<size_t>(y));
    png_write_end(w.png, w.info);
    return true;
}

struct JpegWrite {
    jpeg_compress_struct cinfo{};
    JpegErrorManager error{};
    bool created = false;
    // Starts out null with size 0, which makes libjpeg allocate the output with malloc and enlarge
    // it as needed; hence the plain free in the destructor.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~JpegWrite() {
        if (created) jpeg_destroy_compress(&cinfo);
        free(buffer);
    }
};

bool encodeJpeg(JpegWrite& w, const unsigned char* rgb, int width, int height) {
    w.cinfo.err = jpeg_std_error(&w.error.pub);
    w.error.pub.error_exit = jpegErrorExit;
    w.error.pub.output_message = jpegOutputMessage;
    if (setjmp(w.error.jump)) return false;
    jpeg_create_compress(&w.cinfo);
    w.created = true;
    jpeg_mem_dest(&w.cinfo, &w.buffer, &w.size);
    w.cinfo.image_width = static_cast<JDIMENSION>(width);
    w.cinfo.image_height = static_cast<JDIMENSION>(height);
    w.cinfo.input_components = 3;
    w.cinfo.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first. They also reset
    // the quality settings, so the quality call has to follow.
    jpeg_set_defaults(&w.cinfo);
    jpeg_set_quality(&w.cinfo, 100, TRUE);
    jpeg_start_compress(&w.cinfo, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    while (w.cinfo.next_scanline < w.cinfo.image_height) {
        // The cast is needed because libjpeg declares its rows without const; the compressor just
        // reads them.
        JSAMPROW row = const_cast<unsigned char*>(rgb) + rowBytes * w.cinfo.next_scanline;
        jpeg_write_scanlines(&w.cinfo, &row, 1);
    }
    // Writes out the rest of the stream and stores the final buffer and size in w, so neither may
    // be used before this call has returned.
    jpeg_finish_compress(&w.cinfo);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Image::Image() = default;

Image::~Image() {
    releaseData();
}

// Returns the object to its empty state and can be called repeatedly. Without _unpack the levels
// point into _data, so freeing _data covers them. With it each level is its own allocation, and
// after adoptUnpackedLevels _data is level 0 itself, which must not be freed twice.
void Image::releaseData() {
    if (_unpack) {
        // Until the walk finishes, data is still the compressed copy rather than level 0.
        if (_numberOfMipmaps == 0 || _data != _mipmaps[0].address) free(_data);
        for (int i = 0; i < _numberOfMipmaps; ++i) free(_mipmaps[i].address);
    } else {
        free(_data);
    }
    _data = nullptr;
    _dataLen = 0;
    _unpack = false;
    // The PVR walks append at index _numberOfMipmaps and expect to begin at 0, so the counter is
    // part of what has to be reset.
    _numberOfMipmaps = 0;
    for (auto& level : _mipmaps) level = MipmapInfo{};
}

void Image::setPVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    s_pvrImagesHavePremultipliedAlpha = haveAlphaPremultiplied;
}

bool Image::initWithImageFile(const std::string& path) {
    // The name is resolved through the search paths here. _filePath is set before reading and
    // keeps its value even when the load fails.
    _filePath = FileUtils::getInstance()->fullPathForFilename(path);
    const Data data = FileUtils::getInstance()->getDataFromFile(_filePath);
    if (data.isNull()) return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageFileThreadSafe(const std::string& fullpath) {
    // Takes the path as given and skips the lookup that initWithImageFile performs, so the caller
    // has to pass a full path.
    _filePath = fullpath;
    const Data data = FileUtils::getInstance()->getDataFromFile(fullpath);
    if (data.isNull()) return false;
    return initWithImageData(data.getBytes(), data.getSize());
}

bool Image::initWithImageData(const unsigned char* data, ssize_t dataLen) {
    if (!data || dataLen <= 0) return false;

    // Stays null unless a container was unwrapped. bytes then points into this buffer, and
    // otherwise into the caller's data. Just one layer is removed: a CCZ file holding gzip data
    // would reach detectFormat still compressed.
    unsigned char* inflated = nullptr;
    const unsigned char* bytes = data;
    ssize_t length = dataLen;
    if (ZipUtils::isCCZBuffer(data, dataLen)) {
        length = ZipUtils::inflateCCZBuffer(data, dataLen, &inflated);
        bytes = inflated;
    } else if (ZipUtils::isGZipBuffer(data, dataLen)) {
        length = ZipUtils::inflateMemory(const_cast<unsigned char*>(data), dataLen, &inflated);
        bytes = inflated;
    }
    // A failed unwrap shows up as a missing buffer or a length of zero or less; both are handled
    // here, before a decoder can read from them.
    if (!bytes || length <= 0) {
        free(inflated);
        return false;
    }

    _fileType = detectFormat(bytes, length);
    bool ok = false;
    switch (_fileType) {
        case Format::JPG:
            ok = initWithJpgData(bytes, length);
            break;
        case Format::PNG:
            ok = initWithPngData(bytes, length);
            break;
        case Format::TIFF:
            ok = initWithTiffData(bytes, length);
            break;
        case Format::WEBP:
            ok = initWithWebpData(bytes, length);
            break;
        case Format::PVR:
            ok = initWithPVRData(bytes, length);
            break;
        case Format::ETC:
            ok = initWithETCData(bytes, length);
            break;
        case Format::S3TC:
            ok = initWithS3TCData(bytes, length);
            break;
        case Format::ATITC:
            ok = initWithATITCData(bytes, length);
            break;
        default: {
            // TGA has no signature that detectFormat looks for, so data matching nothing else is
            // tried as TGA. _fileType remains UNKNOWN unless initWithTGAData accepts the picture
            // and changes it.
            sImageTGA* tga = tgaLoadBuffer(bytes, length);
            ok = tga && tga->status == TGA_OK && initWithTGAData(tga);
            if (ok) tga->imageData = nullptr;  // the image owns the pixels now
            tgaDestroy(tga);
            break;
        }
    }
    // The unwrapped copy goes away here, whatever the outcome, so a decoder has to copy what it
    // wants to keep and may not hold on to its input pointer.
    free(inflated);
    if (!ok) {
        // A decoder may have set the size before it failed; a failed image holds nothing.
        releaseData();
        _width = 0;
        _height = 0;
    }
    return ok;
}

Image::Format Image::detectFormat(const unsigned char* data, ssize_t dataLen) {
    // The tests compare raw bytes, and each checks the length before it reads. A match only
    // selects the decoder, which then validates the rest of the header itself.
    static const unsigned char pngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (dataLen > 8 && memcmp(data, pngSignature, sizeof(pngSignature)) == 0) return Format::PNG;
    if (dataLen > 4 && data[0] == 0xFF && data[1] == 0xD8) return Format::JPG;
    // The two letters give the byte order of the file, and the number 42 after them is stored in
    // that order: 2A 00 for II and 00 2A for MM.
    if (dataLen > 4 && ((memcmp(data, "II", 2) == 0 && data[2] == 0x2A && data[3] == 0x00) ||
                        (memcmp(data, "MM", 2) == 0 && data[2] == 0x00 && data[3] == 0x2A))) {
        return Format::TIFF;
    }
    if (dataLen > 12 && memcmp(data, "RIFF", 4) == 0 && memcmp(data + 8, "WEBP", 4) == 0) return Format::WEBP;
    // Version 2 has its tag at offset 44, near the end of the header, while version 3 starts with
    // it. Requiring the full 52 bytes covers both reads.
    if (dataLen >= kPVRHeaderSize &&
        (memcmp(data + 44, "PVR!", 4) == 0 || (memcmp(data, "PVR", 3) == 0 && data[3] == 3))) {
        return Format::PVR;
    }
    if (dataLen >= ETC_PKM_HEADER_SIZE && etc1_pkm_is_valid(data)) return Format::ETC;
    // Any DDS file gets this far, whatever it contains; initWithS3TCData refuses those without a
    // supported block format. KTX files are treated the same way below, with initWithATITCData
    // making the decision.
    if (dataLen >= 3 && memcmp(data, "DDS", 3) == 0) return Format::S3TC;
    if (dataLen >= 4 && memcmp(data + 1, "KTX", 3) == 0) return Format::ATITC;
    return Format::UNKNOWN;
}

// ---------------------------------------------------------------------------------------------
// Library formats

bool Image::initWithPngData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    if (!pngChunksFitTheFile(data, static_cast<size_t>(dataLen))) return false;
    PngDecode d;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!d.png) return false;
    d.info = png_create_info_struct(d.png);
    if (!d.info) return false;
    // libpng keeps the address of source, which therefore lives in this frame for as long as the
    // decode runs.
    PngSource source{data, static_cast<size_t>(dataLen), 0};
    if (!decodePng(d, source)) return false;

    // The colour type is the one after conversion. Palettes have become RGB or RGBA by now, so the
    // four cases cover what decodePng asks libpng for, and the default frees the pixels through
    // the destructor of d.
    switch (d.colorType) {
        case PNG_COLOR_TYPE_GRAY:
            _renderFormat = PixelFormat::I8;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            _renderFormat = PixelFormat::AI88;
            break;
        case PNG_COLOR_TYPE_RGB:
            _renderFormat = PixelFormat::RGB888;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            _renderFormat = PixelFormat::RGBA8888;
            break;
        default:
            return false;
    }
    _width = d.width;
    _height = d.height;
    _data = d.pixels;
    _dataLen = static_cast<ssize_t>(d.rowBytes) * d.height;
    // Hands the buffer over to the image. Without this the destructor of d would free memory that
    // _data still points to.
    d.pixels = nullptr;
    // Gray with alpha is left with straight colours even when premultiplying is switched on,
    // because premultipliedAlpha works on four-byte pixels.
    if (_renderFormat == PixelFormat::RGBA8888 && PNG_PREMULTIPLIED_ALPHA_ENABLED) {
        premultipliedAlpha();
    } else {
        _hasPremultipliedAlpha = false;
    }
    return true;
}

bool Image::initWithJpgData(const unsigned char* data, ssize_t dataLen) {
    JpegDecode d;
    if (!decodeJpeg(d, data, dataLen)) return false;
    // decodeJpeg delivers either one component or three, so a single test is enough to tell gray
    // from RGB.
    _renderFormat = d.cinfo.output_components == 1 ? PixelFormat::I8 : PixelFormat::RGB888;
    _width = static_cast<int>(d.cinfo.output_width);
    _height = static_cast<int>(d.cinfo.output_height);
    _data = d.pixels;
    _dataLen = static_cast<ssize_t>(d.size);
    // The image owns the pixels from here on; d still destroys the decompressor when it goes out
    // of scope.
    d.pixels = nullptr;
    _hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithTiffData(const unsigned char* data, ssize_t dataLen) {
    TiffSource source{data, static_cast<toff_t>(dataLen), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    // Caps a single allocation inside libtiff, so a tag that claims an enormous size fails instead
    // of reserving it.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, MAX_DATA_LENGTH);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                  tiffSize, tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (!tif) return false;

    uint32_t width = 0;
    uint32_t height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    const ssize_t size = checkedSize(width, height, 4);
    // Both dimensions start at 0, so a file lacking one of the tags is refused here as well.
    bool ok = size > 0;
    if (ok) {
        _data = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
        // A file whose pixels cannot be read is a failed decode, not an empty image.
        ok = _data && TIFFReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t*>(_data),
                                                ORIENTATION_TOPLEFT, 0) == 1;
    }
    TIFFClose(tif);
    // _data may already be allocated at this point. It is left in place for initWithImageData,
    // whose failure path calls releaseData.
    if (!ok) return false;
    // libtiff packs a pixel into a 32-bit word with red in the lowest byte, which on a
    // little-endian machine lies in memory as R, G, B, A.
    _renderFormat = PixelFormat::RGBA8888;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = size;
    // libtiff returns colours already multiplied by alpha, also for files that store them
    // straight, so premultiplying again would darken the picture.
    _hasPremultipliedAlpha = true;
    return true;
}

bool Image::initWithWebpData(const unsigned char* data, ssize_t dataLen) {
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(data, static_cast<size_t>(dataLen), &config.input) != VP8_STATUS_OK) return false;
    if (config.input.width == 0 || config.input.height == 0) return false;

    const bool alpha = config.input.has_alpha != 0;
    const int bytesPerPixel = alpha ? 4 : 3;
    const ssize_t size = checkedSize(config.input.width, config.input.height, bytesPerPixel);
    if (size < 0) return false;
    // Beside the pixels, libwebp holds a whole image of its own while decoding a lossless picture (four
    // bytes a pixel) or a lossy one's alpha plane (up to two): both together stay within the pixel cap.
    const bool plainLossy = config.input.format == 1 && !alpha;
    const int64_t working = plainLossy ? 0 : int64_t{config.input.width} * config.input.height * 4;
    // For an opaque lossless picture of 1000 x 1000 the pixels take 3,000,000 bytes and the
    // working image 4,000,000, so 7,000,000 is held against the cap. For a plain lossy picture
    // only the 3,000,000 count.
    if (size + working > MAX_DATA_LENGTH) return false;
    _data = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (!_data) return false;

    // The lower-case rgb in MODE_rgbA selects premultiplied output, which is why
    // _hasPremultipliedAlpha can be set straight from alpha below.
    config.output.colorspace = alpha ? MODE_rgbA : MODE_RGB;
    config.output.u.RGBA.rgba = _data;
    config.output.u.RGBA.stride = config.input.width * bytesPerPixel;
    config.output.u.RGBA.size = static_cast<size_t>(size);
    // Makes libwebp write into _data and leaves ownership here: WebPFreeDecBuffer does not free
    // the pixels, neither on success nor on failure.
    config.output.is_external_memory = 1;
    if (WebPDecode(data, static_cast<size_t>(dataLen), &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        return false;
    }
    WebPFreeDecBuffer(&config.output);
    _renderFormat = alpha ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    _hasPremultipliedAlpha = alpha;
    _width = config.input.width;
    _height = config.input.height;
    _dataLen = size;
    return true;
}

// ---------------------------------------------------------------------------------------------
// PVR

bool Image::initWithPVRData(const unsigned char* data, ssize_t dataLen) {
    if (initWithPVRv2Data(data, dataLen)) return true;
    // The version 2 attempt may have copied data and recorded levels before it failed. Version 3
    // allocates _data anew and counts levels from 0, so that has to be cleared first.
    releaseData();
    return initWithPVRv3Data(data, dataLen);
}

bool Image::decodePVRTCLevel(const unsigned char* encoded, ssize_t available, int width, int height,
                             bool twoBit) {
    // Decodes one level to RGBA8888 into the next free slot but leaves _numberOfMipmaps alone; the
    // caller has to raise it right afterwards, or releaseData would miss the new buffer.
    if (_numberOfMipmaps >= MIPMAP_MAX) return false;
    // PVRTDecompressPVRTC is not told how much input there is, so the encoded size is compared
    // with the remaining bytes before it runs.
    if (PVRTCEncodedSize(width, height, twoBit) > available) return false;
    const ssize_t size = checkedSize(width, height, 4);
    if (size < 0) return false;
    auto* pixels = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (!pixels) return false;
    PVRTDecompressPVRTC(encoded, width, height, pixels, twoBit);
    _mipmaps[_numberOfMipmaps] = MipmapInfo{pixels, static_cast<int>(size)};
    // Set only once a slot holds its own allocation. If the very first level fails, _unpack is
    // still false and releaseData frees just the compressed copy.
    _unpack = true;
    return true;
}

// Drops the compressed copy after the whole walk, since later levels are still decoded from it. At
// least one level must exist, which both callers check beforehand. _dataLen then covers level 0
// alone; the other levels are reached through _mipmaps.
void Image::adoptUnpackedLevels() {
    if (!_unpack) return;
    free(_data);
    _data = _mipmaps[0].address;
    _dataLen = _mipmaps[0].len;
}

bool Image::initWithPVRv2Data(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kPVRHeaderSize || memcmp(data + 44, "PVR!", 4) != 0) return false;
    Configuration* conf = Configuration::getInstance();
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    const uint32_t flags = readLE32(data + 16);
    const uint32_t headerDataLength = readLE32(data + 20);
    if (!fitsPixelBudget(width, height)) return false;
    // Sizes that are not powers of two are turned away when the GPU cannot take them; a 96 x 64
    // image loads only where supportsNPOT() is true.
    if (!conf->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) return false;

    const uint32_t formatByte = flags & 0xFF;
    const auto format = pvr2Formats().find(formatByte);
    if (format == pvr2Formats().end()) return false;
    if (formatByte == kPVR2FormatBGRA8888 && !conf->supportsBGRA8888()) return false;
    const PixelFormat device = getDevicePixelFormat(format->second);
    int bpp = bitsPerPixelOf(device);
    if (bpp < 0) return false;

    _hasPremultipliedAlpha = s_pvrImagesHavePremultipliedAlpha;
    _renderFormat = device;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = dataLen - kPVRHeaderSize;
    // At least one byte is requested, because malloc(0) may return null and would look like a lack
    // of memory. An empty body then fails further down, as no level is found.
    _data = static_cast<unsigned char*>(malloc(static_cast<size_t>(std::max<ssize_t>(_dataLen, 1))));
    if (!_data) return false;
    memcpy(_data, data + kPVRHeaderSize, static_cast<size_t>(_dataLen));

    // The header's data length is trusted only as far as the file reaches.
    const int64_t dataLength = std::min<int64_t>(headerDataLength, _dataLen);
    const bool decodePVRTC = !conf->supportsPVRTC();
    int64_t offset = 0;
    int w = _width;
    int h = _height;
    // The header's level count is not used here: levels are taken until the data or the slots run
    // out. Each pass consumes at least one byte, so the loop ends.
    while (offset < dataLength && _numberOfMipmaps < MIPMAP_MAX) {
        int64_t blockSize = 1, widthBlocks = w, heightBlocks = h;
        if (formatByte == kPVR2FormatPVRTC4 || formatByte == kPVR2FormatPVRTC2) {
            const bool twoBit = formatByte == kPVR2FormatPVRTC2;
            blockSize = twoBit ? 32 : 16;
            widthBlocks = w / (twoBit ? 8 : 4);
            heightBlocks = h / 4;
            // _renderFormat was set for the device, but the bytes in the file are still PVRTC.
            // After decoding, bpp goes back to the stored 2 or 4 bits so that the step to the next
            // level matches the file.
            if (decodePVRTC) {
                if (!decodePVRTCLevel(_data + offset, static_cast<ssize_t>(dataLength - offset), w, h,
                                      twoBit)) {
                    return false;
                }
                bpp = twoBit ? 2 : 4;
            }
        }
        // PVRTC levels occupy at least 2 x 2 blocks. At 4 bits, a block is 16 * 4 / 8 = 8 bytes,
        // so an 8 x 8 level takes 2 * 2 * 8 = 32 bytes, and a 4 x 4 level, with one block each
        // way, is raised to the same 32.
        const int64_t dataSize =
            std::max<int64_t>(widthBlocks, 2) * std::max<int64_t>(heightBlocks, 2) * (blockSize * bpp / 8);
        const int64_t packetLength = std::min(dataLength - offset, dataSize);
        // Unpacked levels skip this test because decodePVRTCLevel has already checked its input.
        // For kept ones a short level fails the whole load: a 4 x 4 PVRTC level needing 32 bytes
        // is refused when 20 are left.
        if (!_unpack && packetLength < levelBytesNeeded(w, h, bpp, blockSize, dataSize)) return false;
        // A kept level is a position inside _data, not an allocation, and is valid only as long as
        // _data is.
        if (!_unpack) _mipmaps[_numberOfMipmaps] = MipmapInfo{_data + offset, static_cast<int>(packetLength)};
        ++_numberOfMipmaps;
        offset += packetLength;
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
    }
    if (_numberOfMipmaps == 0) return false;
    adoptUnpackedLevels();
    return true;
}

bool Image::initWithPVRv3Data(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kPVRHeaderSize || memcmp(data, "PVR", 3) != 0 || data[3] != 3) return false;
    Configuration* conf = Configuration::getInstance();
    const uint32_t flags = readLE32(data + 4);
    const uint64_t pixelFormat = readLE64(data + 8);
    const uint32_t height = readLE32(data + 24);
    const uint32_t width = readLE32(data + 28);
    const uint32_t mipmapCount = readLE32(data + 44);
    const uint32_t metadataLength = readLE32(data + 48);
    if (!fitsPixelBudget(width, height)) return false;

    const auto format = pvr3Formats().find(pixelFormat);
    if (format == pvr3Formats().end()) return false;
    if (pixelFormat == kPVR3FormatBGRA8888 && !conf->supportsBGRA8888()) return false;
    const PixelFormat device = getDevicePixelFormat(format->second);
    int bpp = bitsPerPixelOf(device);
    // The size of an ETC level comes from etc1_get_encoded_data_size rather than from bpp, so a
    // missing bpp entry does not rule that format out.
    if (bpp < 0 && device != PixelFormat::ETC) return false;
    // Compared in 64 bits against what follows the header. It keeps dataOffset within the file,
    // and so _dataLen from becoming negative.
    if (static_cast<int64_t>(metadataLength) > dataLen - kPVRHeaderSize) return false;

    _hasPremultipliedAlpha = (flags & 0x02) != 0;
    _renderFormat = device;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    const ssize_t dataOffset = kPVRHeaderSize + metadataLength;
    _dataLen = dataLen - dataOffset;
    _data = static_cast<unsigned char*>(malloc(static_cast<size_t>(std::max<ssize_t>(_dataLen, 1))));
    if (!_data) return false;
    memcpy(_data, data + dataOffset, static_cast<size_t>(_dataLen));

    // A count of 0 is treated as one level, and a larger count than there are slots is cut down to
    // MIPMAP_MAX.
    const int levels = static_cast<int>(std::clamp<uint32_t>(mipmapCount, 1, MIPMAP_MAX));
    const bool decodePVRTC = !conf->supportsPVRTC();
    const bool decodeETC = !conf->supportsETC();
    int64_t offset = 0;
    int w = _width;
    int h = _height;
    // Data that ends exactly between two levels stops the walk early and gives an image with fewer
    // levels than the header announces; data that ends inside a kept PVRTC level fails the load.
    for (int i = 0; i < levels && offset < _dataLen; ++i) {
        int64_t blockSize = 1, widthBlocks = w, heightBlocks = h;
        int64_t exactSize = -1;
        const int64_t available = _dataLen - offset;
        // Format values 0 to 3 are PVRTC, of which 0 and 1 use two bits per pixel and 2 and 3 use
        // four.
        if (pixelFormat <= kPVR3FormatPVRTC4A) {
            const bool twoBit = pixelFormat <= kPVR3FormatPVRTC2A;
            blockSize = twoBit ? 32 : 16;
            widthBlocks = w / (twoBit ? 8 : 4);
            heightBlocks = h / 4;
            if (decodePVRTC) {
                if (!decodePVRTCLevel(_data + offset, static_cast<ssize_t>(available), w, h, twoBit))
                    return false;
                bpp = twoBit ? 2 : 4;
            }
        } else if (pixelFormat == kPVR3FormatETC1) {
            // ETC1 levels hold 8 bytes per 4 x 4 block, whatever format they are decoded to.
            exactSize = etc1_get_encoded_data_size(static_cast<etc1_uint32>(w), static_cast<etc1_uint32>(h));
            if (decodeETC) {
                // ETC1 carries no alpha, so a level is unpacked to three bytes per pixel with rows
                // of w * 3 bytes.
                const ssize_t size = checkedSize(w, h, 3);
                if (exactSize > available || size < 0) return false;
                auto* pixels = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
                if (!pixels) return false;
                _mipmaps[_numberOfMipmaps] = MipmapInfo{pixels, static_cast<int>(size)};
                _unpack = true;
                if (etc1_decode_image(_data + offset, pixels, static_cast<etc1_uint32>(w),
                                      static_cast<etc1_uint32>(h), 3, static_cast<etc1_uint32>(w) * 3) != 0) {
                    // The slot already holds the new buffer, so it has to be counted before
                    // leaving; releaseData frees only the levels below _numberOfMipmaps.
                    ++_numberOfMipmaps;
                    return false;
                }
            }
        }
        const int64_t dataSize = exactSize >= 0
                                     ? exactSize
                                     : std::max<int64_t>(widthBlocks, 2) *
                                           std::max<int64_t>(heightBlocks, 2) * (blockSize * bpp / 8);
        const int64_t packetLength = std::min(available, dataSize);
        if (!_unpack && packetLength < levelBytesNeeded(w, h, bpp, blockSize, dataSize)) return false;
        if (!_unpack) _mipmaps[_numberOfMipmaps] = MipmapInfo{_data + offset, static_cast<int>(packetLength)};
        ++_numberOfMipmaps;
        offset += packetLength;
        w = std::max(w >> 1, 1);
        h = std::max(h >> 1, 1);
    }
    if (_numberOfMipmaps == 0) return false;
    adoptUnpackedLevels();
    return true;
}

// ---------------------------------------------------------------------------------------------
// ETC, S3TC, ATITC

bool Image::initWithETCData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < ETC_PKM_HEADER_SIZE || !etc1_pkm_is_valid(data)) return false;
    const etc1_uint32 width = etc1_pkm_get_width(data);
    const etc1_uint32 height = etc1_pkm_get_height(data);
    if (width == 0 || height == 0) return false;
    // A GPU that samples ETC would take the data as it is; this platform never reports one.
    if (Configuration::getInstance()->supportsETC()) return false;
    // The header length was checked at the top, so the subtraction cannot go negative before it is
    // cast to unsigned.
    if (etc1_get_encoded_data_size(width, height) > static_cast<uint64_t>(dataLen - ETC_PKM_HEADER_SIZE))
        return false;

    const ssize_t size = checkedSize(width, height, 3);
    if (size < 0) return false;
    _data = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (!_data) return false;
    // On failure _data stays allocated and is released by the failure path of initWithImageData.
    if (etc1_decode_image(data + ETC_PKM_HEADER_SIZE, _data, width, height, 3, width * 3) != 0) return false;
    _renderFormat = PixelFormat::RGB888;
    _width = static_cast<int>(width);
    _height = static_cast<int>(height);
    _dataLen = size;
    return true;
}

// S3TC and ATC share their layout: a chain of levels of 4 x 4 blocks, kept for the GPU or decoded
// level by level into one RGBA8888 buffer. levelGap is what lies between two levels (KTX's size word).
bool Image::initWithBlockCompressedLevels(const unsigned char* levelData, ssize_t available, int width,
                                          int height, int levels, int blockSize, int levelGap, int decodeFlag,
                                          bool s3tc, bool keepCompressed,
                                          Texture2D::PixelFormat compressedFormat) {
    struct Level {
        int w, h;
        int64_t offset, compressedSize, decodedOffset;
    };
    if (!fitsPixelBudget(width, height)) return false;
    // levels must not exceed MIPMAP_MAX, or the plan would overrun this array; both callers clamp
    // it.
    Level plan[MIPMAP_MAX];
    int count = 0;
    int64_t offset = 0;
    int64_t decodedTotal = 0;
    // Measures the complete chain before anything is allocated, so a file that is short in its
    // last level fails at no cost. The walk stops after 1 x 1 even if the header promises more: 4
    // x 1 gives 4 x 1, 2 x 1 and 1 x 1, then both sides are 0.
    for (int w = width, h = height; count < levels && (w || h); w >>= 1, h >>= 1) {
        const int lw = std::max(w, 1);
        const int lh = std::max(h, 1);
        // An 8 x 8 image with 8-byte blocks has levels of 32, 8 and 8 bytes, since 2 x 2 still
        // fills a whole block. Without a gap they start at 0, 32 and 40, with a gap of 4 at 0, 36
        // and 48. Decoded, they start at 0, 256 and 320, 336 bytes in all.
        const int64_t compressedSize = static_cast<int64_t>((lw + 3) / 4) * ((lh + 3) / 4) * blockSize;
        // After the last gap offset may lie beyond available. The values are signed, so the
        // difference then turns negative and the level is refused.
        if (compressedSize > available - offset) return false;
        plan[count] = Level{lw, lh, offset, compressedSize, decodedTotal};
        decodedTotal += static_cast<int64_t>(lw) * lh * 4;
        if (decodedTotal > MAX_DATA_LENGTH) return false;
        offset += compressedSize + levelGap;
        ++count;
    }
    if (count == 0) return false;

    if (keepCompressed) {
        // Ends with the last level, leaving out the gap behind it. Gaps between levels are copied
        // along, but the level addresses step over them.
        _dataLen = static_cast<ssize_t>(plan[count - 1].offset + plan[count - 1].compressedSize);
        _data = static_cast<unsigned char*>(malloc(static_cast<size_t>(_dataLen)));
        if (!_data) return false;
        memcpy(_data, levelData, static_cast<size_t>(_dataLen));
        _renderFormat = compressedFormat;
        for (int i = 0; i < count; ++i) {
            _mipmaps[i] = MipmapInfo{_data + plan[i].offset, static_cast<int>(plan[i].compressedSize)};
        }
    } else {
        _dataLen = static_cast<ssize_t>(decodedTotal);
        _data = static_cast<unsigned char*>(calloc(static_cast<size_t>(_dataLen), 1));
        if (!_data) return false;
        _renderFormat = PixelFormat::RGBA8888;
        for (int i = 0; i < count; ++i) {
            unsigned char* out = _data + plan[i].decodedOffset;
            if (s3tc) {
                s3tc_decode(levelData + plan[i].offset, out, plan[i].w, plan[i].h,
                            static_cast<S3TCDecodeFlag>(decodeFlag));
            } else {
                atitc_decode(levelData + plan[i].offset, out, plan[i].w, plan[i].h,
                             static_cast<ATITCDecodeFlag>(decodeFlag));
            }
            // The decoded levels share one buffer, so _unpack stays false here and releaseData
            // frees _data alone.
            _mipmaps[i] = MipmapInfo{out, plan[i].w * plan[i].h * 4};
        }
    }
    _width = width;
    _height = height;
    _numberOfMipmaps = count;
    return true;
}

bool Image::initWithS3TCData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kDDSHeaderSize) return false;
    const uint32_t height = readLE32(data + 12);
    const uint32_t width = readLE32(data + 16);
    const uint32_t mipmapCount = readLE32(data + 28);
    const unsigned char* fourCC = data + 84;
    // The limit of 65535 per side keeps the later casts to int and the rounding up to blocks from
    // overflowing.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;

    S3TCDecodeFlag flag;
    PixelFormat compressedFormat;
    if (memcmp(fourCC, "DXT1", 4) == 0) {
        flag = S3TCDecodeFlag::DXT1;
        compressedFormat = PixelFormat::S3TC_DXT1;
    } else if (memcmp(fourCC, "DXT3", 4) == 0) {
        flag = S3TCDecodeFlag::DXT3;
        compressedFormat = PixelFormat::S3TC_DXT3;
    } else if (memcmp(fourCC, "DXT5", 4) == 0) {
        flag = S3TCDecodeFlag::DXT5;
        compressedFormat = PixelFormat::S3TC_DXT5;
    } else {
        return false;  // not block-compressed data
    }
    _hasPremultipliedAlpha = false;
    const int levels = static_cast<int>(std::clamp<uint32_t>(mipmapCount, 1, MIPMAP_MAX));
    // A 4 x 4 block takes 8 bytes in DXT1 and 16 in the other two, which store alpha in addition
    // to the colours.
    const int blockSize = flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
    // The flag travels as an int because the shared function serves two enums; the argument true
    // makes it cast the flag back to the S3TC one.
    return initWithBlockCompressedLevels(data + kDDSHeaderSize, dataLen - kDDSHeaderSize,
                                         static_cast<int>(width), static_cast<int>(height), levels, blockSize,
                                         0, static_cast<int>(flag), true,
                                         Configuration::getInstance()->supportsS3TC(), compressedFormat);
}

bool Image::initWithATITCData(const unsigned char* data, ssize_t dataLen) {
    if (dataLen < kKTXHeaderSize) return false;
    const uint32_t internalFormat = readLE32(data + 28);
    const uint32_t width = readLE32(data + 36);
    const uint32_t height = readLE32(data + 40);
    const uint32_t mipmapCount = readLE32(data + 56);
    const uint32_t keyValueLength = readLE32(data + 60);
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;

    constexpr uint32_t kATCRGB = 0x8C92;
    constexpr uint32_t kATCExplicitAlpha = 0x8C93;
    constexpr uint32_t kATCInterpolatedAlpha = 0x87EE;
    ATITCDecodeFlag flag;
    PixelFormat compressedFormat;
    if (internalFormat == kATCRGB) {
        flag = ATITCDecodeFlag::ATC_RGB;
        compressedFormat = PixelFormat::ATC_RGB;
    } else if (internalFormat == kATCExplicitAlpha) {
        flag = ATITCDecodeFlag::ATC_EXPLICIT_ALPHA;
        compressedFormat = PixelFormat::ATC_EXPLICIT_ALPHA;
    } else if (internalFormat == kATCInterpolatedAlpha) {
        flag = ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA;
        compressedFormat = PixelFormat::ATC_INTERPOLATED_ALPHA;
    } else {
        return false;  // not an ATC format
    }
    // The first level follows the header, the key-value data and its own 4-byte size.
    const int64_t firstLevel = kKTXHeaderSize + static_cast<int64_t>(keyValueLength) + 4;
    if (firstLevel > dataLen) return false;
    const int levels = static_cast<int>(std::clamp<uint32_t>(mipmapCount, 1, MIPMAP_MAX));
    const int blockSize = flag == ATITCDecodeFlag::ATC_RGB ? 8 : 16;
    // The gap of 4 skips the size word in front of each further level. Those words are not read;
    // the level sizes are computed from the dimensions.
    return initWithBlockCompressedLevels(data + firstLevel, static_cast<ssize_t>(dataLen - firstLevel),
                                         static_cast<int>(width), static_cast<int>(height), levels, blockSize,
                                         4, static_cast<int>(flag), false,
                                         Configuration::getInstance()->supportsATITC(), compressedFormat);
}

// ---------------------------------------------------------------------------------------------
// TGA and raw data

bool Image::initWithTGAData(sImageTGA* tgaData) {
    PixelFormat format = PixelFormat::NONE;
    // Types 2 and 10 are true-colour pictures, stored plainly or run-length encoded, and type 3 is
    // plain gray. Other combinations of type and depth leave the format at NONE and are refused.
    if (tgaData->type == 2 || tgaData->type == 10) {
        if (tgaData->pixelDepth == 32) format = PixelFormat::RGBA8888;
        if (tgaData->pixelDepth == 24) format = PixelFormat::RGB888;
        if (tgaData->pixelDepth == 16) format = PixelFormat::RGB5A1;
    } else if (tgaData->type == 3 && tgaData->pixelDepth == 8) {
        format = PixelFormat::I8;
    }
    if (format == PixelFormat::NONE) return false;
    _renderFormat = format;
    _width = tgaData->width;
    _height = tgaData->height;
    // Taken over only after all checks have passed. On a refusal _data is untouched and tgaData
    // still owns its pixels; on success the caller clears imageData so that they are not freed
    // twice.
    _data = tgaData->imageData;
    _dataLen = static_cast<ssize_t>(_width) * _height * tgaData->pixelDepth / 8;
    _fileType = Format::TGA;
    _hasPremultipliedAlpha = false;
    return true;
}

bool Image::initWithRawData(const unsigned char* data, ssize_t /*dataLen*/, int width, int height,
                            int /*bitsPerComponent*/, bool preMulti) {
    // The source is taken as tightly packed RGBA8888 whatever the two unnamed parameters say, so
    // data has to hold width * height * 4 bytes: 16,384 for 64 x 64.
    const ssize_t size = checkedSize(width, height, 4);
    if (!data || size < 0) return false;
    _data = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (!_data) return false;
    memcpy(_data, data, static_cast<size_t>(size));
    _renderFormat = PixelFormat::RGBA8888;
    _width = width;
    _height = height;
    _dataLen = size;
    _hasPremultipliedAlpha = preMulti;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Format information

int Image::getBitPerPixel() const {
    const int bpp = bitsPerPixelOf(_renderFormat);
    CCASSERT(bpp >= 0, "render format missing from the pixel-format table");
    // Where assertions are compiled out, a format missing from the table yields -1 here.
    return bpp;
}

bool Image::hasAlpha() const {
    const auto& table = Texture2D::getPixelFormatInfoMap();
    const auto found = table.find(_renderFormat);
    CCASSERT(found != table.end(), "render format missing from the pixel-format table");
    // Answers for the pixel format, not for the pixels: a fully opaque picture in a format with
    // alpha still gives true.
    return found != table.end() && found->second.alpha;
}

bool Image::isCompressed() const {
    const auto& table = Texture2D::getPixelFormatInfoMap();
    const auto found = table.find(_renderFormat);
    CCASSERT(found != table.end(), "render format missing from the pixel-format table");
    return found != table.end() && found->second.compressed;
}

void Image::premultipliedAlpha() {
    CCASSERT(_renderFormat == PixelFormat::RGBA8888, "premultiplying needs RGBA8888");
    // Works in place, so calling it twice would darken the colours twice.
    for (ssize_t i = 0; i + 3 < _dataLen; i += 4) {
        unsigned char* p = _data + i;
        // Using alpha + 1 and dividing by 256 keeps both ends exact: at 255 the colour is
        // multiplied by 256 / 256 and unchanged, at 0 it becomes 0. A value of 200 with alpha 127
        // gives 200 * 128 / 256 = 100.
        const unsigned a = p[3] + 1u;
        p[0] = static_cast<unsigned char>(p[0] * a / 256);
        p[1] = static_cast<unsigned char>(p[1] * a / 256);
        p[2] = static_cast<unsigned char>(p[2] * a / 256);
    }
    _hasPremultipliedAlpha = true;
}

// ---------------------------------------------------------------------------------------------
// Saving

bool Image::saveToFile(const std::string& filename, bool isToRGB) {
    // Only uncompressed RGBA and RGB pixels can be written; other layouts would be misread.
    if (_renderFormat != PixelFormat::RGBA8888 && _renderFormat != PixelFormat::RGB888) return false;
    if (!_data || _width <= 0 || _height <= 0) return false;
    // The lower-case copy serves the test alone; the file is written under the name as given.
    std::string lower = filename;
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // Looks for .png anywhere in the name, in any letter case. Every other name, whatever its
    // extension, is written as JPEG, where isToRGB makes no difference because alpha is always
    // dropped.
    if (lower.find(".png") != std::string::npos) return saveImageToPNG(filename, isToRGB);
    return saveImageToJPG(filename);
}

namespace {

// The pixels as they go to the encoder: RGB (alpha dropped) or straight RGBA (the stored colours
// are premultiplied, a PNG holds them divided by alpha).
std::string pixelsForEncoder(const unsigned char* data, int width, int height, bool hasAlpha, bool toRGB) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::string out;
    // Without alpha the pixels are already in the three-byte layout of the encoders, so toRGB
    // changes nothing.
    if (!hasAlpha) {
        out.assign(reinterpret_cast<const char*>(data), count * 3);
        return out;
    }
    out.resize(count * (toRGB ? 3 : 4));
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = data + i * 4;
        if (toRGB) {
            // Copies the stored colours as they are, without dividing by alpha.
            memcpy(dst + i * 3, p, 3);
            continue;
        }
        unsigned char* q = dst + i * 4;
        // Adding a / 2 rounds to the nearest value: 100 with alpha 127 gives (25500 + 63) / 127 =
        // 201. A colour larger than its alpha would go past 255 and is capped, as 200 with alpha
        // 100 would give 510. Alpha 0 has no colour to recover and is written as black, which also
        // avoids dividing by zero.
        const unsigned a = p[3];
        for (int c = 0; c < 3; ++c)
            q[c] = a == 0 ? 0 : static_cast<unsigned char>(std::min(255u, (p[c] * 255u + a / 2) / a));
        q[3] = p[3];
    }
    return out;
}

}  // namespace

bool Image::saveImageToPNG(const std::string& filePath, bool isToRGB) {
    // The same condition decides in pixelsForEncoder between three and four bytes per pixel; if
    // the two disagreed, encodePng would step through the rows with the wrong stride.
    const bool alpha = hasAlpha() && !isToRGB;
    const std::string pixels = pixelsForEncoder(_data, _width, _height, hasAlpha(), isToRGB);
    PngWrite w;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!w.png) return false;
    w.info = png_create_info_struct(w.png);
    if (!w.info) return false;
    if (!encodePng(w, reinterpret_cast<const unsigned char*>(pixels.data()), _width, _height, alpha))
        return false;
    // The file is written after the encoding has finished in memory, so an encoder error does not
    // leave half a picture on disk.
    return FileUtils::getInstance()->writeStringToFile(w.bytes, filePath);
}

bool Image::saveImageToJPG(const std::string& filePath) {
    // JPEG has no alpha channel, so three bytes per pixel are always requested, matching the fixed
    // component count in encodeJpeg.
    const std::string pixels = pixelsForEncoder(_data, _width, _height, hasAlpha(), true);
    JpegWrite w;
    if (!encodeJpeg(w, reinterpret_cast<const unsigned char*>(pixels.data()), _width, _height)) return false;
    Data bytes;
    bytes.copy(w.buffer, static_cast<ssize_t>(w.size));
    return FileUtils::getInstance()->writeDataToFile(bytes, filePath);
}

NS_CC_END
