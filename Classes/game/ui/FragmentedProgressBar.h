#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/Types.h"
#include "math/Rect.h"

namespace cocos2d {
class SpriteFrame;
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d

// Progress as a row of equal nine-slice segments, one per unit of the total: the first ones (as many
// as the current progress) in the filled look, the rest in the empty look. The row always spans the
// bar's width; a negative spacing makes neighbours overlap, each segment lying under the one before.
class FragmentedProgressBar : public cocos2d::Node {
public:
    FragmentedProgressBar();
    ~FragmentedProgressBar() override;

    virtual unsigned int getTotalProgress() const { return totalProgress; }
    virtual void setTotalProgress(unsigned int total);
    virtual unsigned int getCurrentProgress() const { return currentProgress; }
    virtual void setCurrentProgress(unsigned int current);
    virtual float getSpacingX() const { return spacing; }
    virtual void setSpacingX(float spacingX);
    // Each frame name is an image file or, failing that, a sprite frame; a name that is neither is a
    // frame missing from the bundle, stood in for by the shared placeholder. Insets are in pixels.
    virtual bool init(const std::string& emptyFrameName, const std::string& filledFrameName,
                      const cocos2d::Rect& emptyInsets, const cocos2d::Rect& filledInsets,
                      const cocos2d::Color3B& emptyColour, const cocos2d::Color3B& filledColour, float spacing);
    virtual const cocos2d::Size& getProgressBarSize() const;
    virtual void setProgressBarSize(const cocos2d::Size& size);
    virtual void UpdateLayout();
    virtual void UpdateFragmentProperties(cocos2d::ui::Scale9Sprite* segment, cocos2d::SpriteFrame* frame,
                                          const cocos2d::Rect& insets, const cocos2d::Color3B& colour);
    virtual void OnFragmentCountChanged(unsigned int oldTotal, unsigned int newTotal);
    virtual void OnProgressChanged(unsigned int oldCurrent, unsigned int newCurrent);

    void setContentSize(const cocos2d::Size& size) override;

protected:
    cocos2d::Node* container = nullptr;
    cocos2d::SpriteFrame* emptyFrame = nullptr;
    cocos2d::SpriteFrame* filledFrame = nullptr;
    cocos2d::Rect emptyInsets;
    cocos2d::Rect filledInsets;
    cocos2d::Color3B emptyColour = cocos2d::Color3B(0, 0, 0);
    cocos2d::Color3B filledColour = cocos2d::Color3B(0, 0, 0);
    float spacing = 0.0f;
    unsigned int totalProgress = 0;
    unsigned int currentProgress = 0;
    std::vector<cocos2d::ui::Scale9Sprite*> segments;

private:
    using cocos2d::Node::init;
};
