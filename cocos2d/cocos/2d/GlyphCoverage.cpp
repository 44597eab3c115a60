/*
 * Turns a rendered FreeType bitmap into one coverage byte per pixel. A 256-level grey bitmap whose
 * rows are packed is handed back as it is; other kinds go through FT_Bitmap_Convert, are stretched
 * to 0..255 and land in the caller's storage. The temporary bitmap is released on the failure path
 * as well as at the end.
 */
#include "2d/GlyphCoverage.h"

#include FT_BITMAP_H

#include <algorithm>
#include <cstddef>

NS_CC_BEGIN

const unsigned char* GlyphCoverage::of(FT_Library library, const FT_Bitmap& bitmap,
                                       std::vector<unsigned char>& storage) {
    if (!bitmap.buffer || bitmap.width == 0 || bitmap.rows == 0) return nullptr;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256 &&
        bitmap.pitch == static_cast<int>(bitmap.width)) {
        return bitmap.buffer;
    }
    FT_Bitmap gray;
    FT_Bitmap_Init(&gray);
    // Alignment 1: rows of exactly the width, top row first.
    if (!library || FT_Bitmap_Convert(library, &bitmap, &gray, 1) != 0 || gray.width != bitmap.width ||
        gray.rows != bitmap.rows) {
        if (library) FT_Bitmap_Done(library, &gray);
        return nullptr;
    }
    // The conversion keeps the source's levels (0..1 for a 1-bit strike); coverage is 0..255.
    const unsigned top = gray.num_grays > 1 ? static_cast<unsigned>(gray.num_grays - 1) : 1u;
    storage.resize(static_cast<size_t>(gray.width) * gray.rows);
    for (unsigned row = 0; row < gray.rows; ++row) {
        const unsigned char* src = gray.buffer + static_cast<ptrdiff_t>(row) * gray.pitch;
        unsigned char* dst = storage.data() + static_cast<size_t>(row) * gray.width;
        for (unsigned col = 0; col < gray.width; ++col) {
            // The level is scaled by the source's highest one: 1 of 1 gives 255, 2 of 3 gives 170.
            dst[col] = static_cast<unsigned char>(std::min(255u, src[col] * 255u / top));
        }
    }
    FT_Bitmap_Done(library, &gray);
    return storage.data();
}

NS_CC_END
