#pragma once

#include "math/Rect.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Node;

namespace ui {

// Free functions of the widget library.
class Helper {
public:
    // Cap insets clamped to a texture, so that left border, centre and right border (and likewise top,
    // centre and bottom) fit it exactly: a centre wider (or taller) than the texture, or wholly outside
    // it, collapses to a 1-point centre at half the texture's width (or height); a centre reaching past
    // an edge is cut at that edge.
    static Rect restrictCapInsetRect(const Rect& capInsets, const Size& textureSize);
    // The node's rectangle in the GL view's frame coordinates (origin top left).
    static Rect convertBoundingBoxToScreen(Node* node);
    // Re-docks every child of root that carries a layout component.
    static void doLayout(Node* rootNode);

    static bool isLayoutEnabled() { return s_layoutEnabled; }
    static void setLayoutEnabled(bool enabled) { s_layoutEnabled = enabled; }

private:
    static bool s_layoutEnabled;
};

}  // namespace ui

NS_CC_END
