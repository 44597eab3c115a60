#pragma once

#include <string>

#include "2d/Node.h"
#include "2d/Sprite.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

// The timed mode's trophy: the cup with the player's rank written on it and a small badge saying whether
// the mode is still locked or the running challenge is timed.
class TrophyIcon : public cocos2d::Node {
public:
    static TrophyIcon* create();
    bool init() override;

    // Takes the trophy and badge from the manager's state; nothing once the challenge is completed.
    void UpdateHud();
    void SetRank(const std::string& text);
    void UpdateVisuals();

    cocos2d::Sprite* getTrophy() const { return m_trophy; }
    cocos2d::Sprite* getBadge() const { return m_badge; }
    cocos2d::Label* getRankLabel() const { return m_rank; }
    // The badge shows the lock.
    bool isLockShown() const { return m_badge->isVisible() && m_lockFrame; }

private:
    void showFrames(const char* trophy, const char* badge);

    cocos2d::Sprite* m_trophy = nullptr;
    cocos2d::Sprite* m_badge = nullptr;
    cocos2d::Label* m_rank = nullptr;
    bool m_lockFrame = false;
};
