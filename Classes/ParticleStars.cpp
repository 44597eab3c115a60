/*
 * Configures a gravity-mode particle system in code, with the particle count as the only
 * parameter; init takes 1500.
 */
#include "ParticleStars.h"

#include <new>

#include "base/Director.h"

USING_NS_CC;

ParticleStars* ParticleStars::createWithTotalParticles(int count) {
    auto* made = new (std::nothrow) ParticleStars();
    if (made != nullptr && made->initWithTotalParticles(count)) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool ParticleStars::init() {
    return initWithTotalParticles(1500);
}

bool ParticleStars::initWithTotalParticles(int count) {
    if (!ParticleSystemQuad::initWithTotalParticles(count)) return false;
    setDuration(DURATION_INFINITY);
    setEmitterMode(Mode::GRAVITY);
    // Gravity points up against the downward launch at 270 degrees, so stars slow as they fall:
    // 180 - 90 * 1.5 leaves about 45 after an average life.
    setGravity(Vec2(0, 90));
    setSpeed(180);
    setSpeedVar(50);
    setRadialAccel(2);
    setRadialAccelVar(1);
    const Size window = Director::getInstance()->getWinSize();
    setPosition(Vec2(window.width * 0.5f, window.height * 0.5f));
    setLife(1.5f);
    setLifeVar(1);
    setAngle(270);
    setAngleVar(60);
    setStartSize(12);
    setStartSizeVar(1);
    setEndSize(10);
    setStartColor(Color4F(1.0f, 0.9647f, 0.3372f, 1.0f));
    setStartColorVar(Color4F(0, 0, 0, 0.1f));
    setEndColor(Color4F(1.0f, 0.9647f, 0.3372f, 0.2f));
    setEndColorVar(Color4F(0, 0, 0, 0.2f));
    // Count over average life keeps the system about full: 200 stars give roughly 133 a second.
    setEmissionRate(static_cast<float>(getTotalParticles()) / 1.5f);
    setBlendAdditive(false);
    return true;
}
