#pragma once

#include <vector>

class DrawingRecorder;

// A fixed test drawing for the debug model: two spirals of 64 moves, the second with a brush whose
// visual id matches no brush.
namespace DrawTrackGenerator {

std::vector<char> getDrawTrackVector();
void createDrawTrack(DrawingRecorder* recorder);
// A pen down at (cx + radius, cy), then count moves over three turns, the radius shrinking by one a
// move and the clock advancing by 0.26666668 s a move, then a pen up.
void drawCircle(float cx, float cy, float radius, int count, DrawingRecorder* recorder);

}  // namespace DrawTrackGenerator
