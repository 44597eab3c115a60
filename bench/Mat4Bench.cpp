// The node transforms of every frame go through the matrix product, the inverse and the 4-vector
// transform; these measure them on a batch of node-like matrices.
#include <benchmark/benchmark.h>

#include <vector>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

using namespace cocos2d;

namespace {

// Times three matrix operations on transforms built like those of 2D nodes: a move, a turn about z
// and an anchor shift. Inputs and output buffers are made before the timed loops, so allocation is
// not measured. Each benchmark reports single matrices or vectors as its items.
std::vector<Mat4> nodeTransforms(size_t n) {
    std::vector<Mat4> out(n);
    for (size_t i = 0; i < n; ++i) {
        Mat4 t;
        Mat4::createTranslation(float(i), float(2 * i), 0, &t);
        Mat4 r;
        Mat4::createRotation(Quaternion(Vec3(0, 0, 1), 0.01f * float(i)), &r);
        out[i] = t * r;
        // The shift is applied on the right, so a point is moved by the anchor first, then turned,
        // then placed. Matrix 100 turns by 1 radian and places at (100, 200).
        out[i].translate(-16, -16, 0);
    }
    return out;
}

void BM_Mat4Multiply(benchmark::State& state) {
    const std::vector<Mat4> ms = nodeTransforms(1024);
    Mat4 parent;
    Mat4::createTranslation(100, 50, 0, &parent);
    std::vector<Mat4> out(ms.size());
    for (auto _ : state) {
        for (size_t i = 0; i < ms.size(); ++i) Mat4::multiply(parent, ms[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ms.size()));
}
BENCHMARK(BM_Mat4Multiply);

void BM_Mat4Inverse(benchmark::State& state) {
    const std::vector<Mat4> ms = nodeTransforms(1024);
    std::vector<Mat4> out(ms.size());
    for (auto _ : state) {
        for (size_t i = 0; i < ms.size(); ++i) out[i] = ms[i].getInversed();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(ms.size()));
}
BENCHMARK(BM_Mat4Inverse);

void BM_Mat4TransformVector(benchmark::State& state) {
    // Matrix 1 turns by 0.01 radian. Matrix 0 has no turn and would move the vectors by (-16, -16)
    // on every pass.
    const Mat4 m = nodeTransforms(2)[1];
    std::vector<Vec4> vs(4096, Vec4(3, 4, 0, 1));
    for (auto _ : state) {
        // Each result is the next pass's input; the turn makes the points circle a fixed centre
        // instead of drifting away.
        for (Vec4& v : vs) m.transformVector(v, &v);
        benchmark::DoNotOptimize(vs.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(vs.size()));
}
BENCHMARK(BM_Mat4TransformVector);

}  // namespace

BENCHMARK_MAIN();
