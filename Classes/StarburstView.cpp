/*
 * Builds a fan of sprites in init and turns them frame by frame in update. init fills two vectors
 * in step, numbers in one and sprites in the other, and update relies on equal indexes. Stopping
 * keeps the angles, so a later start goes on from there.
 */
#include "StarburstView.h"

#include <new>

#include "2d/Sprite.h"
#include "base/Director.h"

using namespace cocos2d;

namespace {

// A small fast generator in its 32-bit form with two rotations, from a fixed state.
class StarburstRandom {
public:
    uint32_t next() {
        const uint32_t e = a - rotl(b, 27);
        a = b ^ rotl(c, 17);
        b = c + d;
        c = d + e;
        d = e + a;
        return d;
    }

private:
    // k must stay between 1 and 31, since shifting a 32-bit value by 32 is undefined.
    static uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    uint32_t a = 243187530u;
    uint32_t b = 3904504863u;
    uint32_t c = 3238794681u;
    uint32_t d = 3355568779u;
};

constexpr float kStarburstTurn = 360.0f * 0.07f;

}  // namespace

StarburstView* StarburstView::create() {
    auto* made = new (std::nothrow) StarburstView();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool StarburstView::init() {
    if (!Node::init()) return false;
    Director* director = Director::getInstance();
    const Size visible = director->getVisibleSize();
    const Vec2 centre = director->getVisibleOrigin() + Vec2(visible.width / 2, visible.height / 2);
    StarburstRandom random;
    for (int i = 0; i < kLineCount; ++i) {
        StarburstLine line;
        // Six low bits give an opacity of 0 to 63 out of 255. This draw comes before the speed's;
        // swapping them changes the whole pattern.
        line.alpha = static_cast<uint8_t>(random.next() & 63);
        line.angle = static_cast<float>(i) * 360.0f / kLineCount;
        line.speed = static_cast<float>(static_cast<double>(random.next()) / 4294967296.0 * kStarburstTurn);
        m_lines.push_back(line);
        Sprite* ray = Sprite::createWithSpriteFrameName("particle_burst3.png");
        if (ray == nullptr) ray = Sprite::create();
        // Pins the middle of the ray's top edge to the centre, so rotation swings the ray round
        // that point.
        ray->setAnchorPoint(Vec2(0.5f, 1));
        ray->setPosition(centre);
        ray->setRotation(line.angle);
        ray->setOpacity(line.alpha);
        addChild(ray);
        m_rays.push_back(ray);
    }
    return true;
}

void StarburstView::update(float dt) {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m_lines[i].angle += m_lines[i].speed * dt;
        m_rays[i]->setRotation(m_lines[i].angle);
    }
}

void StarburstView::PlayAnimation() {
    scheduleUpdate();
}

void StarburstView::StopAnimation() {
    unscheduleUpdate();
}
