#pragma once

#include "ui/Widget.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

// The look of the comment entry: a pill of three sprite-sheet pieces with a grey placeholder. It holds
// no text; its owner reacts to a tap on it and opens the real text entry.
class TextInputField : public cocos2d::ui::Widget {
public:
    // Null when a piece is missing from the sprite-frame cache.
    static TextInputField* create();

    bool init() override;
    // Stretches the middle so that the two ends sit at 0 and at the given width.
    void Layout(float width);

    cocos2d::Sprite* getLeftEnd() const { return _left; }
    cocos2d::Sprite* getRightEnd() const { return _right; }
    cocos2d::Sprite* getStretcher() const { return _stretcher; }
    cocos2d::Label* getPlaceholderLabel() const { return _label; }

protected:
    TextInputField() = default;

private:
    cocos2d::Sprite* _left = nullptr;
    cocos2d::Sprite* _right = nullptr;
    cocos2d::Sprite* _stretcher = nullptr;
    cocos2d::Label* _label = nullptr;
};
