#pragma once

#include "ui/Button.h"

class AppWillEnterForegroundEvent;

// The game's image button: the engine button with a grey tint while pressed, press and release sounds,
// a hit area that can be scaled from the lower-left corner, and the tint cleared when the application
// returns to the foreground.
class CustomButton : public cocos2d::ui::Button {
public:
    static const cocos2d::Color3B kDefaultPressedTint;

    // Type PLIST takes sprite-frame names, LOCAL file names. Null when the button's init fails.
    static CustomButton* create(const std::string& normal, const std::string& pressed = "",
                                const std::string& disabled = "",
                                TextureResType type = TextureResType::LOCAL);

    CustomButton();
    ~CustomButton() override;

    void setHitAreaMultiplier(float multiplier) { m_hitAreaMultiplier = multiplier; }
    float getHitAreaMultiplier() const { return m_hitAreaMultiplier; }
    void setButtonColorChange(bool change) { m_colorChange = change; }

    // True when the title is wider than the normal image (a missing part counts as width 0).
    bool isContentLarger() const;
    // The normal image's size, or (0, 0) without one.
    cocos2d::Size getNormalButtonSize() const;

    // A disabled button carries the pressed tint, whatever the colour-change flag says.
    void setEnabled(bool enabled) override;

    bool hitTest(const cocos2d::Vec2& point, const cocos2d::Camera* camera, cocos2d::Vec3* p) const override;
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;

    // A touch the system took away left the tint on: the return to the foreground clears it.
    virtual void callbackfunc(AppWillEnterForegroundEvent* event);

private:
    float m_hitAreaMultiplier = 1.0f;
    bool m_colorChange = true;
    cocos2d::Color3B m_pressedTint = kDefaultPressedTint;
};
