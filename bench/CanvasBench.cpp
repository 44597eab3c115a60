// The canvas rasteriser against Cairo, the usual anti-aliased 2D library on Linux, and against a bare
// AGG scanline loop without any of the canvas's own work (the limit). All three draw the same
// strokes: round caps and joins, anti-aliased, opaque, at the four pen sizes of a 480-point canvas
// at content scale 2.

#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/view/canvas/StrokeRasterizer.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

constexpr float kCanvasWidth = 480;
constexpr float kCanvasHeight = 320;
constexpr float kScale = 2;
constexpr int kPixelWidth = static_cast<int>(kCanvasWidth * kScale);
constexpr int kPixelHeight = static_cast<int>(kCanvasHeight * kScale);
constexpr int kStrokes = 200;
constexpr int kSegmentsPerStroke = 30;

struct Stroke {
    std::vector<cocos2d::Vec2> points;  // in points
    double width = 0;                   // in pixels
    agg::rgba8 colour;
};

// A fixed set of finger-like strokes: each step 4 to 12 points in a slowly turning direction.
const std::vector<Stroke>& strokes() {
    static const std::vector<Stroke> set = [] {
        DrawingToolSize::ComputeMinMaxPenSize(static_cast<int>(kCanvasWidth));
        uint32_t seed = 12345;
        auto next = [&seed]() {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        std::vector<Stroke> out;
        for (int s = 0; s < kStrokes; ++s) {
            Stroke stroke;
            const float size = DrawingToolSize::scaleSizeToScreen(DrawingToolSize::getToolSizeAt(s % 4), kCanvasWidth);
            stroke.width = static_cast<double>(size) * kScale;
            stroke.colour = agg::rgba8(static_cast<agg::int8u>(next() * 255), static_cast<agg::int8u>(next() * 255),
                                       static_cast<agg::int8u>(next() * 255), 255);
            float x = next() * kCanvasWidth;
            float y = next() * kCanvasHeight;
            float heading = next() * 6.2832f;
            stroke.points.emplace_back(x, y);
            for (int i = 0; i < kSegmentsPerStroke; ++i) {
                heading += (next() - 0.5f) * 0.8f;
                const float step = 4 + next() * 8;
                x = std::clamp(x + step * std::cos(heading), 0.0f, kCanvasWidth);
                y = std::clamp(y + step * std::sin(heading), 0.0f, kCanvasHeight);
                stroke.points.emplace_back(x, y);
            }
            out.push_back(std::move(stroke));
        }
        return out;
    }();
    return set;
}

void BM_CanvasRasterizer(benchmark::State& state) {
    StrokeRasterizer raster;
    raster.init(kPixelWidth, kPixelHeight, kPixelWidth, kPixelHeight, kPixelWidth, kPixelHeight);
    for (auto _ : state) {
        raster.clearBuffer();
        for (const Stroke& stroke : strokes()) {
            raster.addStroke(stroke.points, kScale, stroke.width);
            raster.render(stroke.colour, stroke.width);
            raster.resetDirtyRect();
        }
        benchmark::DoNotOptimize(raster.getBuffer());
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * kSegmentsPerStroke);
}

// As live drawing renders it: a few segments per frame, each piece rendered on its own.
void BM_CanvasRasterizerPerFrame(benchmark::State& state) {
    StrokeRasterizer raster;
    raster.init(kPixelWidth, kPixelHeight, kPixelWidth, kPixelHeight, kPixelWidth, kPixelHeight);
    std::vector<cocos2d::Vec2> piece;
    for (auto _ : state) {
        raster.clearBuffer();
        for (const Stroke& stroke : strokes()) {
            for (size_t i = 0; i + 1 < stroke.points.size(); i += 2) {
                piece.assign(stroke.points.begin() + static_cast<long>(i),
                             stroke.points.begin() + static_cast<long>(std::min(i + 3, stroke.points.size())));
                raster.addStroke(piece, kScale, stroke.width);
                raster.render(stroke.colour, stroke.width);
                raster.resetDirtyRect();
            }
        }
        benchmark::DoNotOptimize(raster.getBuffer());
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * kSegmentsPerStroke);
}

void BM_Cairo(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixelWidth, kPixelHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    for (auto _ : state) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        for (const Stroke& stroke : strokes()) {
            cairo_set_source_rgba(cr, stroke.colour.r / 255.0, stroke.colour.g / 255.0, stroke.colour.b / 255.0, 1.0);
            cairo_set_line_width(cr, stroke.width);
            cairo_move_to(cr, stroke.points[0].x * kScale, stroke.points[0].y * kScale);
            for (size_t i = 1; i < stroke.points.size(); ++i) {
                cairo_line_to(cr, stroke.points[i].x * kScale, stroke.points[i].y * kScale);
            }
            cairo_stroke(cr);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * kSegmentsPerStroke);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_BareAgg(benchmark::State& state) {
    std::vector<unsigned char> pixels(static_cast<size_t>(kPixelWidth) * kPixelHeight * 4);
    agg::rendering_buffer buffer(pixels.data(), kPixelWidth, kPixelHeight, kPixelWidth * 4);
    agg::pixfmt_rgba32_pre format(buffer);
    agg::renderer_base<agg::pixfmt_rgba32_pre> base(format);
    agg::rasterizer_scanline_aa<> rasterizer;
    // Clipped to the picture like the canvas's own, so neither rasterises what lies outside.
    rasterizer.clip_box(0, 0, kPixelWidth, kPixelHeight);
    agg::scanline_p8 scanline;
    agg::path_storage path;
    for (auto _ : state) {
        base.clear(agg::rgba8(0, 0, 0, 0));
        for (const Stroke& stroke : strokes()) {
            path.remove_all();
            path.move_to(stroke.points[0].x * kScale, stroke.points[0].y * kScale);
            for (size_t i = 1; i < stroke.points.size(); ++i) {
                path.line_to(stroke.points[i].x * kScale, stroke.points[i].y * kScale);
            }
            agg::conv_stroke<agg::path_storage> outline(path);
            outline.width(stroke.width);
            outline.line_cap(agg::round_cap);
            outline.line_join(agg::round_join);
            rasterizer.add_path(outline);
            agg::render_scanlines_aa_solid(rasterizer, scanline, base, stroke.colour);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * kSegmentsPerStroke);
}

// Keeps every run's time so that the ratios can be printed after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                _medians[name] = true;
                _milliseconds[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && !_medians.count(name)) {
                _milliseconds[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        const double ours = find("BM_CanvasRasterizer");
        const double cairo = find("BM_Cairo");
        const double bare = find("BM_BareAgg");
        const double perFrame = find("BM_CanvasRasterizerPerFrame");
        if (ours <= 0 || cairo <= 0 || bare <= 0) return;
        printf("\n%d strokes, %d segments, %d x %d pixels\n", kStrokes, kStrokes * kSegmentsPerStroke, kPixelWidth,
               kPixelHeight);
        printf("ours/Cairo    %.3f  (goal <= 1.0)\n", ours / cairo);
        printf("ours/bare AGG %.3f  (goal <= 1.3)\n", ours / bare);
        if (perFrame > 0) printf("per frame/bare AGG %.3f\n", perFrame / bare);
    }

private:
    double find(const std::string& name) const {
        const auto found = _milliseconds.find(name);
        return found == _milliseconds.end() ? -1 : found->second;
    }

    std::map<std::string, double> _milliseconds;
    std::map<std::string, bool> _medians;
};

}  // namespace

BENCHMARK(BM_CanvasRasterizer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAgg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasRasterizerPerFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
