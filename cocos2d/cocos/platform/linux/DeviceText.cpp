// Device::getTextureDataForText on Linux: FreeType draws what the phone's text system draws, with the
// same sizing rules (word wrap inside the box, the alignment nibbles, the stroke under the fill and the
// shrink loop of overflow 2).
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "2d/GlyphCoverage.h"
#include "base/Configuration.h"
#include "platform/Device.h"
#include "platform/linux/LineWrap.h"
#include "platform/linux/SystemFontFace.h"

NS_CC_BEGIN

namespace {

// The text is already stripped of trailing spaces, and the width is measured after that.
struct Line {
    std::u32string text;
    int width = 0;
};

// The width is that of the widest line and the height is the line count times the line height; the
// box asked for plays no part in either.
struct TextBlock {
    std::vector<Line> lines;
    int width = 0;
    int height = 0;
};

// Channels run from 0 to 1 and are not premultiplied; blendPixel multiplies the colour by alpha
// itself.
struct Paint {
    float r, g, b, a;
};

// Lines cut at '\n' and, with a wrap width, between words; trailing spaces are not drawn.
TextBlock layout(const SystemFontFace& face, const std::u32string& text, int wrapWidth) {
    std::vector<LineWrap::Span> spans;
    LineWrap::wrap(face, text, wrapWidth, &spans);
    TextBlock block;
    block.lines.reserve(spans.size());
    for (const LineWrap::Span& span : spans) {
        // Trimming comes before measuring, so right and centre alignment ignore spaces nobody
        // sees. A line of nothing but spaces becomes empty, yet it stays in the block and still
        // takes one line height.
        size_t end = span.end;
        while (end > span.begin && LineWrap::isSpace(text[end - 1])) --end;
        Line line;
        line.text = text.substr(span.begin, end - span.begin);
        line.width = face.width(line.text);
        block.width = std::max(block.width, line.width);
        block.lines.push_back(std::move(line));
    }
    block.height = static_cast<int>(block.lines.size()) * face.lineHeight();
    return block;
}

// What a glyph covers of one pixel, 0 to 255, whatever form FreeType rendered it in.
class Coverage {
public:
    // Only a reference to the bitmap is kept, so the bitmap must outlive this object; blend()
    // keeps to that by using it as a local.
    explicit Coverage(const FT_Bitmap& bitmap) : _bitmap(bitmap) {
        _pixels = GlyphCoverage::of(SystemFontFace::library(), bitmap, _storage);
    }
    bool empty() const { return !_pixels; }
    unsigned width() const { return _bitmap.width; }
    unsigned rows() const { return _bitmap.rows; }
    unsigned char at(unsigned row, unsigned col) const {
        // Rows are packed with no padding: the stride is the width, not the bitmap's pitch.
        return _pixels[static_cast<size_t>(row) * _bitmap.width + col];
    }

private:
    const FT_Bitmap& _bitmap;
    std::vector<unsigned char> _storage;
    const unsigned char* _pixels = nullptr;
};

// Premultiplied RGBA bytes, rows top to bottom; blending is done in floating point pixel by pixel.
class Canvas {
public:
    // Null when the bytes cannot be had.
    static std::unique_ptr<Canvas> create(int width, int height) {
        // Zeroed memory is a fully transparent canvas. Widening the width first keeps the pixel
        // count from overflowing an int, and calloc pairs with the free() in the destructor.
        auto* bytes = static_cast<unsigned char*>(calloc(static_cast<size_t>(width) * height, 4));
        if (!bytes) return nullptr;
        return std::unique_ptr<Canvas>(new Canvas(width, height, bytes));
    }

    ~Canvas() { free(_pixels); }

    // (left, top) is where the glyph bitmap's first pixel lands, with y growing downwards. It may
    // lie outside the canvas: pixels beyond an edge are skipped one by one, which is how text
    // larger than its box gets cut off.
    void blend(const FT_Bitmap& bitmap, int left, int top, const Paint& paint) {
        const Coverage coverage(bitmap);
        if (coverage.empty()) return;
        for (unsigned row = 0; row < coverage.rows(); ++row) {
            const int y = top + static_cast<int>(row);
            if (y < 0 || y >= _height) continue;
            for (unsigned col = 0; col < coverage.width(); ++col) {
                const int x = left + static_cast<int>(col);
                const unsigned char value = coverage.at(row, col);
                if (x < 0 || x >= _width || value == 0) continue;
                blendPixel(x, y, paint, value / 255.0f);
            }
        }
    }

    // The bytes, from the C allocator, now the caller's.
    unsigned char* release() {
        unsigned char* bytes = _pixels;
        // With the pointer cleared, the destructor's free() gets null and does nothing, so the
        // bytes have one owner.
        _pixels = nullptr;
        return bytes;
    }

private:
    Canvas(int width, int height, unsigned char* pixels) : _width(width), _height(height), _pixels(pixels) {}

    static unsigned char toByte(float value) {
        // Rounds instead of truncating: 0.5 becomes 127.5 and then 128. The clamp keeps small
        // floating point excesses from wrapping around in the byte.
        return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    }

    // Source over, premultiplied.
    void blendPixel(int x, int y, const Paint& paint, float coverage) {
        unsigned char* dst = _pixels + (static_cast<size_t>(y) * _width + x) * 4;
        // Opaque red at coverage 0.5 over opaque white gives alpha 0.5 and keep 0.5: red 0.5 + 0.5
        // is 255, green and blue 0 + 0.5 are 128, and alpha is 255 again.
        const float alpha = paint.a * coverage;
        const float keep = 1.0f - alpha;
        dst[0] = toByte(paint.r * alpha + dst[0] / 255.0f * keep);
        dst[1] = toByte(paint.g * alpha + dst[1] / 255.0f * keep);
        dst[2] = toByte(paint.b * alpha + dst[2] / 255.0f * keep);
        dst[3] = toByte(alpha + dst[3] / 255.0f * keep);
    }

    int _width;
    int _height;
    unsigned char* _pixels;
};

Paint paintOf(const Color3B& color, uint8_t alpha) {
    return {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, alpha / 255.0f};
}

// The offset is inside the block, not the bitmap; startX places the block itself. A 60 wide line
// in a 100 wide block starts at 40 for 2 (right), 20 for 3 (centre) and 0 for any other value.
int lineStartX(const TextBlock& block, const Line& line, int horizontal) {
    if (horizontal == 2) return block.width - line.width;
    if (horizontal == 3) return (block.width - line.width) / 2;
    return 0;
}

void fillGlyph(const SystemFontFace& face, char32_t ch, int penX, int baseline, const Paint& paint, Canvas* canvas) {
    if (FT_Load_Char(face.face(), ch, FT_LOAD_RENDER) != 0) return;
    const FT_GlyphSlot slot = face.face()->glyph;
    // bitmap_top counts upwards from the baseline while canvas rows count downwards, hence the
    // subtraction: baseline 20 and bitmap_top 15 put the first row at 5.
    canvas->blend(slot->bitmap, penX + slot->bitmap_left, baseline - slot->bitmap_top, paint);
}

void strokeGlyph(const SystemFontFace& face, FT_Stroker stroker, char32_t ch, int penX, int baseline,
                 const Paint& paint, Canvas* canvas) {
    // The stroker needs an outline, so embedded bitmaps are turned off and nothing is rendered
    // yet.
    if (FT_Load_Char(face.face(), ch, FT_LOAD_NO_BITMAP) != 0) return;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face.face()->glyph, &glyph) != 0) return;
    // Both calls are told to destroy their source: on success the pointer holds the replacement,
    // on failure it still holds the old glyph. Either way exactly one glyph is left for
    // FT_Done_Glyph below.
    if (glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Glyph_Stroke(&glyph, stroker, 1) == 0 &&
        FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        canvas->blend(bitmapGlyph->bitmap, penX + bitmapGlyph->left, baseline - bitmapGlyph->top, paint);
    }
    FT_Done_Glyph(glyph);
}

// Draws every line of the block in the rectangle that starts at (x, y); the stroke (when given) under
// the fill, glyph by glyph of the whole text, as the platform draws a stroke string before the fill.
void drawBlock(const SystemFontFace& face, const TextBlock& block, int x, int y, FT_Stroker stroker,
               const Paint* strokePaint, const Paint& fillPaint, int horizontal, Canvas* canvas) {
    // Pass 0 strokes and pass 1 fills; without a stroke paint the loop starts at 1. Finishing all
    // strokes first keeps a glyph's outline off its neighbour's fill. The stroker must not be null
    // when a stroke paint is given.
    for (int pass = strokePaint ? 0 : 1; pass < 2; ++pass) {
        int baseline = y + face.ascender();
        for (const Line& line : block.lines) {
            int penX = x + lineStartX(block, line, horizontal);
            for (char32_t ch : line.text) {
                if (pass == 0) {
                    strokeGlyph(face, stroker, ch, penX, baseline, *strokePaint, canvas);
                } else {
                    fillGlyph(face, ch, penX, baseline, fillPaint, canvas);
                }
                // The pen moves on even when the glyph could not be drawn, so both passes put the
                // following glyphs in the same places.
                penX += face.advance(ch);
            }
            baseline += face.lineHeight();
        }
    }
}

// The shrink search of overflow 2: one size unit at a time until the text fits the box, a box side of
// 0 taking the measured value so that it never forces shrinking.
TextBlock shrinkToBox(SystemFontFace* face, const std::u32string& text, int boxWidth, int boxHeight, bool wrap) {
    // Starting one over the box and one size up makes the loop run at least once and try the
    // current size first: from 20, text that fits at 18 is laid out at 20, 19 and 18. After a fit
    // the face stays at the fitting size, which drawBlock relies on. If no size fits, the last
    // layout measured is returned.
    int actualWidth = boxWidth + 1;
    int actualHeight = boxHeight + 1;
    int size = face->size() + 1;
    TextBlock best;
    while (actualWidth > boxWidth || actualHeight > boxHeight) {
        --size;
        if (size <= 0) break;
        if (!face->setSize(size)) continue;
        TextBlock measured = layout(*face, text, wrap ? boxWidth : LineWrap::kUnlimited);
        // An empty layout would pass as a fit, so it is skipped. Text that measures nothing at any
        // size runs down to size 0 and returns an empty block.
        if (measured.width == 0 || measured.height == 0) continue;
        actualWidth = measured.width;
        actualHeight = measured.height;
        if (boxWidth <= 0) boxWidth = actualWidth;
        if (boxHeight <= 0) boxHeight = actualHeight;
        best = std::move(measured);
    }
    return best;
}

// Overflow 2 may change the face's size; the other modes leave it alone. Only 1 and 2 look at
// enableWrap, while any other value hands the box width to the layout regardless.
TextBlock measure(SystemFontFace* face, const std::u32string& text, const FontDefinition& def, int boxWidth,
                  int boxHeight) {
    if (def.overflow == 2) return shrinkToBox(face, text, boxWidth, boxHeight, def.enableWrap);
    if (def.overflow == 1) return layout(*face, text, def.enableWrap ? boxWidth : LineWrap::kUnlimited);
    return layout(*face, text, boxWidth);
}

// 3 centres, 2 puts the text at the bottom, anything else at the top. The result may be negative:
// text 80 high centred in a bitmap 50 high starts at -15 and loses rows at both ends.
int startY(int vertical, int bitmapHeight, int textHeight) {
    if (vertical == 3) return (bitmapHeight - textHeight) / 2;
    if (vertical == 2) return bitmapHeight - textHeight;
    return 0;
}

int startX(int horizontal, int bitmapWidth, int textWidth) {
    if (horizontal == 2) return bitmapWidth - textWidth;
    if (horizontal == 3) return (bitmapWidth - textWidth) / 2;
    return 0;
}

// Null means no stroke is drawn, whether none was asked for or FreeType failed; otherwise the
// caller must end it with FT_Stroker_Done. The radius is in 1/64 pixel, so a stroke size of 3
// gives 96, or 1.5 pixels on each side of the outline.
FT_Stroker makeStroker(const FontDefinition& def) {
    if (!def.stroke.strokeEnabled || def.stroke.strokeSize <= 0) return nullptr;
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(SystemFontFace::library(), &stroker) != 0) return nullptr;
    // The stroke straddles the outline: its whole width is the stroke size.
    const auto radius = static_cast<FT_Fixed>(def.stroke.strokeSize * 0.5f * 64.0f);
    FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    return stroker;
}

}  // namespace

// Each refusal returns empty data and leaves width, height and the premultiplied flag as the
// caller had them; they are written only on success.
Data Device::getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                   int& width, int& height, bool& hasPremultipliedAlpha) {
    Data result;
    if (!text) return result;
    std::string utf8(text);
    std::string valid;
    // utf8to32 throws on malformed input, so bad sequences are swapped for the replacement
    // character first.
    utf8::replace_invalid(utf8.begin(), utf8.end(), std::back_inserter(valid));
    std::u32string utf32;
    utf8::utf8to32(valid.begin(), valid.end(), std::back_inserter(utf32));

    SystemFontFace face;
    if (!face.open(textDefinition.fontName, textDefinition.fontSize)) return result;

    // Fractions are dropped and negative sides become 0, which means that side has no box and
    // follows the text.
    const int boxWidth = std::max(0, static_cast<int>(textDefinition.dimensions.width));
    const int boxHeight = std::max(0, static_cast<int>(textDefinition.dimensions.height));
    const TextBlock block = measure(&face, utf32, textDefinition, boxWidth, boxHeight);
    if (block.width <= 0 || block.height <= 0) return result;

    const int bitmapWidth = boxWidth ? boxWidth : block.width;
    const int bitmapHeight = boxHeight ? boxHeight : block.height;
    // The low four bits hold the horizontal alignment and the next four the vertical one: 0x32 is
    // right (2) and vertically centred (3).
    const int alignBits = static_cast<int>(align);
    const int horizontal = alignBits & 0x0f;
    const int vertical = (alignBits >> 4) & 0x0f;

    // A bitmap no texture can take is refused before its bytes are asked for.
    const int maxSide = Configuration::getInstance()->getMaxTextureSize();
    if (maxSide > 0 && (bitmapWidth > maxSide || bitmapHeight > maxSide)) return result;
    std::unique_ptr<Canvas> canvas = Canvas::create(bitmapWidth, bitmapHeight);
    if (!canvas) return result;
    FT_Stroker stroker = makeStroker(textDefinition);
    const Paint strokePaint = paintOf(textDefinition.stroke.strokeColor, textDefinition.stroke.strokeAlpha);
    drawBlock(face, block, startX(horizontal, bitmapWidth, block.width),
              startY(vertical, bitmapHeight, block.height), stroker, stroker ? &strokePaint : nullptr,
              paintOf(textDefinition.fontFillColor, textDefinition.fontAlpha), horizontal, canvas.get());
    if (stroker) FT_Stroker_Done(stroker);

    unsigned char* bytes = canvas->release();
    result.fastSet(bytes, static_cast<ssize_t>(bitmapWidth) * bitmapHeight * 4);
    width = bitmapWidth;
    height = bitmapHeight;
    hasPremultipliedAlpha = true;
    return result;
}

NS_CC_END
