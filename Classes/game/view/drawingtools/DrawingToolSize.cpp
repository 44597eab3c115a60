/*
 * Derives four pen sizes from the canvas width, keeps them in file-wide state and translates
 * between them and the recorded size classes. Both directions use the sizes of the latest
 * ComputeMinMaxPenSize call, or the starting values before it.
 */
#include "game/view/drawingtools/DrawingToolSize.h"

#include "EventManager.h"
#include "game/model/gameboard/processing/DrawingTrackFormat.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"

namespace DrawingToolSize {

namespace {

constexpr int kSizeCount = 4;
// Positions of the four sizes between the smallest and the largest pen.
constexpr float kSteps[kSizeCount] = {0.01f, 0.25f, 0.5f, 0.75f};

float s_sizes[kSizeCount] = {16, 30, 160, 296};
float s_minPenSize = 0;
float s_maxPenSize = 0;

// The recorded classes 40, 1024, 2048 and 3072 give 0, 1, 2 and 3.
int sizeIndexOfClass(uint32_t sizeClass) {
    if (sizeClass >= 1 && sizeClass <= 511) return 0;
    if (sizeClass >= 513 && sizeClass <= 1024) return 1;
    if (sizeClass >= 1025 && sizeClass <= 2048) return 2;
    if (sizeClass >= 2049 && sizeClass <= 3072) return 3;
    return 0;
}

}  // namespace

void ComputeMinMaxPenSize(int canvasWidth) {
    s_minPenSize = static_cast<float>(canvasWidth) * 0.00625f;
    s_maxPenSize = static_cast<float>(canvasWidth) * 0.15625f;
    // Narrow canvases get relatively thicker pens.
    float factor = canvasWidth > 239 ? 19.0f : 25.0f;
    // Width 1024 gives a minimum of 6.4 and a maximum of 160, so the second size is 19 * (6.4 +
    // 153.6 * 0.25) = 851.2, read as 851.
    for (int i = 0; i < kSizeCount; ++i) {
        s_sizes[i] = factor * (s_minPenSize + (s_maxPenSize - s_minPenSize) * kSteps[i]);
    }
    // The panels and the canvas take the second size as the pen of a new canvas.
    ToolSizeChangeEvent event(static_cast<int>(s_sizes[1]));
    EventManager::GetInstance()->FireEvent<ToolSizeChangeEvent>(&event);
}

int getNumberOfToolSizes() {
    return kSizeCount;
}

int getToolSizeAt(int i) {
    if (i < 0 || i >= kSizeCount) return 1;
    return static_cast<int>(s_sizes[i]);
}

// Clamps the index to the nearest end, where getToolSizeAt answers 1.
int getNormalizedSize(int i) {
    if (i < 0) i = 0;
    if (i > kSizeCount - 1) i = kSizeCount - 1;
    return static_cast<int>(s_sizes[i]);
}

float scaleSizeToScreen(int size, float canvasWidth) {
    return static_cast<float>(static_cast<double>(canvasWidth) * size / 4096.0);
}

float getMinPenSize() {
    return s_minPenSize;
}
float getMaxPenSize() {
    return s_maxPenSize;
}

// With the starting sizes 16, 30, 160 and 296, size 100 falls in the third band and is recorded as
// 2048; getMappedToolSize turns that back into 160.
uint32_t MapToDSPenSize(int size) {
    using namespace DrawingTrackFormat;
    if (size > 0 && size <= getToolSizeAt(0)) return kSizeClass0;
    if (size > getToolSizeAt(0) && size <= getToolSizeAt(1)) return kSizeClass1;
    if (size > getToolSizeAt(1) && size <= getToolSizeAt(2)) return kSizeClass2;
    if (size > getToolSizeAt(2) && size <= getToolSizeAt(3)) return kSizeClass3;
    return kSizeClass0;
}

int getMappedToolSize(uint32_t sizeClass) {
    return getToolSizeAt(sizeIndexOfClass(sizeClass));
}

}  // namespace DrawingToolSize
