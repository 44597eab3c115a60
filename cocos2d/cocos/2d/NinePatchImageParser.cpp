#include "2d/NinePatchImageParser.h"

#include <algorithm>
#include <cmath>

#include "base/Director.h"
#include "base/Log.h"
#include "platform/Image.h"

NS_CC_BEGIN

bool NinePatchImageParser::isNinePatchImage(const std::string& path) {
    static const std::string kSuffix = ".9.png";
    return path.size() > kSuffix.size() &&
           path.compare(path.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

NinePatchImageParser::NinePatchImageParser() = default;

NinePatchImageParser::NinePatchImageParser(Image* image, const Rect& frame, bool rotated)
    : _image(image), _imageFrame(frame), _isRotated(rotated) {}

NinePatchImageParser::~NinePatchImageParser() = default;

void NinePatchImageParser::setSpriteFrameInfo(Image* image, const Rect& frameRect, bool rotated) {
    _image = image;
    _imageFrame = frameRect;
    _isRotated = rotated;
}

namespace {

// Whole pixels of a sheet coordinate, saturated (NaN as 0) to a range in which sums of a few of them
// stay exact in 64 bits.
int64_t toPixels(float value) {
    constexpr double kLimit = 1e15;
    if (std::isnan(value)) return 0;
    return static_cast<int64_t>(std::clamp(static_cast<double>(value), -kLimit, kLimit));
}

}  // namespace

int64_t NinePatchImageParser::getFrameX() const {
    return toPixels(_imageFrame.origin.x);
}

int64_t NinePatchImageParser::getFrameY() const {
    return toPixels(_imageFrame.origin.y);
}

int64_t NinePatchImageParser::getFrameWidth() const {
    return toPixels(_isRotated ? _imageFrame.size.height : _imageFrame.size.width);
}

int64_t NinePatchImageParser::getFrameHeight() const {
    return toPixels(_isRotated ? _imageFrame.size.width : _imageFrame.size.height);
}

int NinePatchImageParser::alphaAt(int64_t x, int64_t y) const {
    if (x < 0 || y < 0 || x >= _image->getWidth() || y >= _image->getHeight()) return 0;
    return _image->getData()[(y * _image->getWidth() + x) * 4 + 3];
}

NinePatchImageParser::Margin NinePatchImageParser::scan(int64_t x, int64_t y, int64_t dx, int64_t dy,
                                                        int64_t count) const {
    Margin margin;
    // Beside the image (a row above or below it, a column left or right of it) every position reads
    // as transparent.
    if (count < 0 || (dx != 0 && (y < 0 || y >= _image->getHeight())) ||
        (dy != 0 && (x < 0 || x >= _image->getWidth())))
        return margin;
    // Before the image starts the line is transparent too: the scan begins where it enters the image,
    // its positions still counted from the frame's own start.
    const int64_t start = dx != 0 ? x : y;
    int64_t k = start < 0 ? std::min(-start, count) : 0;
    int lastAlpha = 0;
    // One position beyond the frame is read so that a run reaching the frame's end is closed.
    for (; k <= count; ++k) {
        const int64_t px = x + k * dx;
        const int64_t py = y + k * dy;
        const int alpha = alphaAt(px, py);
        if (alpha != lastAlpha) {
            if (alpha != 0) {
                margin.first = k;
            } else {
                margin.second = k;
                break;
            }
        }
        lastAlpha = alpha;
        // Past the image's right or bottom edge nothing can change any more.
        if (px >= _image->getWidth() || py >= _image->getHeight()) break;
    }
    return margin;
}

NinePatchImageParser::Margin NinePatchImageParser::parseHorizontalMargin() const {
    return scan(getFrameX(), getFrameY(), 1, 0, getFrameWidth());
}

NinePatchImageParser::Margin NinePatchImageParser::parseVerticalMargin() const {
    // A rotated frame keeps its unrotated top border in its last column.
    const int64_t column = getFrameX() + (_isRotated ? getFrameWidth() - 1 : 0);
    return scan(column, getFrameY(), 0, 1, getFrameHeight());
}

Rect NinePatchImageParser::parseCapInset() const {
    if (!_image || !_image->getData() || _image->getRenderFormat() != Texture2D::PixelFormat::RGBA8888 ||
        _image->getDataLen() < static_cast<ssize_t>(_image->getWidth()) * _image->getHeight() * 4) {
        log("NinePatchImageParser: the image is not 8-bit RGBA; no cap insets");
        return Rect::ZERO;
    }
    const Margin h = parseHorizontalMargin();
    const Margin v = parseVerticalMargin();
    Rect insets;
    if (_isRotated) {
        insets = Rect(static_cast<float>(v.second), _imageFrame.size.height - static_cast<float>(h.second),
                      static_cast<float>(v.second - v.first), static_cast<float>(h.second - h.first));
    } else {
        insets = Rect(static_cast<float>(h.first), static_cast<float>(v.first),
                      static_cast<float>(h.second - h.first), static_cast<float>(v.second - v.first));
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Rect(insets.origin.x / scale, insets.origin.y / scale, insets.size.width / scale,
                insets.size.height / scale);
}

NS_CC_END
