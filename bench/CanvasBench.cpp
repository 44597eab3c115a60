// The canvas rasteriser against Cairo, the usual anti-aliased 2D library on Linux, and against a bare
// AGG scanline loop without any of the canvas's own work (the limit). All three draw the same
// strokes: round caps and joins, anti-aliased, at the four pen sizes of a 480-point canvas at content
// scale 2. Live drawing is measured as the canvas does it, a few segments per frame with each frame's
// band of rows copied and uploaded into a GL texture, opaque and translucent, against Cairo doing the
// same. Two more lines measure one stroke of many points, and a fast replay of a drawing full of ink
// through the canvas itself.

#include <GLES2/gl2.h>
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
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"
#include "game/view/canvas/GLAndroidSurface.h"
#include "game/view/canvas/StrokeRasterizer.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"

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

// A director over the headless GL context, with a texture of the canvas's pixel size to upload into.
class GLStage {
public:
    static GLStage* get() {
        static GLStage* stage = [] {
            auto* s = new GLStage();
            return s->init() ? s : nullptr;
        }();
        return stage;
    }

    GLuint texture() const { return _texture; }

    // The rows [top, bottom) of a buffer of rows of kPixelWidth pixels, copied as the canvas copies
    // them (the upload waits for the renderer), then sent to the texture.
    void upload(const unsigned char* pixels, int top, int bottom) {
        const size_t rowBytes = static_cast<size_t>(kPixelWidth) * 4;
        const unsigned char* from = pixels + static_cast<size_t>(top) * rowBytes;
        std::vector<unsigned char> rows(from, from + static_cast<size_t>(bottom - top) * rowBytes);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, kPixelWidth, bottom - top, GL_RGBA, GL_UNSIGNED_BYTE,
                        rows.data());
    }

private:
    bool init() {
        cocos2d::GLContextAttributes attributes;
        attributes.width = kPixelWidth;
        attributes.height = kPixelHeight;
        _gl = cocos2d::GLContextProvider::create(attributes, "headless");
        if (!_gl) return false;
        _gl->makeCurrent();
        cocos2d::GLSurfaceView* surface = cocos2d::GLSurfaceView::createWithProvider(_gl.get());
        if (!surface) return false;
        surface->retain();
        cocos2d::GLViewImpl* view = cocos2d::GLViewImpl::createWithEAGLView(surface);
        if (!view) return false;
        cocos2d::Director* director = cocos2d::Director::getInstance();
        director->setOpenGLView(view);
        director->setContentScaleFactor(kScale);
        director->runWithScene(cocos2d::Scene::create());
        director->drawScene();
        glGenTextures(1, &_texture);
        glBindTexture(GL_TEXTURE_2D, _texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kPixelWidth, kPixelHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        return true;
    }

    std::unique_ptr<cocos2d::GLContextProvider> _gl;
    GLuint _texture = 0;
};

agg::rgba8 liveColour(const Stroke& stroke, bool translucent) {
    agg::rgba8 colour = stroke.colour;
    if (translucent) colour.a = 63;  // the highlighter
    return colour;
}

// As live drawing renders it: a few segments per frame, each piece rendered on its own, and its band
// of rows copied and uploaded. Argument: 1 for translucent (highlighter) strokes.
void BM_CanvasLiveDrawing(benchmark::State& state) {
    GLStage* stage = GLStage::get();
    if (!stage) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const bool translucent = state.range(0) != 0;
    StrokeRasterizer raster;
    raster.init(kPixelWidth, kPixelHeight, kPixelWidth, kPixelHeight, kPixelWidth, kPixelHeight);
    std::vector<cocos2d::Vec2> piece;
    for (auto _ : state) {
        raster.clearBuffer();
        for (const Stroke& stroke : strokes()) {
            const agg::rgba8 colour = liveColour(stroke, translucent);
            for (size_t i = 0; i + 1 < stroke.points.size(); i += 2) {
                piece.assign(stroke.points.begin() + static_cast<long>(i),
                             stroke.points.begin() + static_cast<long>(std::min(i + 3, stroke.points.size())));
                raster.addStroke(piece, kScale, stroke.width);
                raster.render(colour, stroke.width);
                int top = 0;
                int bottom = 0;
                if (raster.getDirtyBand(top, bottom)) stage->upload(raster.getBuffer(), top, bottom);
                raster.resetDirtyRect();
            }
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * kSegmentsPerStroke);
}

// Cairo doing what the canvas does live: the same pieces, and the band each touched copied and
// uploaded. Translucent strokes blend over (Cairo has no maximum-alpha rule), which costs it less.
void BM_CairoLiveDrawing(benchmark::State& state) {
    GLStage* stage = GLStage::get();
    if (!stage) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const bool translucent = state.range(0) != 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kPixelWidth, kPixelHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (auto _ : state) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        for (const Stroke& stroke : strokes()) {
            const agg::rgba8 colour = liveColour(stroke, translucent);
            cairo_set_source_rgba(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, colour.a / 255.0);
            cairo_set_line_width(cr, stroke.width);
            for (size_t i = 0; i + 1 < stroke.points.size(); i += 2) {
                const size_t end = std::min(i + 3, stroke.points.size());
                cairo_move_to(cr, stroke.points[i].x * kScale, stroke.points[i].y * kScale);
                for (size_t j = i + 1; j < end; ++j) {
                    cairo_line_to(cr, stroke.points[j].x * kScale, stroke.points[j].y * kScale);
                }
                double x0 = 0;
                double y0 = 0;
                double x1 = 0;
                double y1 = 0;
                cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
                cairo_stroke(cr);
                cairo_surface_flush(surface);
                const int top = std::clamp(static_cast<int>(y0) - 1, 0, kPixelHeight);
                const int bottom = std::clamp(static_cast<int>(y1) + 2, 0, kPixelHeight);
                if (top < bottom) stage->upload(cairo_image_surface_get_data(surface), top, bottom);
            }
        }
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kStrokes * kSegmentsPerStroke);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// One stroke of many points (argument), back and forth across the canvas: the cost per point should
// not grow with the length of the stroke.
void BM_CanvasLongStroke(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<cocos2d::Vec2> points;
    uint32_t seed = 99;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    float x = kCanvasWidth / 2;
    float y = kCanvasHeight / 2;
    float heading = 0;
    for (int i = 0; i < count; ++i) {
        heading += (next() - 0.5f) * 0.8f;
        x = std::clamp(x + 8 * std::cos(heading), 0.0f, kCanvasWidth);
        y = std::clamp(y + 8 * std::sin(heading), 0.0f, kCanvasHeight);
        points.emplace_back(x, y);
    }
    StrokeRasterizer raster;
    raster.init(kPixelWidth, kPixelHeight, kPixelWidth, kPixelHeight, kPixelWidth, kPixelHeight);
    for (auto _ : state) {
        raster.clearBuffer();
        raster.addStroke(points, kScale, 12);
        raster.render(agg::rgba8(20, 20, 20, 255), 12);
        raster.resetDirtyRect();
        benchmark::DoNotOptimize(raster.getBuffer());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Bytes allocated, counting the large blocks malloc maps on their own.
double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

// A fast replay of a drawing full of ink through the canvas: 1,700 strokes of 60 points, each ended
// as the board ends a stroke (flush, then an undo screen), queued at once as a kept drawing brought
// back queues them. The canvas spreads them over frames; each frame is its update, the scene drawn
// and the GPU finished. Reports the frames' times and the updates' alone (the canvas's own work, which
// its frame budget bounds), median and slowest, the number of frames and the most memory an update left
// held for the renderer.
void BM_CanvasFastReplay(benchmark::State& state) {
    GLStage* stage = GLStage::get();
    if (!stage) {
        state.SkipWithError("no headless GL context");
        return;
    }
    cocos2d::Director* director = cocos2d::Director::getInstance();
    GLAndroidSurface* surface = GLAndroidSurface::create(cocos2d::Size(kCanvasWidth, kCanvasHeight));
    director->getRunningScene()->addChild(surface);
    director->drawScene();
    uint32_t seed = 5;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    double heldBytes = 0;
    std::vector<double> frameTimes;
    std::vector<double> updateTimes;
    size_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        surface->setSurfaceSize(cocos2d::Size(kCanvasWidth, kCanvasHeight));
        cocos2d::__NotificationCenter::getInstance()->postNotification(GLDrawingSurface::kStartFastPlay);
        surface->setToolSize(12);
        for (int s = 0; s < 1700; ++s) {
            surface->setToolColor(static_cast<unsigned>(next() * 65535));
            float x = next() * kCanvasWidth;
            float y = next() * kCanvasHeight;
            surface->moveTo(x, y);
            for (int i = 0; i < 59; ++i) {
                x = std::clamp(x + (next() - 0.5f) * 40, 0.0f, kCanvasWidth);
                y = std::clamp(y + (next() - 0.5f) * 40, 0.0f, kCanvasHeight);
                surface->lineTo(x, y);
            }
            surface->flush();
            surface->saveScreen();
        }
        state.ResumeTiming();
        frames = 0;
        while (!surface->getQueue().empty()) {
            // The update frees the queue's list nodes as it runs them; they are counted back in.
            const size_t queued = surface->getQueue().size();
            const auto start = std::chrono::steady_clock::now();
            const double before = heapInUse();
            surface->update(1.0f / 60);
            const std::chrono::duration<double, std::milli> update = std::chrono::steady_clock::now() - start;
            updateTimes.push_back(update.count());
            const size_t ran = queued - surface->getQueue().size();
            const double queueBytes =
                static_cast<double>(ran) *
                static_cast<double>((sizeof(GLSurfaceCommand) + 2 * sizeof(void*) + 8 + 15) / 16 * 16);
            heldBytes = std::max(heldBytes, heapInUse() - before + queueBytes);
            director->drawScene();
            glFinish();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            frameTimes.push_back(took.count());
            ++frames;
        }
    }
    state.counters["held_MB"] = heldBytes / (1024.0 * 1024.0);
    // The median and the slowest: a machine busy with other work stretches a few frames of any program.
    auto rank = [](std::vector<double> times, double at) {
        if (times.empty()) return 0.0;
        std::sort(times.begin(), times.end());
        return times[static_cast<size_t>(at * static_cast<double>(times.size() - 1))];
    };
    state.counters["frame_ms_median"] = rank(frameTimes, 0.5);
    state.counters["frame_ms_max"] = rank(frameTimes, 1.0);
    state.counters["update_ms_median"] = rank(updateTimes, 0.5);
    state.counters["update_ms_max"] = rank(updateTimes, 1.0);
    state.counters["frames"] = static_cast<double>(frames);
    surface->removeFromParent();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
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
        if (ours <= 0 || cairo <= 0 || bare <= 0) return;
        printf("\n%d strokes, %d segments, %d x %d pixels\n", kStrokes, kStrokes * kSegmentsPerStroke, kPixelWidth,
               kPixelHeight);
        printf("ours/Cairo    %.3f  (goal <= 1.0)\n", ours / cairo);
        printf("ours/bare AGG %.3f  (goal <= 1.3)\n", ours / bare);
        for (const char* arg : {"0", "1"}) {
            const double live = find(std::string("BM_CanvasLiveDrawing/") + arg);
            const double cairoLive = find(std::string("BM_CairoLiveDrawing/") + arg);
            if (live > 0 && cairoLive > 0) {
                printf("live drawing, %s, with band copy and upload: ours/Cairo %.3f\n",
                       arg[0] == '1' ? "translucent" : "opaque", live / cairoLive);
            }
        }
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
BENCHMARK(BM_CanvasLiveDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoLiveDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasLongStroke)->Arg(600)->Arg(6000)->Arg(60000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFastReplay)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
