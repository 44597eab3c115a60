#pragma once

#include <array>
#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The particles of one system as a structure of arrays: entry i of every array belongs to particle i.
class ParticleData {
public:
    ParticleData() = default;
    ~ParticleData() { release(); }
    ParticleData(const ParticleData&) = delete;
    ParticleData& operator=(const ParticleData&) = delete;

    // Allocates every array with count entries; false (and nothing allocated) when one fails.
    bool init(int count);
    void release();
    void copyParticle(int p1, int p2);
    void swap(ParticleData& other);

    float* posx = nullptr;
    float* posy = nullptr;
    float* startPosX = nullptr;
    float* startPosY = nullptr;
    float* colorR = nullptr;
    float* colorG = nullptr;
    float* colorB = nullptr;
    float* colorA = nullptr;
    float* deltaColorR = nullptr;
    float* deltaColorG = nullptr;
    float* deltaColorB = nullptr;
    float* deltaColorA = nullptr;
    float* size = nullptr;
    float* deltaSize = nullptr;
    float* rotation = nullptr;
    float* deltaRotation = nullptr;
    float* timeToLive = nullptr;
    unsigned int* atlasIndex = nullptr;

    struct {
        float* dirX = nullptr;
        float* dirY = nullptr;
        float* radialAccel = nullptr;
        float* tangentialAccel = nullptr;
    } modeA;

    struct {
        float* angle = nullptr;
        float* degreesPerSecond = nullptr;
        float* radius = nullptr;
        float* deltaRadius = nullptr;
    } modeB;

    unsigned int maxCount = 0;

private:
    static constexpr int kFloatArrays = 25;
    std::array<float**, kFloatArrays> floatArrays();
};

NS_CC_END
