#pragma once

#include "2d/RenderTexture.h"
#include "renderer/CustomCommand.h"

// A render texture whose framebuffer can be pointed at either of two textures of one size: a shape
// drawn into one texture reads the other as what is already there. The visible texture is the
// render texture's own.
class RenderTextureDoubleBuffer : public cocos2d::RenderTexture {
public:
    static RenderTextureDoubleBuffer* create(int w, int h, cocos2d::Texture2D::PixelFormat format);

    bool initSecondaryTexture(int w, int h, cocos2d::Texture2D::PixelFormat format);
    // Attaches the other texture; only while this render texture's framebuffer is bound.
    void swapbuffers();
    cocos2d::Texture2D* getBackBuffer() const;
    cocos2d::Texture2D* getAttachedTexture() const { return m_attached; }
    cocos2d::Texture2D* getSecondaryTexture() const { return m_secondary; }
    bool isSwapped() const { return m_swapped; }
    // Clears the attached texture and, when the attachment was swapped since the last clear, the
    // other one too. Runs in the renderer's order, like every render-texture clear.
    void clear(float r, float g, float b, float a);

protected:
    RenderTextureDoubleBuffer() = default;
    ~RenderTextureDoubleBuffer() override;

private:
    void onClearSwapped();

    cocos2d::Texture2D* m_secondary = nullptr;
    cocos2d::Texture2D* m_attached = nullptr;
    bool m_swapped = false;
    cocos2d::CustomCommand m_clearSwappedCommand;
};
