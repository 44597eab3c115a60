#pragma once

#include "extensions/Control.h"
#include "game/ui/CCUIObject.h"

// An engine control with a margin and a padding that hands its colour, opacity and
// opacity-modifies-colour setting on to its children.
class CCUIControl : public cocos2d::extension::Control, public CCUIObject {
public:
    void setOpacity(uint8_t opacity) override;
    void setColor(const cocos2d::Color3B& color) override;
    void setOpacityModifyRGB(bool opacityModifyRGB) override;
    bool init() override;

protected:
    CCUIControl() = default;
    ~CCUIControl() override = default;
};
