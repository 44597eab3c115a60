#include "game/ui/CCUIControlButton.h"

CCUIControlButton* CCUIControlButton::create(cocos2d::Node* label,
                                             cocos2d::ui::Scale9Sprite* backgroundSprite) {
    auto* button = new CCUIControlButton();
    if (!button->initWithLabelAndBackgroundSprite(label, backgroundSprite, false)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

cocos2d::Vec2 CCUIControlButton::getTitleLabelOffsetForState(State state) {
    auto found = m_titleLabelOffsets.find(state);
    if (found == m_titleLabelOffsets.end()) found = m_titleLabelOffsets.find(State::NORMAL);
    return found == m_titleLabelOffsets.end() ? cocos2d::Vec2::ZERO : found->second;
}

void CCUIControlButton::setTitleLabelOffsetForState(const cocos2d::Vec2& offset, State state) {
    m_titleLabelOffsets[state] = offset;
    if (state == getState()) needsLayout();
}

void CCUIControlButton::needsLayout() {
    ControlButton::needsLayout();
    if (!getTitleLabel()) return;
    const cocos2d::Size size = getContentSize();
    const cocos2d::Vec2 offset = getTitleLabelOffsetForState(getState());
    getTitleLabel()->setPosition(size.width * 0.5f + offset.x, size.height * 0.5f + offset.y);
}
