/*
 * Abstracts the canvas for the drawing tools, so they need no knowledge of the cocos2d node that
 * GLDrawingSurface puts behind it. Colour, size and highlighter mode are state held by the surface
 * and set apart from the shapes, which carry only their geometry and, for fills and stamps, a
 * texture.
 */
#pragma once

class KDTexture;

// What the drawing tools paint through. Every call only queues a command; the surface runs the
// queue once per frame.
class IDrawingSurface {
public:
    virtual ~IDrawingSurface() = default;

    virtual void moveTo(float x, float y) = 0;
    virtual void lineTo(float x, float y) = 0;
    // A queued command keeps this bare pointer without owning it, so the texture has to stay alive
    // until the queue has run.
    virtual void lineToTextureFill(float x, float y, KDTexture* texture) = 0;
    virtual void drawCircle(float x, float y) = 0;
    virtual void drawCircle(float x, float y, float r) = 0;
    virtual void drawCircleTextureFill(float x, float y, KDTexture* texture) = 0;
    virtual void drawCircleTextureFill(float x, float y, float r, KDTexture* texture) = 0;
    virtual void drawRect(float x, float y, float w, float h) = 0;
    virtual void clear(unsigned colour) = 0;
    virtual void flush() = 0;
    virtual void drawTexture(KDTexture* texture, float x, float y, float w, float h, bool tinted, float rotation) = 0;
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual void setToolColor(unsigned colour) = 0;
    virtual unsigned getToolColor() = 0;
    virtual void setToolSize(float size) = 0;
    virtual float getToolSize() = 0;
    // GLDrawingSurface turns this into an opacity of 0.25 when enabled and 1.0 when not.
    virtual void highlighterModeEnabled(bool enabled) = 0;
    virtual unsigned getClearColor() = 0;
    virtual float getWidth() = 0;
    virtual float getHeight() = 0;
    virtual float getPenLocationX() = 0;
    virtual float getPenLocationY() = 0;
    virtual void fadingInkModeEnabled(bool enabled) = 0;
    virtual void reInitDrawingBrushes() = 0;
    virtual void isInteractive(bool interactive) = 0;
};
