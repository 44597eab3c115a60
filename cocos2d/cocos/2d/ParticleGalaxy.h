#pragma once

#include "2d/ParticleSystemQuad.h"

NS_CC_BEGIN

// A preset: bluish particles swirling out of the window's centre and fading to black, drawn
// additively with the built-in particle texture.
class ParticleGalaxy : public ParticleSystemQuad {
public:
    static ParticleGalaxy* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(200); }
    bool initWithTotalParticles(int numberOfParticles) override;

    // The built-in 32 x 32 white spot, cached under "/__firePngData"; null when it cannot be made.
    static Texture2D* getDefaultTexture();

protected:
    ParticleGalaxy() = default;
    ~ParticleGalaxy() override = default;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(ParticleGalaxy);
};

NS_CC_END
