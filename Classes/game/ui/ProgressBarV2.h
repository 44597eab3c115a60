#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"

namespace cocos2d {
class Sprite;
}

// A horizontal bar with round milestone markers, each carrying a reward icon. Built once from the
// current value; callers build a new bar when the value changes.
class ProgressBarV2 : public cocos2d::Layer {
public:
    // Null when the maximum is not positive (the fill is a share of it) or the layer cannot be made.
    static ProgressBarV2* create(int current, int maximum, std::vector<int> milestones, std::vector<std::string> icons,
                                 float width, const cocos2d::Color4B& colour);

    using cocos2d::Layer::init;
    bool init(int current, int maximum, std::vector<int> milestones, std::vector<std::string> icons, float width,
              const cocos2d::Color4B& colour);

protected:
    cocos2d::Sprite* leftCap = nullptr;
    cocos2d::Sprite* rightCap = nullptr;
    cocos2d::Sprite* track = nullptr;
    cocos2d::Sprite* fill = nullptr;

private:
    void buildTrack(float width, const cocos2d::Color3B& colour);
    void addMilestone(int value, const std::string& icon, int current, int maximum, float width,
                      const cocos2d::Color3B& colour);
    void showProgress(int current, int maximum, float width, const cocos2d::Color3B& colour);
};
