#pragma once

#include <string>

#include "game/ui/Popup.h"

namespace cocos2d {
class EventListenerTouchOneByOne;
class Label;
}  // namespace cocos2d

// A button's look in the yes/no row: 0 the share button, anything else the standard no or yes button.
enum _buttonProperties : int {
    kButtonLookShare = 0,
    kButtonLookStandard = 1,
};

// The confirmation popup: usually a header and a row with "no" on the left and "yes" on the right. A tap
// on a button reports (-1, 1013) or (-1, 1014), on the header's icons (-1, 1003). It takes every touch,
// and stops listening once it has reported one tap.
class YesNoPopup : public Popup {
public:
    // The position has no effect; the rows start a quarter of the visible height lower than a popup's.
    YesNoPopup(cocos2d::Layer* owner, IMenuCallback* callback, cocos2d::Vec2 position);
    ~YesNoPopup() override;

    int AddHeaderWithMultilineTextAndIcons(const std::string& background, const std::string& edge,
                                           const std::string& leftIcon, const std::string& rightIcon,
                                           _multiLineItemText texts, const cocos2d::Vec2& leftIconPosition,
                                           const cocos2d::Vec2& rightIconPosition, _typeClip clip,
                                           const cocos2d::Color3B& color) override;
    // The button row must be added before CreatePopup.
    void CreatePopup() override;
    void callbackfunc(AppWillEnterForegroundEvent* event) override;
    virtual void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                                cocos2d::Event* event);

    using Popup::AddItemWithButtonsLeftRight;
    int AddItemWithButtonsLeftRight(std::string background, std::string noText, std::string yesText,
                                    _textProperties& noStyle, _textProperties& yesStyle, _typeClip clip);
    int AddCustomItemWithButtonsLeftRight(std::string background, std::string noText, std::string yesText,
                                          _textProperties& noStyle, _textProperties& yesStyle, _typeClip clip,
                                          _buttonProperties noLook, _buttonProperties yesLook);

    cocos2d::Sprite* GetNoButton() const { return m_noButton; }
    cocos2d::Sprite* GetYesButton() const { return m_yesButton; }
    cocos2d::Sprite* GetLeftHeaderIcon() const { return leftHeaderIcon; }
    cocos2d::Sprite* GetRightHeaderIcon() const { return rightHeaderIcon; }

private:
    int AddButtonRow(const std::string& background, const std::string& noText, const std::string& yesText,
                     const _textProperties& noStyle, const _textProperties& yesStyle, _typeClip clip,
                     const std::string& noImage, const std::string& yesImage, bool custom);

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    void Whiten();

    cocos2d::Sprite* leftHeaderIcon = nullptr;
    cocos2d::Sprite* rightHeaderIcon = nullptr;
    cocos2d::Sprite* m_noButton = nullptr;
    cocos2d::Sprite* m_yesButton = nullptr;
    cocos2d::Label* m_noLabel = nullptr;
    cocos2d::Label* m_yesLabel = nullptr;
    cocos2d::EventListenerTouchOneByOne* m_listener = nullptr;
};
