#pragma once

#include <string>

#include "math/Rect.h"

// The image that a textured tool hands to the drawing surface: a fill pattern or a stamp, with the
// way it is mapped. The surface only reads it.
class KDTexture {
public:
    bool init(const char* name);
    void enableTextureRepeat() { m_repeat = true; }
    // A sub-rectangle of an image sheet, in pixels of an image of the given size.
    void setFrameRect(float x, float y, float w, float h, float imageWidth, float imageHeight);
    bool getIsUsingFrameRect() const { return m_usesFrame; }

    const std::string& getName() const { return m_name; }
    float getOpacity() const { return m_opacity; }
    void setOpacity(float opacity) { m_opacity = opacity; }
    float getUScale() const { return m_uScale; }
    float getVScale() const { return m_vScale; }
    void setScale(float u, float v) {
        m_uScale = u;
        m_vScale = v;
    }
    bool getKeepAspect() const { return m_keepAspect; }
    void setKeepAspect(bool keep) { m_keepAspect = keep; }
    const cocos2d::Rect& getNormalizedFrame() const { return m_normalizedFrame; }
    const cocos2d::Rect& getFrame() const { return m_frame; }
    bool getRepeat() const { return m_repeat; }

private:
    std::string m_name;
    float m_opacity = 1.0f;
    // One pattern tile as a share of the canvas; (1, 1) maps the pattern once.
    float m_uScale = 0.2f;
    float m_vScale = 0.2f;
    bool m_keepAspect = true;
    cocos2d::Rect m_normalizedFrame;
    cocos2d::Rect m_frame;
    bool m_repeat = false;
    bool m_usesFrame = false;
};
