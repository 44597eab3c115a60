// Live drawing through the drawing area as the player does it: one touch move per 60 Hz frame along
// finger-like paths, with a target that records every command into a drawing track, at content scales
// 2 and 4 and each of the four pen sizes of a 320-point canvas. Each frame is timed from the touch
// move to the rows of the canvas handed to GL (the pencil's smoothing, the surface's queue, the AGG
// pass and the upload of the dirty band), and the median and 99th percentile are printed as a share
// of the 16.7 ms frame. The same segments rendered by a bare AGG loop (stroke, rasterise, blend into a
// buffer of the same size) give the floor. Goal: a frame's work under a quarter of the frame.

#include <GLES2/gl2.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_base.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_p.h>
#include <agg_scanline_u.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "HeadlessStage.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Touch.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/canvas/GLAndroidSurface.h"
#include "game/view/canvas/IDrawingSurface.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/PencilTool.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/Renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kCanvasWidth = 320;
constexpr float kCanvasHeight = 333;
constexpr int kStrokes = 20;
constexpr int kMovesPerStroke = 30;
constexpr double kFrameMs = 1000.0 / 60;

// Finger-like strokes in canvas points: steps of 3 to 10 points in a slowly turning direction.
std::vector<std::vector<cocos2d::Vec2>> paths() {
    uint32_t seed = 4242;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<std::vector<cocos2d::Vec2>> out;
    for (int s = 0; s < kStrokes; ++s) {
        std::vector<cocos2d::Vec2> path;
        float x = 20 + next() * (kCanvasWidth - 40);
        float y = 20 + next() * (kCanvasHeight - 40);
        float heading = next() * 6.2832f;
        path.emplace_back(std::round(x), std::round(y));
        for (int i = 0; i < kMovesPerStroke; ++i) {
            heading += (next() - 0.5f) * 0.8f;
            const float step = 3 + next() * 7;
            x = std::clamp(x + step * std::cos(heading), 1.0f, kCanvasWidth - 1);
            y = std::clamp(y + step * std::sin(heading), 1.0f, kCanvasHeight - 1);
            path.emplace_back(std::round(x), std::round(y));
        }
        out.push_back(std::move(path));
    }
    return out;
}

// The drawing board's recorder behind the area.
class RecordingTarget : public cocos2d::Ref {
public:
    RecordingTarget() { recorder.startRecording(); }
    void record(DrawingCommand* command) { recorder.recordCommand(command); }
    DrawingRecorder recorder;
};

struct Percentiles {
    double median = 0;
    double p99 = 0;
};

Percentiles percentiles(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    Percentiles p;
    if (ms.empty()) return p;
    p.median = ms[ms.size() / 2];
    p.p99 = ms[std::min(ms.size() - 1, static_cast<size_t>(std::ceil(ms.size() * 0.99)) - 1)];
    return p;
}

void report(benchmark::State& state, const std::vector<double>& frames) {
    const Percentiles p = percentiles(frames);
    state.counters["median_ms"] = p.median;
    state.counters["p99_ms"] = p.p99;
    state.counters["median_frame_%"] = 100 * p.median / kFrameMs;
    state.counters["p99_frame_%"] = 100 * p.p99 / kFrameMs;
    state.counters["moves"] = static_cast<double>(frames.size());
}

double since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// This thread's processor time in milliseconds: on a busy machine the wall clock also counts the time
// other programs had the processor.
double threadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

void reportPart(benchmark::State& state, const char* name, const std::vector<double>& ms) {
    const Percentiles p = percentiles(ms);
    state.counters[std::string(name) + "_median_%"] = 100 * p.median / kFrameMs;
    state.counters[std::string(name) + "_p99_%"] = 100 * p.p99 / kFrameMs;
}

// Arguments: content scale, pen size index.
void BM_DrawingAreaLiveMove(benchmark::State& state) {
    if (!headlessStage(static_cast<int>(kCanvasWidth), static_cast<int>(kCanvasHeight))) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const float scale = static_cast<float>(state.range(0));
    const int sizeIndex = static_cast<int>(state.range(1));
    cocos2d::Director* director = cocos2d::Director::getInstance();
    director->setContentScaleFactor(scale);
    cocos2d::Scene* scene = director->getRunningScene();
    auto* target = new RecordingTarget();
    DrawingArea* area = DrawingArea::drawingAreaWithSize(cocos2d::Size(kCanvasWidth, kCanvasHeight));
    scene->addChild(area);
    area->reset();
    area->resizeDrawingArea(cocos2d::Size(kCanvasWidth, kCanvasHeight), 0);
    area->setDrawingTarget(target, static_cast<DrawingArea::TargetFunction>(&RecordingTarget::record));
    area->setIsInteractive(true);
    area->setToolSize(DrawingToolSize::getToolSizeAt(sizeIndex), true);
    director->drawScene();
    cocos2d::Renderer* renderer = director->getRenderer();
    const float offsetY = director->getVisibleSize().height - area->getContentSize().height;
    std::vector<double> frames;
    std::vector<double> cpu;
    std::vector<double> moves;
    std::vector<double> uploads;
    cocos2d::Touch touch;
    for (auto _ : state) {
        for (const auto& path : paths()) {
            touch.setTouchInfo(0, path[0].x, path[0].y + offsetY);
            area->onTouchBegan(&touch, nullptr);
            director->drawScene();
            for (size_t i = 1; i < path.size(); ++i) {
                touch.setTouchInfo(0, path[i].x, path[i].y + offsetY);
                const double cpuStart = threadMs();
                const Clock::time_point start = Clock::now();
                area->onTouchMoved(&touch, nullptr);
                const double moved = since(start);
                renderer->render();
                frames.push_back(since(start));
                cpu.push_back(threadMs() - cpuStart);
                moves.push_back(moved);
                uploads.push_back(frames.back() - moved);
                // The rest of the frame: the scene is drawn, and the GPU has the time until the next
                // display tick to finish it, as a device's has.
                director->drawScene();
                glFinish();
            }
            area->onTouchEnded(&touch, nullptr);
            for (int f = 0; f < 3; ++f) director->drawScene();
        }
    }
    report(state, frames);
    reportPart(state, "cpu", cpu);
    reportPart(state, "move", moves);
    reportPart(state, "upload", uploads);
    scene->removeAllChildren();
    director->drawScene();
    target->release();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
}

// Collects the segments and dots the pencil asks for, per move.
class SegmentRecorder : public IDrawingSurface {
public:
    struct Shape {
        bool dot;
        double x0, y0, x1, y1;
    };
    std::vector<Shape> shapes;
    float size = 1;
    double penX = 0;
    double penY = 0;

    void moveTo(float x, float y) override {
        penX = x;
        penY = y;
    }
    void lineTo(float x, float y) override {
        shapes.push_back(Shape{false, penX, penY, x, y});
        penX = x;
        penY = y;
    }
    void drawCircle(float x, float y) override { shapes.push_back(Shape{true, x, y, x, y}); }
    void drawCircle(float x, float y, float) override { drawCircle(x, y); }
    void lineToTextureFill(float, float, KDTexture*) override {}
    void drawCircleTextureFill(float, float, KDTexture*) override {}
    void drawCircleTextureFill(float, float, float, KDTexture*) override {}
    void drawRect(float, float, float, float) override {}
    void clear(unsigned) override {}
    void flush() override {}
    void drawTexture(KDTexture*, float, float, float, float, bool, float) override {}
    void begin() override {}
    void end() override {}
    void setToolColor(unsigned) override {}
    unsigned getToolColor() override { return 0; }
    void setToolSize(float s) override { size = s; }
    float getToolSize() override { return size; }
    void highlighterModeEnabled(bool) override {}
    unsigned getClearColor() override { return 0xFFFF; }
    float getWidth() override { return kCanvasWidth; }
    float getHeight() override { return kCanvasHeight; }
    float getPenLocationX() override { return 0; }
    float getPenLocationY() override { return 0; }
    void fadingInkModeEnabled(bool) override {}
    void reInitDrawingBrushes() override {}
    void isInteractive(bool) override {}
};

// The same segments, each rendered on its own by AGG straight into a buffer of the canvas's pixels.
void BM_BareAggLiveMove(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    const int sizeIndex = static_cast<int>(state.range(1));
    DrawingToolSize::ComputeMinMaxPenSize(static_cast<int>(kCanvasWidth));
    const double width =
        scale * DrawingToolSize::scaleSizeToScreen(DrawingToolSize::getToolSizeAt(sizeIndex), kCanvasWidth);
    const int w = static_cast<int>(kCanvasWidth * scale);
    const int h = static_cast<int>((kCanvasHeight + 2) * scale);
    std::vector<unsigned char> buffer(static_cast<size_t>(w) * h * 4);
    agg::rendering_buffer rows(buffer.data(), w, h, w * 4);
    using Format = agg::pixfmt_alpha_blend_rgba<agg::blender_rgba_pre<agg::rgba8, agg::order_rgba>,
                                                agg::rendering_buffer>;
    Format pixels(rows);
    agg::renderer_base<Format> base(pixels);
    agg::rasterizer_scanline_aa<> rasterizer;
    agg::scanline_p8 scanline;
    std::vector<double> frames;
    for (auto _ : state) {
        for (const auto& path : paths()) {
            std::unique_ptr<PencilTool> pencil(PencilTool::create(""));
            SegmentRecorder segments;
            pencil->onTouchDown(path[0].x + 1, path[0].y + 1, &segments);
            segments.shapes.clear();
            for (size_t i = 1; i < path.size(); ++i) {
                pencil->onTouchMove(path[i].x, path[i].y, &segments);
                const Clock::time_point start = Clock::now();
                for (const auto& s : segments.shapes) {
                    agg::path_storage line;
                    line.move_to(s.x0 * scale, s.y0 * scale);
                    line.line_to(s.x1 * scale, s.y1 * scale);
                    agg::conv_stroke<agg::path_storage> stroke(line);
                    stroke.width(width);
                    stroke.line_cap(agg::round_cap);
                    stroke.line_join(agg::round_join);
                    rasterizer.add_path(stroke);
                    agg::render_scanlines_aa_solid(rasterizer, scanline, base, agg::rgba8(0, 0, 0, 255));
                }
                frames.push_back(since(start));
                segments.shapes.clear();
            }
        }
    }
    report(state, frames);
}

void sizesAndScales(benchmark::internal::Benchmark* b) {
    for (int scale : {2, 4}) {
        for (int size = 0; size < 4; ++size) b->Args({scale, size});
    }
}

}  // namespace

BENCHMARK(BM_DrawingAreaLiveMove)->Apply(sizesAndScales)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareAggLiveMove)->Apply(sizesAndScales)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
