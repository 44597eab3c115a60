#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/view/drawingtools/Vector2.h"

class KDTexture;

// One brush of the texture and scatter tools: its images and how they are stamped. Random choices
// come from the shared seeded generator, reseeded at every touch down, so a replay stamps the same.
class TextureBrushModule {
public:
    TextureBrushModule();
    ~TextureBrushModule();
    TextureBrushModule(const TextureBrushModule&) = delete;
    TextureBrushModule& operator=(const TextureBrushModule&) = delete;

    void addTexture(const char* file);
    KDTexture* generateTexture(const char* file);
    // The sheet is read when the module first becomes current.
    void addTextureSheetDeferred(const char* folder, const char* sheet);
    void loadTextureSheet(const char* json, const char* image);
    void clearTextures();
    void start();
    void end() {}

    KDTexture* getTexture();
    float getRotation();
    void setHeadingVector(float x, float y);
    // Stamp spacing for a stamp of the given size at the tool's normalized pen size.
    float getStepSize(float size, int normalizedSize) const;
    Vector2<float> getOffset(float size, int normalizedSize) const;
    float getBrushSizeScaled(float size) const;
    int getScatterCount() const;

    void setStepSizeScale(float scale) { stepSizeScale = scale; }
    void setOffsetScale(const Vector2<float>& scale) { offsetScale = scale; }
    void setBrushScale(float scale) { brushScale = scale; }
    void setMoveDistance(float distance) { moveDistance = distance; }
    void setOpacity(float value);
    void setRandomSeed(int seed);
    bool getHasTextures() const { return hasTextures; }

    std::string identifier;
    Vector2<float> offsetScale;
    bool randomizeRotation = false;
    bool randomizeTexture = true;
    float opacity = 1.0f;
    float stepSizeScale = 0;
    float brushScale = 1.0f;
    float rotMin = 0;
    float rotMax = 360;
    int densityMin = 1;
    int densityMax = 3;
    bool tintColor = false;
    bool headingRotation = false;
    int brushSizeMin = 0;
    int brushSizeMax = 3;
    bool variableBrushSize = false;
    float variableBrushSizeMaxScale = 1.0f;
    float variableBrushSizeSlope = 0.0125f;

private:
    // The factor that widens spacing and offsets of the larger pens.
    static double sizeFactor(int normalizedSize);

    bool hasTextures = false;
    std::vector<std::unique_ptr<KDTexture>> m_textures;
    unsigned m_counter = 0;
    float m_rotation = 0;
    float moveDistance = 0;
    int m_seed = 0;
    std::string m_sheetFolder;
    std::string m_sheetName;
    bool m_sheetDeferred = false;
    bool m_sheetLoaded = false;
};
