#pragma once

// Checks of a rendered screen that need no knowledge of the screen: they walk the running scene's
// nodes and look at the frame the player sees. A control is a node a finger can act on (a widget
// that takes touches, a menu item, a control button, a colour swatch, a letter tile); a label is any node
// that shows text.

#include <cstdint>
#include <string>
#include <vector>

#include "math/Rect.h"
#include "math/Vec2.h"
#include "support/GoldenImage.h"

namespace cocos2d {
class Label;
class Node;
}

namespace screenaudit {

// How world points map onto the frame's pixels.
struct Window {
    cocos2d::Rect visible;         // the visible rectangle in world points
    float scaleX = 1, scaleY = 1;  // pixels per point
    cocos2d::Vec2 viewport;        // the frame pixel of world point (0, 0)
    int frameWidth = 0, frameHeight = 0;

    // The frame pixel (column, row from the top) of a world point.
    int column(float x) const;
    int row(float y) const;
};

struct Control {
    cocos2d::Node* node = nullptr;
    std::string name;      // class and sprite frame or title, for messages
    cocos2d::Rect rect;    // world rectangle, clipped to the window and to clipping ancestors
    cocos2d::Vec2 centre;  // middle of rect: where a player aims
    int drawOrder = 0;     // later draws on top and is asked first for touches
};

// The shown controls under the root in drawing order.
std::vector<Control> controlsUnder(cocos2d::Node* root, const Window& window);
// Whether every node from this one up to the root is visible.
bool shown(const cocos2d::Node* node);
// A short description of a node: its class and what it shows.
std::string describe(const cocos2d::Node* node);

// Text colours the game's design fixes together with the art behind them: the contrast rule does not
// apply to labels of these colours (each is noted where the list is made).
struct FixedColour {
    uint8_t r, g, b;
    // When set, only on this colour behind the text (a background the design fixes too).
    bool onlyOnBackground = false;
    uint8_t backR = 0, backG = 0, backB = 0;
    // How far each channel behind the text may stray from that colour: art that moves under the text
    // (turning rays) gives a spread of averages.
    int backSpread = 3;
};

// Faults of the screen, each a sentence naming the nodes. `frame` is the frame as drawn; `bare` the
// same frame drawn with every label hidden (the pixels behind the text).
std::vector<std::string> audit(cocos2d::Node* root, const Window& window, const cctest::RgbaImage& frame,
                               const cctest::RgbaImage& bare, const std::vector<FixedColour>& fixedColours);

// The height of a text's letters in window pixels: as drawn (rows where the frame differs from the bare
// one inside its box, other texts' boxes left out) and as its font gives them at its size and the
// window's scale.
struct Ink {
    int drawn = 0;
    float due = 0;
};
Ink inkOf(const cocos2d::Label* label, cocos2d::Node* root, const Window& window, const cctest::RgbaImage& frame,
          const cctest::RgbaImage& bare);

// Prints the shown nodes under the root, one a line, indented by depth (for looking into a fault).
void printTree(const cocos2d::Node* root, int depth = 0);

// Hides (or shows again) every visible label under the root; returns the labels it hid.
std::vector<cocos2d::Node*> hideLabels(cocos2d::Node* root);

// WCAG contrast ratio of two colours (0-255 channels).
double contrast(const uint8_t a[3], const uint8_t b[3]);

// The frame shrunk by a whole factor (box average) so that its width is at most maxWidth.
cctest::RgbaImage shrink(const cctest::RgbaImage& image, int maxWidth);

}  // namespace screenaudit
