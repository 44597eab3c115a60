/*
 * Stores a texture's name and its frame, in pixels and as shares of the image.
 */
#include "game/view/canvas/KDTexture.h"

bool KDTexture::init(const char* name) {
    m_name = name ? name : "";
    return true;
}

void KDTexture::setFrameRect(float x, float y, float w, float h, float imageWidth, float imageHeight) {
    // Four zeros mean no frame. Image sizes must be nonzero: 64 pixels of 256 become 0.25.
    m_usesFrame = x != 0 || y != 0 || w != 0 || h != 0;
    m_frame = cocos2d::Rect(x, y, w, h);
    m_normalizedFrame = cocos2d::Rect(x / imageWidth, y / imageHeight, w / imageWidth, h / imageHeight);
}
