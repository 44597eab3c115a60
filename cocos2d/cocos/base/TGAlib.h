#pragma once

#include <sys/types.h>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Reader for TGA images of types 2 (true colour), 3 (grey) and 10 (run-length true colour).

enum {
    TGA_OK = 0,
    TGA_ERROR_FILE_OPEN = 1,
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,  // also a header too short or sizes that cannot be
    TGA_ERROR_COMPRESSED_FILE = 5,
};

struct sImageTGA {
    int status;
    unsigned char type;
    unsigned char pixelDepth;  // bits per pixel
    signed short width;
    signed short height;
    unsigned char* imageData;  // malloc'd, owned by the record
    int flipped;
};

// Reads the header fields into the record; false (status TGA_ERROR_MEMORY) when the buffer is too short.
bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info);
// Reads the pixels of types 2 and 3 (blue and red exchanged for 24 and 32 bits).
bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info);
// Reads run-length packets of type 10; input that runs out ends the image early.
bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, sImageTGA* info);
// Reverses the rows and clears the flipped flag.
void tgaFlipImage(sImageTGA* info);
// A new record (free with tgaDestroy) whose status tells the outcome; null only when out of memory.
sImageTGA* tgaLoadBuffer(const unsigned char* buffer, long size);
void tgaDestroy(sImageTGA* info);

NS_CC_END
