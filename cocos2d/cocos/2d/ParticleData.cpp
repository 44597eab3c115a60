/*
 * Manages the memory of the parallel arrays that hold a system's particles. The float arrays are
 * reached through one table of pointers to the member pointers, so a single loop allocates, frees,
 * copies or swaps them alike. atlasIndex has another element type and is handled by hand beside
 * each of those loops.
 */
#include "2d/ParticleData.h"

#include <cstdlib>
#include <utility>

NS_CC_BEGIN

std::array<float**, ParticleData::kFloatArrays> ParticleData::floatArrays() {
    return {&posx,          &posy,          &startPosX,          &startPosY,
            &colorR,        &colorG,        &colorB,             &colorA,
            &deltaColorR,   &deltaColorG,   &deltaColorB,        &deltaColorA,
            &size,          &deltaSize,     &rotation,           &deltaRotation,
            &timeToLive,    &modeA.dirX,    &modeA.dirY,         &modeA.radialAccel,
            &modeA.tangentialAccel,         &modeB.angle,        &modeB.degreesPerSecond,
            &modeB.radius,  &modeB.deltaRadius};
}

bool ParticleData::init(int count) {
    release();
    if (count < 0) return false;
    maxCount = static_cast<unsigned int>(count);
    // One size serves both element types, as each takes 4 bytes: a count of 200 asks for 804 bytes
    // per array.
    const size_t bytes = static_cast<size_t>(count) * 4 + 4;  // never a zero-size request
    bool ok = true;
    for (float** array : floatArrays()) {
        *array = static_cast<float*>(malloc(bytes));
        ok = ok && *array != nullptr;
    }
    atlasIndex = static_cast<unsigned int*>(malloc(bytes));
    ok = ok && atlasIndex != nullptr;
    // release() copes with a partly failed set, because free() ignores null pointers.
    if (!ok) release();
    return ok;
}

void ParticleData::release() {
    for (float** array : floatArrays()) {
        free(*array);
        *array = nullptr;
    }
    free(atlasIndex);
    atlasIndex = nullptr;
    maxCount = 0;
}

void ParticleData::copyParticle(int p1, int p2) {
    // There is no bounds check, so both indices must lie within the allocated count.
    for (float** array : floatArrays()) (*array)[p1] = (*array)[p2];
    atlasIndex[p1] = atlasIndex[p2];
}

void ParticleData::swap(ParticleData& other) {
    const auto mine = floatArrays();
    const auto theirs = other.floatArrays();
    for (int i = 0; i < kFloatArrays; ++i) std::swap(*mine[i], *theirs[i]);
    std::swap(atlasIndex, other.atlasIndex);
    std::swap(maxCount, other.maxCount);
}

NS_CC_END
