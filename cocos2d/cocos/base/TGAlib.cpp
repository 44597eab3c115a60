/*
 * Decodes a TGA image held in memory into a malloc'd block of tightly packed pixels. tgaLoadBuffer
 * drives the work: it reads the header, refuses types and sizes it cannot handle, checks that the
 * data is long enough, and only then allocates and fills the pixels. The two pixel loaders rely on
 * those steps, so calling them directly needs a filled record with imageData already allocated.
 * The outcome is left in the record's status.
 */
#include "base/TGAlib.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Image.h"

NS_CC_BEGIN

namespace {

constexpr unsigned long kHeaderSize = 18;
// No TGA this engine reads comes near this; it bounds what a forged header can make us allocate.
constexpr unsigned long kMaxPixelBytes = 256ul * 1024 * 1024;

unsigned long bytesPerPixel(const sImageTGA* info) {
    return info->pixelDepth / 8u;
}

// Needs positive sides, since a negative short would turn into a huge unsigned value. The largest
// image, 32767 * 32767 pixels at 4 bytes each, takes 4294705156 bytes, which still fits in 32
// bits.
unsigned long pixelCount(const sImageTGA* info) {
    return static_cast<unsigned long>(info->width) * static_cast<unsigned long>(info->height);
}

// Touches bytes 0 and 2 of each pixel, so stride must be at least 3; the callers check the depth
// for that. A fourth byte stays as it is.
void swapRedBlue(unsigned char* pixels, unsigned long count, unsigned long stride) {
    for (unsigned long i = 0; i < count; ++i) {
        unsigned char* p = pixels + i * stride;
        const unsigned char t = p[0];
        p[0] = p[2];
        p[2] = t;
    }
}

// Whether the header's size and depth can be read at all: depths other than 8, 16, 24 and 32 bits
// and sizes beyond the cap are refused before anything is allocated for them.
bool readableSize(const sImageTGA* info) {
    const unsigned depth = info->pixelDepth;
    if (info->width <= 0 || info->height <= 0 || (depth != 8 && depth != 16 && depth != 24 && depth != 32)) {
        return false;
    }
    return cocos2d::Image::fitsPixelBudget(info->width, info->height) &&
           pixelCount(info) * bytesPerPixel(info) <= kMaxPixelBytes;
}

bool allocatePixels(sImageTGA* info) {
    info->imageData = static_cast<unsigned char*>(malloc(pixelCount(info) * bytesPerPixel(info)));
    return info->imageData != nullptr;
}

// Whether the bytes after the header can hold every pixel: stored as they are, or at best as runs
// of 128 pixels of one count byte and one pixel each. A file too short for that is truncated, and is
// refused before a buffer of its claimed size is taken.
bool dataCanFill(const sImageTGA* info, unsigned long bufSize) {
    const unsigned long stride = bytesPerPixel(info);
    // Cannot wrap, as tgaLoadHeader has already refused buffers shorter than the header.
    const unsigned long available = bufSize - kHeaderSize;
    if (info->type != 10) return available / stride >= pixelCount(info);
    // Rounded up: 300 pixels give (300 + 127) / 128 = 3 packets, which at 24 bits take at least 3
    // * 4 = 12 bytes.
    const unsigned long packets = (pixelCount(info) + 127) / 128;
    return available / (stride + 1) >= packets;
}

}  // namespace

bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info) {
    if (bufSize < kHeaderSize) {
        info->status = TGA_ERROR_MEMORY;
        return false;
    }
    info->type = buffer[2];
    // Little-endian: bytes 0x00 0x02 give 512. A value above 32767 turns negative here and is
    // refused later by readableSize.
    info->width = static_cast<signed short>(buffer[12] | (buffer[13] << 8));
    info->height = static_cast<signed short>(buffer[14] | (buffer[15] << 8));
    info->pixelDepth = buffer[16];
    info->flipped = (buffer[17] & 0x20) ? 1 : 0;
    return true;
}

bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info) {
    const unsigned long total = pixelCount(info) * bytesPerPixel(info);
    if (bufSize < kHeaderSize || bufSize - kHeaderSize < total) return false;
    memcpy(info->imageData, buffer + kHeaderSize, total);
    if (info->pixelDepth >= 24) swapRedBlue(info->imageData, pixelCount(info), bytesPerPixel(info));
    return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info) {
    const unsigned long stride = bytesPerPixel(info);
    const unsigned long total = pixelCount(info);
    unsigned long in = kHeaderSize;
    unsigned long written = 0;
    unsigned char* out = info->imageData;
    while (written < total && in < bufSize) {
        const unsigned count = buffer[in++];
        const bool run = (count & 0x80) != 0;
        // The low seven bits hold the pixel count less one: 0x83 is a run of 131 - 128 + 1 = 4
        // pixels, 0x03 is 4 literal pixels.
        unsigned long pixels = (run ? count - 128u : count) + 1u;
        // A packet may claim more than the image still needs; cutting it here keeps the copy
        // inside imageData.
        if (pixels > total - written) pixels = total - written;
        if (run) {
            if (bufSize - in < stride) break;
            for (unsigned long i = 0; i < pixels; ++i)
                memcpy(out + (written + i) * stride, buffer + in, stride);
            in += stride;
        } else {
            const unsigned long available = (bufSize - in) / stride;
            if (pixels > available) pixels = available;
            memcpy(out + written * stride, buffer + in, pixels * stride);
            in += pixels * stride;
            // Less than one whole pixel is left; going on would read those bytes as packet
            // headers.
            if (pixels == 0) break;
        }
        written += pixels;
    }
    if (written < total) return false;
    if (info->pixelDepth >= 24) swapRedBlue(out, written, stride);
    return true;
}

void tgaFlipImage(sImageTGA* info) {
    const unsigned long rowBytes = static_cast<unsigned long>(info->width) * bytesPerPixel(info);
    std::vector<unsigned char> row(rowBytes);
    // An odd middle row stays in place: with height 5, rows 0 and 4 and rows 1 and 3 change
    // places.
    for (int y = 0; y < info->height / 2; ++y) {
        unsigned char* top = info->imageData + static_cast<unsigned long>(y) * rowBytes;
        unsigned char* bottom = info->imageData + static_cast<unsigned long>(info->height - 1 - y) * rowBytes;
        memcpy(row.data(), top, rowBytes);
        memcpy(top, bottom, rowBytes);
        memcpy(bottom, row.data(), rowBytes);
    }
    info->flipped = 0;
}

sImageTGA* tgaLoadBuffer(const unsigned char* buffer, long size) {
    // Zeroed so that imageData is null until allocated; tgaDestroy can then take the record after
    // any failure, as free ignores null.
    auto* info = static_cast<sImageTGA*>(calloc(1, sizeof(sImageTGA)));
    if (!info) return nullptr;
    const unsigned long length = size > 0 ? static_cast<unsigned long>(size) : 0;
    if (!buffer || !tgaLoadHeader(buffer, length, info)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }
    if (!readableSize(info)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    if (!dataCanFill(info, length)) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    if (!allocatePixels(info)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const bool read =
        info->type == 10 ? tgaLoadRLEImageData(buffer, length, info) : tgaLoadImageData(buffer, length, info);
    if (!read) {
        // imageData stays allocated, perhaps partly filled, until tgaDestroy, so callers must go
        // by the status and not by the pointer.
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    if (info->flipped) tgaFlipImage(info);
    info->status = TGA_OK;
    return info;
}

void tgaDestroy(sImageTGA* info) {
    if (!info) return;
    free(info->imageData);
    free(info);
}

NS_CC_END
