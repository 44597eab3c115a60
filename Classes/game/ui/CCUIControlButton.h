#pragma once

#include <map>

#include "extensions/ControlButton.h"
#include "game/ui/CCUIObject.h"

// The toolkit's control button: the engine's, with a title offset per state. The background keeps
// its preferred size whatever the title's.
class CCUIControlButton : public cocos2d::extension::ControlButton, public CCUIObject {
public:
    static CCUIControlButton* create(cocos2d::Node* label, cocos2d::ui::Scale9Sprite* backgroundSprite);

    virtual cocos2d::Vec2 getTitleLabelOffsetForState(State state);
    // Moves the title by the offset from the button's centre while the button is in that state.
    virtual void setTitleLabelOffsetForState(const cocos2d::Vec2& offset, State state);

    void needsLayout() override;

protected:
    CCUIControlButton() = default;

private:
    std::map<State, cocos2d::Vec2> m_titleLabelOffsets;
};
