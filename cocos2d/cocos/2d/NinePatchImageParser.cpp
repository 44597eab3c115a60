#include "2d/NinePatchImageParser.h"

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

int NinePatchImageParser::getFrameWidth() const {
    return static_cast<int>(_isRotated ? _imageFrame.size.height : _imageFrame.size.width);
}

int NinePatchImageParser::getFrameHeight() const {
    return static_cast<int>(_isRotated ? _imageFrame.size.width : _imageFrame.size.height);
}

int NinePatchImageParser::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= _image->getWidth() || y >= _image->getHeight()) return 0;
    return _image->getData()[(static_cast<ssize_t>(y) * _image->getWidth() + x) * 4 + 3];
}

NinePatchImageParser::Margin NinePatchImageParser::scan(int x, int y, int dx, int dy, int count) const {
    Margin margin;
    int lastAlpha = alphaAt(x, y);
    // One position beyond the frame is read so that a run reaching the frame's end is closed.
    for (int k = 0; k <= count; ++k) {
        const int px = x + k * dx;
        const int py = y + k * dy;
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
        // Past the image's right or bottom edge (or beside it, for a scan that runs along it) every
        // further position reads as transparent: nothing can change any more.
        const bool beside = (dx == 0 && (px < 0 || px >= _image->getWidth())) ||
                            (dy == 0 && (py < 0 || py >= _image->getHeight()));
        if (beside || px >= _image->getWidth() || py >= _image->getHeight()) break;
    }
    return margin;
}

NinePatchImageParser::Margin NinePatchImageParser::parseHorizontalMargin() const {
    return scan(static_cast<int>(_imageFrame.origin.x), static_cast<int>(_imageFrame.origin.y), 1, 0,
                getFrameWidth());
}

NinePatchImageParser::Margin NinePatchImageParser::parseVerticalMargin() const {
    // A rotated frame keeps its unrotated top border in its last column.
    const int column = static_cast<int>(_imageFrame.origin.x) + (_isRotated ? getFrameWidth() - 1 : 0);
    return scan(column, static_cast<int>(_imageFrame.origin.y), 0, 1, getFrameHeight());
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
