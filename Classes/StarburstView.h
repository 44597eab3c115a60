#pragma once

#include <cstdint>
#include <vector>

#include "2d/Node.h"

namespace cocos2d {
class Sprite;
}

// The turning rays behind a revealed badge: a hundred rays round the visible centre, each with its own
// opacity and speed drawn from a fixed generator state, so every view turns alike.
class StarburstView : public cocos2d::Node {
public:
    static constexpr int kLineCount = 100;

    struct StarburstLine {
        uint8_t alpha = 0;
        float angle = 0;
        float speed = 0;
    };

    static StarburstView* create();
    bool init() override;
    void update(float dt) override;

    void PlayAnimation();
    void StopAnimation();

    const std::vector<StarburstLine>& getLines() const { return m_lines; }
    const std::vector<cocos2d::Sprite*>& getRays() const { return m_rays; }

private:
    std::vector<StarburstLine> m_lines;
    std::vector<cocos2d::Sprite*> m_rays;
};
