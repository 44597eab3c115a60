#pragma once

// Packs frame pictures into one sheet texture: transparent borders trimmed, tall pictures stored
// turned a quarter clockwise (the way sprite sheets store rotated frames), every region's edge pixels
// repeated one pixel outward so that filtering at a stretched sprite's edge does not pull in a
// neighbour or fade to transparent.

#include <string>
#include <vector>

#include "Image.h"

namespace assetgen {

struct PackInput {
    std::string name;
    Image image;
    bool trim = true;     // nine-slice frames keep their full size so the insets stay where they were
    bool rotate = true;
};

struct PackedFrame {
    std::string name;
    int x = 0, y = 0;           // top-left of the region in the texture
    int width = 0, height = 0;  // trimmed size as shown (before rotation)
    bool rotated = false;
    double offsetX = 0, offsetY = 0;  // trimmed centre relative to the untrimmed centre, y up
    PixelRect sourceRect;             // trimmed rectangle inside the untrimmed picture
    int sourceWidth = 0, sourceHeight = 0;
};

struct PackedSheet {
    Image texture;
    std::vector<PackedFrame> frames;  // in name order
};

// Throws std::runtime_error when the frames do not fit the largest texture (8192 x 8192).
PackedSheet pack(std::vector<PackInput> inputs);

}  // namespace assetgen
