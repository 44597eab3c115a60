#pragma once

#include <string>

#include "game/view/drawingtools/Vector2.h"

class IDrawingSurface;

// A drawing tool: turns the pen positions of a stroke into drawing calls on the canvas surface.
class IDrawingTool {
public:
    virtual ~IDrawingTool() = default;
    virtual void reset() = 0;
    // The tool becomes current, or stops being current.
    virtual void start(IDrawingSurface* surface) = 0;
    virtual void end(IDrawingSurface* surface) = 0;
    virtual void onTouchDown(float x, float y, IDrawingSurface* surface) = 0;
    virtual void onTouchMove(float x, float y, IDrawingSurface* surface) = 0;
    virtual void onTouchUp() = 0;
    // RGB565.
    virtual void setColor(unsigned int colour, IDrawingSurface* surface) = 0;
    virtual void setVisualId(std::string& id) = 0;
    virtual void setNormalizedSize(int size) = 0;
    virtual void setOffset(float x, float y) = 0;
    virtual void setAffineValues(float offsetX, float offsetY, float scaleX, float scaleY) = 0;
    virtual void setEraserEnabled(bool on, IDrawingSurface* surface) = 0;
    virtual bool getEraserEnabled() = 0;
    virtual int getBrushSizesCount(std::string& name) = 0;
    virtual int getBrushSizeIndex(int index, std::string& name) = 0;
    virtual std::string getVisualId() = 0;
    virtual void setFilePath(const std::string& path) = 0;
    virtual bool init(const std::string& path) = 0;
    virtual Vector2<float> getLastPoint() = 0;
};
