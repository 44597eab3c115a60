#pragma once

#include "2d/ParticleSystemQuad.h"

// Yellow stars falling from the middle of the window, emitting until stopped; a correct guess's result
// shows 200 of them. The texture is the user's to set.
class ParticleStars : public cocos2d::ParticleSystemQuad {
public:
    static ParticleStars* createWithTotalParticles(int count);
    bool init() override;
    bool initWithTotalParticles(int count) override;
};
