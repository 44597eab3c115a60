#pragma once

#include <string>

#include "2d/Layer.h"
#include "2d/BlendProtocol.h"
#include "base/Types.h"
#include "renderer/CustomCommand.h"

NS_CC_BEGIN

// A layer painted in one colour and opacity: one strip of four vertices, already transformed on the CPU.
class LayerColor : public Layer, public BlendProtocol {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color, float width, float height);
    static LayerColor* create(const Color4B& color);

    std::string getDescription() const override;
    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    bool init() override;

    virtual bool initWithColor(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }

    // What the next frame draws, for inspection: corners in node space and their colours, in the order
    // bottom-left, bottom-right, top-left, top-right.
    const Vec2* getSquareVertices() const { return _squareVertices; }
    const Color4F* getSquareColors() const { return _squareColors; }

protected:
    LayerColor();
    ~LayerColor() override = default;

    void updateColor() override;
    void onDraw(const Mat4& transform, uint32_t flags);

    BlendFunc _blendFunc;
    Vec2 _squareVertices[4];
    Color4F _squareColors[4];
    CustomCommand _customCommand;
    Vec3 _noMVPVertices[4];

private:
    CC_DISALLOW_COPY_AND_ASSIGN(LayerColor);
};

NS_CC_END
