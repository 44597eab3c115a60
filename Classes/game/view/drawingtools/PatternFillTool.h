#pragma once

#include <boost/shared_ptr.hpp>
#include <map>
#include <memory>
#include <string>

#include "game/view/drawingtools/BasicTool.h"

class KDTexture;
class TRQJsonObject;

// The pattern fill (tool 4): the smoothed stroke filled with a repeating pattern, chosen by the
// visual id of the colour; patterns come from the tool configuration.
class PatternFillTool : public BasicTool {
public:
    static PatternFillTool* create(const std::string& path);
    static PatternFillTool* create(const boost::shared_ptr<TRQJsonObject>& config, const std::string& path);
    ~PatternFillTool() override;

    bool init(const std::string& path) override;
    void setVisualId(std::string& id) override;
    void onTouchDown(float x, float y, IDrawingSurface* surface) override;
    void onTouchMove(float x, float y, IDrawingSurface* surface) override;

    void addPattern(const TRQJsonObject& element);
    KDTexture* getPatternTexture(const std::string& name) const;
    KDTexture* addPatternTexture(const std::string& file, const std::string& name);
    KDTexture* getCurrentPattern() const { return m_current; }

private:
    PatternFillTool();

    std::unique_ptr<KDTexture> m_default;
    KDTexture* m_current = nullptr;
    std::map<std::string, std::unique_ptr<KDTexture>> m_patterns;
};
