#pragma once

#include <string>

#include "2d/LayerColor.h"

NS_CC_BEGIN

// A colour layer whose colour runs linearly from the start colour (the layer's own) to the end colour
// along a direction.
class LayerGradient : public LayerColor {
public:
    static LayerGradient* create();

    std::string getDescription() const override;
    bool init() override;
    virtual bool initWithColor(const Color4B& start, const Color4B& end, const Vec2& v);

    void setStartColor(const Color3B& color) { setColor(color); }
    const Color3B& getStartColor() const { return _realColor; }
    void setEndColor(const Color3B& color);
    const Color3B& getEndColor() const { return _endColor; }
    void setStartOpacity(uint8_t opacity);
    uint8_t getStartOpacity() const { return _startOpacity; }
    void setEndOpacity(uint8_t opacity);
    uint8_t getEndOpacity() const { return _endOpacity; }
    void setVector(const Vec2& alongVector);
    const Vec2& getVector() const { return _alongVector; }
    // On, the gradient is stretched so that both colours are reached inside the rectangle whatever the
    // direction.
    void setCompressedInterpolation(bool compress);
    bool isCompressedInterpolation() const { return _compressedInterpolation; }

protected:
    LayerGradient() = default;
    ~LayerGradient() override = default;

    void updateColor() override;

    using LayerColor::initWithColor;

    Color3B _endColor = Color3B(0, 0, 0);
    uint8_t _startOpacity = 255;
    uint8_t _endOpacity = 255;
    Vec2 _alongVector = Vec2(0, -1);
    bool _compressedInterpolation = true;
};

NS_CC_END
