/*
 * Adds a texture getter and setter on top of BlendProtocol; concrete nodes must implement both.
 */
#pragma once

#include "2d/BlendProtocol.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Texture2D;

// Nodes that draw from one texture.
class TextureProtocol : public BlendProtocol {
public:
    ~TextureProtocol() override = default;

    virtual Texture2D* getTexture() const = 0;
    virtual void setTexture(Texture2D* texture) = 0;
};

NS_CC_END
