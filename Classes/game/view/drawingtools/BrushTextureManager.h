#pragma once

#include <map>
#include <vector>

namespace cocos2d {
class Texture2D;
}

// The round brush images, one per pen size, that the canvas draws its textured solid lines and dots
// with: a soft-edged disc in an 8-bit alpha texture.
class BrushTextureManager {
public:
    BrushTextureManager() = default;
    ~BrushTextureManager();
    BrushTextureManager(const BrushTextureManager&) = delete;
    BrushTextureManager& operator=(const BrushTextureManager&) = delete;

    // Rebuilds the images for the four pen sizes of a canvas of the given width; the images already
    // made stay when the sizes and the content scale are the ones they were made for.
    void createBrushTextures(int canvasWidth);
    // The image made for exactly that size, else the one whose width is nearest (the larger size on a
    // tie); null before any image exists.
    cocos2d::Texture2D* getBrushTexture(int size) const;
    // A disc of diameter size points, anti-aliased, with one point of margin around it.
    static cocos2d::Texture2D* generateBrushTexture(float size);

private:
    void releaseTextures();

    std::map<int, cocos2d::Texture2D*> m_textures;
    // The pen sizes and content scale the images were made for.
    std::vector<int> m_madeSizes;
    float m_madeScale = 0;
};
