/*
 * Builds a column of four size buttons and keeps exactly one of them marked. A touch enters
 * through onButtonTouch, which hands the press to sizeButtonCallback; that moves the mark, fires
 * the size event and hides the column. selectSize moves the same mark from outside without an
 * event, so a caller can bring the column in line with a size already in use.
 */
#include "game/view/panels/SizeSelectPanel.h"

#include <new>

#include "EventManager.h"
#include "SoundManager.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/panels/SizeSelectorButton.h"

namespace {
constexpr int kInitialIndex = 1;
constexpr float kButtonGap = 2;
constexpr float kColumnPadding = 8;
}  // namespace

SizeSelectPanel* SizeSelectPanel::create() {
    auto* panel = new (std::nothrow) SizeSelectPanel();
    if (panel && panel->init()) {
        panel->autorelease();
        return panel;
    }
    // Reached with a null panel or one whose init failed; deleting null does nothing.
    delete panel;
    return nullptr;
}

bool SizeSelectPanel::init() {
    if (!cocos2d::Layer::init()) return false;
    for (int i = 0; i < static_cast<int>(sizeButtons.size()); ++i) {
        sizeButtons[i] = SizeSelectorButton::createButton(i);
        if (!sizeButtons[i]) return false;
    }
    // Index 1 is the second button, so a mark exists before the first touch or selectSize call.
    sizeButtons[kInitialIndex]->setButtonSelected();
    const cocos2d::Size first = sizeButtons[0]->getContentSize();
    for (int i = 0; i < static_cast<int>(sizeButtons.size()); ++i) {
        SizeSelectorButton* button = sizeButtons[i];
        button->addTouchEventListener([this](cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
            onButtonTouch(sender, type);
        });
        button->setPosition(cocos2d::Vec2(0, i * (first.width + kButtonGap)));
        addChild(button);
    }
    setContentSize(cocos2d::Size(first.width, 4 * first.height + kColumnPadding));
    return true;
}

void SizeSelectPanel::onButtonTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type) {
    // The choice is made on BEGAN, so sliding the finger off the button does not cancel it; ENDED
    // adds just the release sound.
    if (type == cocos2d::ui::Widget::TouchEventType::BEGAN) {
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
        sizeButtonCallback(sender);
        return;
    }
    if (type == cocos2d::ui::Widget::TouchEventType::ENDED) {
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    }
}

void SizeSelectPanel::sizeButtonCallback(cocos2d::Ref* sender) {
    auto* button = static_cast<SizeSelectorButton*>(sender);
    UnSelectAllButtons();
    button->setButtonSelected();
    ToolSizeChangeEvent event(DrawingToolSize::getToolSizeAt(button->getSizeIndex()));
    EventManager::GetInstance()->FireEvent(&event);
    setVisible(false);
}

void SizeSelectPanel::UnSelectAllButtons() {
    for (SizeSelectorButton* button : sizeButtons) button->setButtonUnSelected();
}

void SizeSelectPanel::selectSize(int size) {
    for (SizeSelectorButton* button : sizeButtons) {
        if (DrawingToolSize::getToolSizeAt(button->getSizeIndex()) != size) continue;
        // The old mark is cleared only after a match is found, so an unknown size leaves it in
        // place.
        UnSelectAllButtons();
        button->setButtonSelected();
        return;
    }
}
