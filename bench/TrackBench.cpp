// Recording and fast-forwarding the largest drawing the ink allowance lets a player make. The goal
// is to fast-forward a whole maximum drawing within one 60 Hz frame; memcpy of the same bytes is
// the physical reference.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "GameConstants.h"
#include "RecordedDrawings.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

// The largest ink allowance the configuration may set, in kilobytes.
constexpr int kMaxInkKilobytes = 199;
constexpr double kFrameSeconds = 1.0 / 60.0;
// glibc's default for giving freed memory at the top of the heap back to the system.
constexpr int kDefaultTrimThreshold = 128 * 1024;

struct MaxDrawing {
    std::vector<char> track;
    long records = 0;
};

// Finger strokes as a player draws them: curves sampled once a frame, a few pixels per move,
// colour changes now and then, until the ink is used up.
std::vector<char> recordMaxDrawing() {
    GameConstants::SetInkMaxSize(kMaxInkKilobytes);
    DrawingToolSize::ComputeMinMaxPenSize(320);
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord("lighthouse");
    recorder.recordCurrCategory("places");
    recorder.recordDrawingWord();
    DrawingCommand size(1);
    size.canvasWidth = 320;
    size.canvasHeight = 333;
    recorder.recordCommand(&size);
    for (int stroke = 0; recorder.getUsagePercentage() < 1.0f; ++stroke) {
        if (stroke % 7 == 0) {
            DrawingCommand color(3);
            color.color = static_cast<uint32_t>(stroke * 2654435761u) & 0xFFFF;
            recorder.recordCommand(&color);
        }
        float cx = static_cast<float>((stroke * 37) % 300 + 10);
        float cy = static_cast<float>((stroke * 53) % 310 + 10);
        sendDrawingCommand(recorder, 4, cx, cy);
        for (int i = 1; i < 60; ++i) {
            float angle = static_cast<float>(i) * 0.11f + static_cast<float>(stroke);
            recorder.update(1.0f / 60.0f);
            sendDrawingCommand(recorder, DrawingCommand::PEN_MOVE, cx + 40 * std::sin(angle),
                               cy + 25 * std::cos(angle * 1.3f));
        }
        sendDrawingCommand(recorder, 5);
    }
    std::vector<char> track = recorder.getDrawingForSubmit();
    GameConstants::SetInkMaxSize(64);
    return track;
}

MaxDrawing makeMaxDrawing() {
    MaxDrawing drawing;
    drawing.track = recordMaxDrawing();
    // Every record makes one command except the move to each stroke's first point, made with the
    // pen up; the end of the track is a command without a record.
    DrawingParser parser;
    parser.setData(drawing.track);
    DrawingParser::Commands out;
    parser.step(0, out, true);
    drawing.records = static_cast<long>(out.size()) - 1;
    for (const auto& command : out) drawing.records += command->type == 4 ? 1 : 0;
    return drawing;
}

const MaxDrawing& maxDrawing() {
    static const MaxDrawing drawing = makeMaxDrawing();
    return drawing;
}

void reportRates(benchmark::State& state, double seconds) {
    const MaxDrawing& drawing = maxDrawing();
    state.counters["records"] = benchmark::Counter(static_cast<double>(drawing.records));
    state.counters["records_per_s"] = benchmark::Counter(static_cast<double>(drawing.records),
                                                         benchmark::Counter::kIsIterationInvariantRate);
    state.counters["track_bytes"] = benchmark::Counter(static_cast<double>(drawing.track.size()));
    state.counters["frame_fraction"] = seconds / static_cast<double>(state.iterations()) / kFrameSeconds;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(drawing.track.size()));
}

void BM_RecordMaxInkDrawing(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<char> track = recordMaxDrawing();
        benchmark::DoNotOptimize(track.data());
    }
    state.counters["track_bytes"] = benchmark::Counter(static_cast<double>(maxDrawing().track.size()));
}

// What a board does when fast play starts: load into its parser (inflate attempt and pre-scan),
// then take every command in one step.
void fastForward(DrawingParser& parser, DrawingParser::Commands& out) {
    parser.setData(maxDrawing().track);
    parser.step(0, out, true);
    benchmark::DoNotOptimize(out.data());
}

// A game that has been running: the same parser and command list each time, and an allocator that
// keeps freed memory, so the parser's own cost without first-touch page faults.
void BM_FastForwardMaxDrawingWarm(benchmark::State& state) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    DrawingParser parser;
    DrawingParser::Commands out;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        fastForward(parser, out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        out.clear();
        state.ResumeTiming();
    }
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    reportRates(state, seconds);
}

// A fresh process: a new parser and a new command list, and no page the run writes has been
// touched before. Between runs every free page of the heap goes back to the system (a freed large
// block already does), so each run pays the first-touch fault of every page it fills, as the first
// fast play after start does.
void BM_FastForwardMaxDrawingCold(benchmark::State& state) {
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        auto parser = std::make_unique<DrawingParser>();
        auto out = std::make_unique<DrawingParser::Commands>();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        fastForward(*parser, *out);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        out.reset();
        parser.reset();
        state.ResumeTiming();
    }
    reportRates(state, seconds);
}

// Loading alone: the inflate attempt and the validating pre-scan, which makes no commands.
void BM_LoadMaxDrawing(benchmark::State& state) {
    const MaxDrawing& drawing = maxDrawing();
    DrawingParser parser;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        parser.setData(drawing.track);
        benchmark::DoNotOptimize(parser.getIsValid());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportRates(state, seconds);
}

void BM_MemcpyMaxDrawing(benchmark::State& state) {
    const MaxDrawing& drawing = maxDrawing();
    std::vector<char> copy(drawing.track.size());
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), drawing.track.data(), drawing.track.size());
        benchmark::ClobberMemory();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportRates(state, seconds);
}

}  // namespace

BENCHMARK(BM_RecordMaxInkDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMaxDrawing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastForwardMaxDrawingWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastForwardMaxDrawingCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyMaxDrawing)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
