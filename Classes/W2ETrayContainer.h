#pragma once

#include "2d/Node.h"

namespace cocos2d {
class Event;
class Label;
class Sprite;
class Touch;
}  // namespace cocos2d
class CustomButton;

// The watch-to-earn tray of the main screen: a strip a sixth of the screen high, kept behind the title
// bar until the player opens it, offering free coins for watching the coin video. Its button plays the
// video and closes the tray; while the tray is open every other touch on the screen but the tray
// handle is swallowed. One process-wide tray, built again with each main screen.
class W2ETrayContainer : public cocos2d::Node {
public:
    // The coins the tray's title names.
    static constexpr int kFreeCoins = 5;

    static W2ETrayContainer* create();
    static W2ETrayContainer* GetInstance();
    static void releaseInstance();

    void setEnabled(bool enabled);
    bool isEnabled() const;
    // The three texts again, in the current language.
    void setContent();
    bool ConsumeTouchEvents(cocos2d::Touch* touch, cocos2d::Event* event);

    CustomButton* getButton() const { return button; }
    cocos2d::Label* getTitleLabel() const { return titleLabel; }
    cocos2d::Label* getMessageLabel() const { return messageLabel; }
    cocos2d::Label* getButtonLabel() const { return buttonLabel; }
    cocos2d::Sprite* getBackground() const { return background; }

private:
    bool init() override;
    void onButtonClicked();
    void placeTexts();

    CustomButton* button = nullptr;
    cocos2d::Sprite* background = nullptr;
    cocos2d::Sprite* innerPanel = nullptr;
    cocos2d::Sprite* coinIcon = nullptr;
    cocos2d::Node* textNode = nullptr;
    cocos2d::Label* buttonLabel = nullptr;
    cocos2d::Label* titleLabel = nullptr;
    cocos2d::Label* messageLabel = nullptr;
};
