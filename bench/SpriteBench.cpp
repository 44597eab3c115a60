// Sprites against a peer: N textured, alpha-blended sprites cut from one sheet, all moving every frame,
// drawn by this engine (Director + Scene + Sprite through the batching renderer) and by SDL2's own
// accelerated 2D renderer on its GLES2 backend (SDL_Renderer, which batches too). Both draw into a window
// of SDL's offscreen video driver of the same size, in the same process.
//
// A frame is timed from moving the sprites to a presented image whose pixels are finished: both read one
// pixel back before presenting, which waits for the rasteriser.
//
// BM_EngineCpu times the engine's own side of a frame (scheduler step, visit, sort, CPU vertex transform,
// batching, buffer upload and draw submission) with the draw calls themselves skipped, so neither the
// driver's vertex stage nor the rasteriser is counted.
//
// At the end a table gives this engine's frame time over SDL's at every N.
#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "platform/Image.h"
#include "platform/linux/GLContextProvider.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

USING_NS_CC;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSheetSize = 128;

bool g_skipDraws = false;

}  // namespace

// The engine's draw calls land here (the engine is linked into this program); SDL looks its GL entry
// points up at run time and is not affected.
extern "C" GL_APICALL void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type,
                                                      const void* indices) {
    using Fn = void (*)(GLenum, GLsizei, GLenum, const void*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glDrawElements"));
    if (g_skipDraws) return;
    real(mode, count, type, indices);
}

namespace {

// ---------------------------------------------------------------------------------------------
// The shared scene: one sheet of eight frames with soft alpha, and N sprites bouncing around.

struct SheetRect {
    int x, y, w, h;
};

const std::vector<SheetRect>& sheetRects() {
    static const std::vector<SheetRect> rects = {{0, 0, 16, 16},   {16, 0, 24, 20}, {40, 0, 12, 28},
                                                 {52, 0, 20, 12},  {0, 32, 28, 24}, {28, 32, 18, 18},
                                                 {46, 32, 10, 10}, {56, 32, 22, 26}};
    return rects;
}

std::vector<unsigned char> sheetPixels() {
    std::vector<unsigned char> pixels(kSheetSize * kSheetSize * 4, 0);
    int index = 0;
    for (const SheetRect& r : sheetRects()) {
        for (int y = 0; y < r.h; ++y) {
            for (int x = 0; x < r.w; ++x) {
                unsigned char* p = &pixels[((r.y + y) * kSheetSize + r.x + x) * 4];
                p[0] = static_cast<unsigned char>(60 + 25 * index);
                p[1] = static_cast<unsigned char>(200 - 20 * index);
                p[2] = static_cast<unsigned char>(x * 255 / r.w);
                // A soft edge: blending does real work on every pixel.
                p[3] = static_cast<unsigned char>(128 + 127 * y / r.h);
            }
        }
        ++index;
    }
    return pixels;
}

struct Mover {
    float x, y, vx, vy;
    int frame;
};

std::vector<Mover> makeMovers(int count) {
    std::vector<Mover> movers(count);
    uint32_t seed = 7;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
    };
    for (Mover& m : movers) {
        m.x = next() * kWidth;
        m.y = next() * kHeight;
        m.vx = (next() - 0.5f) * 8;
        m.vy = (next() - 0.5f) * 8;
        m.frame = static_cast<int>(next() * 8) % 8;
    }
    return movers;
}

void step(Mover& m) {
    m.x += m.vx;
    m.y += m.vy;
    if (m.x < 0 || m.x > kWidth) m.vx = -m.vx;
    if (m.y < 0 || m.y > kHeight) m.vy = -m.vy;
}

// ---------------------------------------------------------------------------------------------
// This engine over an SDL offscreen window.

class EngineStage {
public:
    static EngineStage* get() {
        static EngineStage* stage = [] {
            auto* s = new EngineStage();
            return s->init() ? s : nullptr;
        }();
        return stage;
    }

    void makeCurrent() { _gl->makeCurrent(); }

    // A fresh scene of `count` sprites; the previous one is replaced.
    void buildScene(int count) {
        makeCurrent();
        _movers = makeMovers(count);
        _sprites.clear();
        Scene* scene = Scene::create();
        for (const Mover& m : _movers) {
            Sprite* sprite = Sprite::createWithSpriteFrame(_frames[m.frame]);
            sprite->setPosition(m.x, m.y);
            scene->addChild(sprite);
            _sprites.push_back(sprite);
        }
        Director* director = Director::getInstance();
        if (director->getRunningScene()) {
            director->replaceScene(scene);
        } else {
            director->runWithScene(scene);
        }
        // Takes the scene in and warms the buffers up.
        for (int i = 0; i < 3; ++i) frame(false);
    }

    void moveSprites() {
        for (size_t i = 0; i < _movers.size(); ++i) {
            step(_movers[i]);
            _sprites[i]->setPosition(_movers[i].x, _movers[i].y);
        }
    }

    // One frame; with waitForPixels the frame is read back (one pixel) before it is presented.
    void frame(bool waitForPixels) {
        _readBack = waitForPixels;
        Director::getInstance()->drawScene();
    }

    // The engine's side of a frame, in seconds: from the start of the frame to the end of rendering.
    double lastEngineSeconds() const {
        return std::chrono::duration<double>(_renderEnd - _frameStart).count();
    }
    void markFrameStart() { _frameStart = std::chrono::steady_clock::now(); }

    Renderer* renderer() const { return Director::getInstance()->getRenderer(); }

private:
    bool init() {
        GLContextAttributes attributes;
        attributes.width = kWidth;
        attributes.height = kHeight;
        attributes.title = "engine";
        _gl = GLContextProvider::create(attributes, "sdl");
        if (!_gl) return false;
        _gl->makeCurrent();
        GLSurfaceView* surface = GLSurfaceView::createWithProvider(_gl.get());
        if (!surface) return false;
        surface->retain();
        GLViewImpl* view = GLViewImpl::createWithEAGLView(surface);
        if (!view) return false;
        Director* director = Director::getInstance();
        director->setOpenGLView(view);

        const std::vector<unsigned char> pixels = sheetPixels();
        auto* image = new Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), kSheetSize, kSheetSize, 8,
                               false);
        Texture2D* texture = director->getTextureCache()->addImage(image, "/bench_sheet");
        image->release();
        if (!texture) return false;
        for (const SheetRect& r : sheetRects()) {
            SpriteFrame* frame = SpriteFrame::createWithTexture(
                texture, Rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                              static_cast<float>(r.h)));
            frame->retain();
            _frames.push_back(frame);
        }
        // Right after rendering and before presenting: the end of the engine's side, and the read-back.
        director->getEventDispatcher()->addCustomEventListener(
            Director::EVENT_AFTER_DRAW, [this](EventCustom*) {
                _renderEnd = std::chrono::steady_clock::now();
                if (!_readBack) return;
                unsigned char pixel[4];
                glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
                benchmark::DoNotOptimize(pixel[0]);
            });
        return true;
    }

    std::unique_ptr<GLContextProvider> _gl;
    std::vector<SpriteFrame*> _frames;
    std::vector<Mover> _movers;
    std::vector<Sprite*> _sprites;
    bool _readBack = false;
    std::chrono::steady_clock::time_point _frameStart;
    std::chrono::steady_clock::time_point _renderEnd;
};

// ---------------------------------------------------------------------------------------------
// SDL's renderer over another SDL offscreen window of the same size.

class SdlStage {
public:
    static SdlStage* get() {
        static SdlStage* stage = [] {
            auto* s = new SdlStage();
            return s->init() ? s : nullptr;
        }();
        return stage;
    }

    const std::string& driverName() const { return _driver; }

    void buildScene(int count) {
        _movers = makeMovers(count);
        for (int i = 0; i < 3; ++i) frame();
    }

    void moveSprites() {
        for (Mover& m : _movers) step(m);
    }

    void frame() {
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
        SDL_RenderClear(_renderer);
        const std::vector<SheetRect>& rects = sheetRects();
        for (const Mover& m : _movers) {
            const SheetRect& r = rects[m.frame];
            const SDL_Rect source = {r.x, r.y, r.w, r.h};
            // Centred on the mover like the engine's sprites (anchor in the middle).
            const SDL_FRect target = {m.x - r.w * 0.5f, m.y - r.h * 0.5f, static_cast<float>(r.w),
                                      static_cast<float>(r.h)};
            SDL_RenderCopyF(_renderer, _texture, &source, &target);
        }
        unsigned char pixel[4];
        const SDL_Rect one = {kWidth / 2, kHeight / 2, 1, 1};
        SDL_RenderReadPixels(_renderer, &one, SDL_PIXELFORMAT_ABGR8888, pixel, 4);
        benchmark::DoNotOptimize(pixel[0]);
        SDL_RenderPresent(_renderer);
    }

private:
    bool init() {
        // The engine's stage starts SDL's video first; this window shares it.
        if (!EngineStage::get()) return false;
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengles2");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        _window = SDL_CreateWindow("sdl", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                                   SDL_WINDOW_OPENGL);
        if (!_window) return false;
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
        if (!_renderer) return false;
        SDL_RendererInfo info;
        SDL_GetRendererInfo(_renderer, &info);
        _driver = info.name;
        _texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                     kSheetSize, kSheetSize);
        if (!_texture) return false;
        const std::vector<unsigned char> pixels = sheetPixels();
        SDL_UpdateTexture(_texture, nullptr, pixels.data(), kSheetSize * 4);
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(_texture, SDL_ScaleModeLinear);
        return true;
    }

    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    std::string _driver;
    std::vector<Mover> _movers;
};

// ---------------------------------------------------------------------------------------------

void BM_EngineFrame(benchmark::State& state) {
    EngineStage* stage = EngineStage::get();
    if (!stage) {
        state.SkipWithError("no engine stage (SDL offscreen GLES2 window)");
        return;
    }
    stage->buildScene(static_cast<int>(state.range(0)));
    ssize_t batches = 0;
    for (auto _ : state) {
        stage->moveSprites();
        stage->frame(true);
        batches = stage->renderer()->getDrawnBatches();
    }
    state.counters["draw_calls"] = static_cast<double>(batches);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SdlFrame(benchmark::State& state) {
    SdlStage* stage = SdlStage::get();
    if (!stage) {
        state.SkipWithError("no SDL renderer on the offscreen driver");
        return;
    }
    if (stage->driverName() != "opengles2") {
        state.SkipWithError(("SDL chose the renderer " + stage->driverName()).c_str());
        return;
    }
    stage->buildScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        stage->moveSprites();
        stage->frame();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_EngineCpu(benchmark::State& state) {
    EngineStage* stage = EngineStage::get();
    if (!stage) {
        state.SkipWithError("no engine stage (SDL offscreen GLES2 window)");
        return;
    }
    stage->buildScene(static_cast<int>(state.range(0)));
    g_skipDraws = true;
    for (auto _ : state) {
        stage->moveSprites();
        stage->markFrameStart();
        stage->frame(false);
        state.SetIterationTime(stage->lastEngineSeconds());
    }
    g_skipDraws = false;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Keeps every run's time so that the ratio table can be printed after the console output.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions the median counts; a single run counts as it is.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                _medians.insert(name);
                _milliseconds[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration && !_medians.count(name)) {
                _milliseconds[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatios() const {
        printf("\n%8s %14s %14s %12s %16s\n", "N", "engine ms", "SDL ms", "engine/SDL", "engine CPU ms");
        for (int n : {1000, 10000, 50000}) {
            const double engine = find("BM_EngineFrame/" + std::to_string(n));
            const double sdl = find("BM_SdlFrame/" + std::to_string(n));
            const double cpu = find("BM_EngineCpu/" + std::to_string(n) + "/manual_time");
            if (engine <= 0 || sdl <= 0) continue;
            printf("%8d %14.3f %14.3f %12.3f %16.3f\n", n, engine, sdl, engine / sdl, cpu);
        }
    }

private:
    double find(const std::string& name) const {
        const auto found = _milliseconds.find(name);
        return found == _milliseconds.end() ? -1 : found->second;
    }

    std::map<std::string, double> _milliseconds;
    std::set<std::string> _medians;
};

}  // namespace

BENCHMARK(BM_EngineFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineCpu)->Arg(1000)->Arg(10000)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Both stages draw into windows of SDL's offscreen driver, with or without a display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
