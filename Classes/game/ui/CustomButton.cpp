/*
 * Adds tint and sound to the engine button's touch handling. A touch that the base class accepts
 * sets the pressed tint, and its end restores white; the foreground event does the same for a
 * touch that never ended. The constructor registers for that event and the destructor unregisters,
 * so the event manager keeps no callback to a destroyed button.
 */
#include "game/ui/CustomButton.h"

#include "2d/Camera.h"
#include "2d/Label.h"
#include "base/RefHold.h"
#include "base/Touch.h"

#include "AppWillEnterForegroundEvent.h"
#include "EventManager.h"
#include "SoundManager.h"

using namespace cocos2d;

const Color3B CustomButton::kDefaultPressedTint(211, 211, 211);

CustomButton* CustomButton::create(const std::string& normal, const std::string& pressed,
                                   const std::string& disabled, TextureResType type) {
    auto* button = new (std::nothrow) CustomButton();
    if (button && button->init(normal, pressed, disabled, type)) {
        button->autorelease();
        return button;
    }
    delete button;
    return nullptr;
}

CustomButton::CustomButton() {
    setTouchEnabled(true);
    EventManager::GetInstance()->RegisterForEvent(this, &CustomButton::callbackfunc);
}

CustomButton::~CustomButton() {
    EventManager::GetInstance()->UnRegisterForEvent(this, &CustomButton::callbackfunc);
}

bool CustomButton::isContentLarger() const {
    const float titleWidth = getTitleRenderer() ? getTitleRenderer()->getContentSize().width : 0.0f;
    return titleWidth > getNormalButtonSize().width;
}

Size CustomButton::getNormalButtonSize() const {
    if (getRendererNormal() == nullptr) return Size::ZERO;
    return getNormalTextureSize();
}

void CustomButton::setEnabled(bool enabled) {
    Button::setEnabled(enabled);
    setColor(enabled ? Color3B::WHITE : m_pressedTint);
}

bool CustomButton::hitTest(const Vec2& point, const Camera* camera, Vec3* p) const {
    // The area starts at the node's origin, so it grows to the right and upwards: a 100 by 40
    // button with multiplier 1.5 answers from (0, 0) to (150, 60).
    const Rect area(0, 0, _contentSize.width * m_hitAreaMultiplier, _contentSize.height * m_hitAreaMultiplier);
    return Camera::isScreenPointInRect(point, camera, getWorldToNodeTransform(), area, p);
}

bool CustomButton::onTouchBegan(Touch* touch, Event* event) {
    // The base call can run listeners that remove the button; the hold keeps it alive for the
    // lines after it.
    RefHold alive(this);
    if (!Button::onTouchBegan(touch, event)) return false;
    if (m_colorChange) setColor(m_pressedTint);
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
    return true;
}

void CustomButton::onTouchMoved(Touch* touch, Event* event) {
    // A move event without a change of position is not passed on to the base class.
    if (touch->getLocation() == touch->getPreviousLocation()) return;
    Button::onTouchMoved(touch, event);
}

void CustomButton::onTouchEnded(Touch* touch, Event* event) {
    RefHold alive(this);
    Button::onTouchEnded(touch, event);
    // A click handler that disabled the button has set the colour it wants kept.
    if (m_colorChange && isEnabled()) setColor(Color3B::WHITE);
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
}

void CustomButton::callbackfunc(AppWillEnterForegroundEvent* /*event*/) {
    if (isTouchEnabled() && m_colorChange) setColor(Color3B::WHITE);
}
