#pragma once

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
    // One scan along the border: first is where the opaque run starts, second where it ends.
    struct Margin {
        int first = 0;
        int second = 0;
    };

    int getFrameWidth() const;
    int getFrameHeight() const;
    Margin parseHorizontalMargin() const;
    Margin parseVerticalMargin() const;
    // Scans count + 1 pixels from (x, y) in steps of (dx, dy); pixels outside the image read as
    // transparent, so a frame on the image's right or bottom edge never reads past the pixel data.
    Margin scan(int x, int y, int dx, int dy, int count) const;
    int alphaAt(int x, int y) const;

    Image* _image = nullptr;
    Rect _imageFrame;
    bool _isRotated = false;
};

NS_CC_END
