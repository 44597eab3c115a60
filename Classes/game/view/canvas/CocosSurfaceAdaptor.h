/*
 * Splits the canvas work from the node that draws it: the drawing area makes these calls without
 * knowing the class behind them, and each is pure virtual, so that class must supply them.
 */
#pragma once

#include <string>

#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

// How the drawing area manages its canvas: size, viewport, undo screens, export and colour coverage.
class CocosSurfaceAdaptor {
public:
    virtual void setSurfaceSize(const cocos2d::Size& size) = 0;
    virtual void setViewport(const cocos2d::Rect& viewport) = 0;
    virtual void setCanvasScale(float x, float y) = 0;
    virtual void saveScreen() = 0;
    virtual int getScreenTextureIndex() = 0;
    virtual void applyScreenAtIndex(int index) = 0;
    virtual bool saveSurfaceToFile(std::string path) = 0;
    virtual void wipeLeftOfLine(const cocos2d::Vec2& from, const cocos2d::Vec2& to) = 0;
    virtual void fadeScreen(float amount) = 0;
    virtual float getColorCoverage(int colour) = 0;
    virtual void reset() = 0;

protected:
    // Protected and not virtual, so code holding this interface cannot delete the surface through
    // it.
    ~CocosSurfaceAdaptor() = default;
};
