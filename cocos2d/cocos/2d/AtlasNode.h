/*
 * Keeps a texture atlas together with the cell size, blend function and colour state needed to
 * draw its quads. initWithTexture creates the atlas and counts the cells per row and column; a
 * subclass then writes the quads and sets how many to show, and draw passes them to the renderer.
 * The colour and opacity setters share the unscaled colour, so it can be scaled afresh without
 * rounding losses adding up.
 */
#pragma once

#include <sys/types.h>

#include "2d/Node.h"
#include "2d/TextureProtocol.h"
#include "base/Types.h"
#include "platform/PlatformMacros.h"
#include "renderer/QuadCommand.h"

NS_CC_BEGIN

class Texture2D;
class TextureAtlas;

// Draws a grid of equal cells cut from one texture, kept as quads of a texture atlas, with one quad
// command. Subclasses (the char-map label) fill the quads in updateAtlasValues.
class AtlasNode : public Node, public TextureProtocol {
public:
    static AtlasNode* create(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    // Does nothing here: a plain AtlasNode draws whatever quads its atlas holds.
    virtual void updateAtlasValues() {}

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    // Lasts until the next setTexture, which chooses the blend function from the new texture.
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    void setQuadsToDraw(ssize_t quadsToDraw) { _quadsToDraw = quadsToDraw; }
    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    // Read by initWithTexture: set it before the init.
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

protected:
    AtlasNode() = default;
    ~AtlasNode() override;

    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    // The colour last given to setColor, before any scaling by opacity.
    Color3B _colorUnmodified;
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    // A member and not a local of draw, because the renderer uses the queued command after draw
    // has returned.
    QuadCommand _quadCommand;
};

NS_CC_END
