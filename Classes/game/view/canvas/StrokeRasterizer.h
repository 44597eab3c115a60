#pragma once

#include <agg_color_rgba.h>
#include <agg_path_storage.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_rendering_buffer.h>

#include <cstdint>
#include <vector>

#include "math/Vec2.h"

// The canvas's CPU side: stroke outlines and dots accumulated in an AGG anti-aliasing rasteriser and
// rendered into a premultiplied RGBA pixel buffer (row 0 at the top of the canvas), with the band of
// rows touched since the last upload. Long strokes are rendered piece by piece: one pass over a
// polyline of many thousand points costs far more than its pieces, and past the rasteriser's cell
// limit the end of the stroke would be lost.
class StrokeRasterizer {
public:
    using Rasterizer = agg::rasterizer_scanline_aa<agg::rasterizer_sl_clip<agg::ras_conv_int>>;

    // Pixels touched since the last upload: min x, min y, max x, max y; empty when min > max.
    struct DirtyRect {
        float minX = 0;
        float minY = 0;
        float maxX = 0;
        float maxY = 0;
    };

    StrokeRasterizer() = default;
    ~StrokeRasterizer();
    StrokeRasterizer(const StrokeRasterizer&) = delete;
    StrokeRasterizer& operator=(const StrokeRasterizer&) = delete;

    // A zeroed buffer of allocWidth x allocHeight pixels whose first pixelWidth x pixelHeight are
    // drawn; rows are uploadWidth pixels apart. False when the sizes are not usable or memory is short.
    bool init(int pixelWidth, int pixelHeight, int uploadWidth, int uploadHeight, int allocWidth, int allocHeight);

    // Most points of a piece of a long stroke rendered in one pass.
    static constexpr unsigned kPiecePoints = 256;

    // A polyline in points, stroked at width pixels with round caps and joins; fewer than two points
    // add nothing. Points are scaled by the content scale. Parts lying far outside the buffer are cut
    // off before they reach the rasteriser, whose fixed-point coordinates cannot hold them.
    void addStroke(const std::vector<cocos2d::Vec2>& points, float scale, double width);
    // Filled circles of diameter width pixels at the given centres in points; dots that cannot touch
    // the buffer are left out.
    void addDots(const std::vector<cocos2d::Vec2>& centres, float scale, double width);

    // The RGBA colour of an RGB565 value at an opacity: white is always opaque.
    static agg::rgba8 strokeColor(unsigned rgb565, float opacity);
    // Renders what was added (solid over the buffer when opaque, with the maximum-alpha rule
    // otherwise), grows the dirty band and empties the rasteriser. width picks the scanline type.
    void render(const agg::rgba8& colour, double width);
    void clearBuffer();
    // Rows [top, bottom) of the buffer back to transparent.
    void clearRows(int top, int bottom);

    const DirtyRect& getDirtyRect() const { return m_dirty; }
    // The rows to upload, [top, bottom), one row of margin on each side, within the upload height;
    // false when nothing was touched.
    bool getDirtyBand(int& top, int& bottom) const;
    void resetDirtyRect();

    unsigned char* getBuffer() const { return m_buffer; }
    int getPixelWidth() const { return m_pixelWidth; }
    int getPixelHeight() const { return m_pixelHeight; }
    int getUploadWidth() const { return m_uploadWidth; }
    int getUploadHeight() const { return m_uploadHeight; }

private:
    // A run of vertices of the stroke path, rendered in one pass, at one width.
    struct Piece {
        unsigned begin = 0;
        unsigned end = 0;
        double width = 0;
    };

    // The area, in pixels, outside of which an outline of this width cannot touch the buffer.
    void outlineBox(double width, double box[4]) const;
    void addSegment(const double from[2], const double to[2], double width);
    void repeatSeam(unsigned end, double width);
    void addPiece(const Piece& piece);
    void renderPass(const agg::rgba8& colour, double width);
    void renderOpaquePieces(const agg::rgba8& colour);
    void gatherCoverage();
    void calculateDirtyArea();
    template <class Scanline>
    void renderWith(const agg::rgba8& colour);

    Rasterizer m_rasterizer;
    agg::rendering_buffer m_renderingBuffer;
    // Stroke outlines wait here, cut into pieces, until they are rendered.
    agg::path_storage m_path;
    std::vector<Piece> m_pieces;
    // The columns [begin, end) of a row of the coverage that a stroke touched.
    struct CoveredRow {
        int begin = 0;
        int end = 0;
    };
    // Coverage of an opaque stroke of several pieces, one byte a pixel, zero outside the touched
    // columns of each row.
    std::vector<agg::int8u> m_coverage;
    std::vector<CoveredRow> m_coveredRows;
    unsigned char* m_buffer = nullptr;
    int m_pixelWidth = 0;
    int m_pixelHeight = 0;
    int m_uploadWidth = 0;
    int m_uploadHeight = 0;
    DirtyRect m_dirty;
};
