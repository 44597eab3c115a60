#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>
#include <string>

#include "game/view/drawingtools/BasicTool.h"
#include "game/view/drawingtools/TextureBrushModule.h"

class TRQJsonObject;

// The texture brush (tool 3): stamps a brush image at even steps along the smoothed stroke. The
// brush follows the visual id of the chosen colour; brushes come from the tool configuration.
class TextureBrushTool : public BasicTool {
public:
    static TextureBrushTool* create(const std::string& path);
    static TextureBrushTool* create(const boost::shared_ptr<TRQJsonObject>& config, const std::string& path);
    ~TextureBrushTool() override;

    bool init(const std::string& path) override;
    void setVisualId(std::string& id) override;
    int getBrushSizesCount(std::string& name) override;
    int getBrushSizeIndex(int index, std::string& name) override;
    void onTouchDown(float x, float y, IDrawingSurface* surface) override;
    void onTouchMove(float x, float y, IDrawingSurface* surface) override;

    void addBrushModule(const TRQJsonObject& element);
    // Stamps along the piece from a to b, spaced by step, carrying the distance left over from the
    // pieces before; true when a stamp was drawn. A step of 0 or less stamps nothing.
    bool stampWalk(const Point& a, const Point& b, float size, float step, IDrawingSurface* surface);

    TextureBrushModule* getCurrentModule() const { return m_current; }
    TextureBrushModule* getModule(const std::string& identifier) const;
    float getCarriedDistance() const { return m_carried; }
    void setCarriedDistance(float carried) { m_carried = carried; }

protected:
    TextureBrushTool() = default;
    // Reads one brush of the configuration; null when it has no image or no identifier.
    std::unique_ptr<TextureBrushModule> readModule(const TRQJsonObject& element);
    void storeModule(std::unique_ptr<TextureBrushModule> module);
    void addModulesFor(const boost::shared_ptr<TRQJsonObject>& config, int toolId);
    // The smoothing points of this move, from the last point: with the curve when the stamps are
    // small against their spacing, else the averaged point alone.
    Points movePoints(const Point& p, float size, float step);

    std::unique_ptr<TextureBrushModule> m_default;
    TextureBrushModule* m_current = nullptr;
    std::map<std::string, std::unique_ptr<TextureBrushModule>> m_modules;
    float m_carried = 0;
};
