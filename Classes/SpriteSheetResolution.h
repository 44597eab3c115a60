#pragma once

#include <string>

// The sprite-sheet folder and content scale factor the application picks by the GL view's frame height
// in pixels, against the 480 x 320 design resolution.
struct SpriteSheetResolution {
    float contentScaleFactor;
    std::string folder;

    static SpriteSheetResolution ForFrameHeight(float height);
};
