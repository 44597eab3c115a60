#pragma once

#include <cstdint>
#include <string>

#include "math/Rect.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Image;

// Reads the stretch markers of a nine-patch image (a name ending in ".9.png" whose one-pixel outer border
// marks the stretchable middle with opaque pixels) and turns them into cap insets in points. Works on the
// whole image or on one frame of a sheet, which may be stored rotated.
class NinePatchImageParser {
public:
    static bool isNinePatchImage(const std::string& path);

    NinePatchImageParser();
    NinePatchImageParser(Image* image, const Rect& frame, bool rotated);
    virtual ~NinePatchImageParser();

    void setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated);
    // Zero insets for an image that is not 8-bit RGBA: the markers are read from its alpha bytes.
    Rect parseCapInset() const;

private:
    // One scan along the border: first is where the opaque run starts, second where it ends. Frame
    // rectangles come from sheets as arbitrary numbers, so positions are 64-bit.
    struct Margin {
        int64_t first = 0;
        int64_t second = 0;
    };

    int64_t getFrameX() const;
    int64_t getFrameY() const;
    int64_t getFrameWidth() const;
    int64_t getFrameHeight() const;
    Margin parseHorizontalMargin() const;
    Margin parseVerticalMargin() const;
    // Scans count + 1 pixels from (x, y) in steps of (dx, dy) (one of them 1, the other 0); pixels
    // outside the image read as transparent, so only the part of the line inside the image is read.
    Margin scan(int64_t x, int64_t y, int64_t dx, int64_t dy, int64_t count) const;
    int alphaAt(int64_t x, int64_t y) const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

NS_CC_END
