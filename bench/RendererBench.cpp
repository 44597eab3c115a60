// Cost of one frame of the 2D batching path: staging, CPU vertex transform, upload and draw calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "base/Director.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"

#include "HeadlessContext.h"

USING_NS_CC;

namespace {

GLContextProvider* context() {
    static GLContextProvider* gl = [] {
        GLContextProvider* provider = headlessContext();
        if (provider) glBindFramebuffer(GL_FRAMEBUFFER, provider->getDefaultFramebuffer());
        return provider;
    }();
    return gl;
}

// Renders `quadCount` one-quad commands a frame; `textures` distinct textures alternate, so 1 gives one
// draw call per frame and 2 gives one per command.
void renderQuads(benchmark::State& state, int textures) {
    if (!context()) {
        state.SkipWithError("no headless GL context");
        return;
    }
    const int quadCount = static_cast<int>(state.range(0));
    Renderer renderer;
    renderer.initGLView();
    GLProgramState* programState =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
    std::vector<V3F_C4B_T2F_Quad> quads(quadCount);
    std::vector<QuadCommand> commands(quadCount);
    Mat4 transform;
    Mat4::createTranslation(0.001f, 0.002f, 0, &transform);

    for (auto _ : state) {
        for (int i = 0; i < quadCount; ++i) {
            commands[i].init(0, 1 + i % textures, programState, BlendFunc::ALPHA_PREMULTIPLIED, &quads[i], 1,
                             transform, 0);
            renderer.addCommand(&commands[i]);
        }
        renderer.render();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * quadCount);
}

void BM_RenderBatchedQuads(benchmark::State& state) {
    renderQuads(state, 1);
}
void BM_RenderUnbatchedQuads(benchmark::State& state) {
    renderQuads(state, 2);
}

}  // namespace

BENCHMARK(BM_RenderBatchedQuads)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderUnbatchedQuads)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
