#pragma once

#include "base/Data.h"
#include "base/FontDefinition.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The engine's small platform services. Each platform folder defines them.
class Device {
public:
    // Two nibbles: high = vertical (1 top, 2 bottom, 3 centre), low = horizontal (1 left, 2 right,
    // 3 centre).
    enum class TextAlign {
        CENTER = 0x33,
        TOP = 0x13,
        TOP_RIGHT = 0x12,
        RIGHT = 0x32,
        BOTTOM_RIGHT = 0x22,
        BOTTOM = 0x23,
        BOTTOM_LEFT = 0x21,
        LEFT = 0x31,
        TOP_LEFT = 0x11,
    };

    // Computed once and cached for the life of the process.
    static int getDPI();
    // Tests fix the density with this; 0 goes back to the screen's own value.
    static void setDPIForTesting(int dpi);
    static void setAccelerometerEnabled(bool isEnabled);
    static void setAccelerometerInterval(float interval);
    static void setKeepScreenOn(bool value);

    // Renders text with a system font (or a font file) into premultiplied RGBA, rows top to bottom.
    // An empty Data on failure (null text, no font, nothing to draw); the out values are then untouched.
    static Data getTextureDataForText(const char* text, const FontDefinition& textDefinition, TextAlign align,
                                      int& width, int& height, bool& hasPremultipliedAlpha);

private:
    Device() = delete;
};

NS_CC_END
