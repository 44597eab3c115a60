#pragma once

#include <cstdint>

// The four pen sizes, in size units of 1/4096 of the canvas width, and their mapping to the size
// classes that tracks record, so that a replay draws with the viewer's own sizes.
namespace DrawingToolSize {

constexpr int DEFAULT_SIZE = 160;

// Recomputes the four sizes from the canvas width and fires ToolSizeChangeEvent with the second.
void ComputeMinMaxPenSize(int canvasWidth);
int getNumberOfToolSizes();
// Size i truncated to an integer; 1 for an index outside 0 to 3.
int getToolSizeAt(int i);
int getNormalizedSize(int i);
float scaleSizeToScreen(int size, float canvasWidth);
float getMinPenSize();
float getMaxPenSize();

// Local size -> recorded size class (40, 1024, 2048 or 3072).
uint32_t MapToDSPenSize(int size);
// Recorded size class -> local size.
int getMappedToolSize(uint32_t sizeClass);

}  // namespace DrawingToolSize
