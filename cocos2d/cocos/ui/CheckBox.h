/*
 * Adds a typed selection event to the abstract check button. A touch end enters at onTouchEnded,
 * passes through dispatchSelectChangedEvent and reaches the listener stored by addEventListener.
 */
#pragma once

#include <functional>
#include <string>

#include "platform/PlatformMacros.h"
#include "ui/AbstractCheckButton.h"

NS_CC_BEGIN

namespace ui {

// A check box: every touch that began on it and ends flips the selection and reports the new state.
class CheckBox : public AbstractCheckButton {
public:
    // SELECTED is 0, so code that receives the event as an int must not read non-zero as ticked.
    enum class EventType { SELECTED = 0, UNSELECTED = 1 };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& backGround, const std::string& backGroundSelected,
                            const std::string& cross, const std::string& backGroundDisabled,
                            const std::string& frontCrossDisabled, TextureResType texType = TextureResType::LOCAL);
    static Ref* createInstance();

    // Holds one listener: a second call replaces the first, and an empty function turns reporting
    // off.
    void addEventListener(const ccCheckBoxCallback& callback) { _checkBoxEventCallback = callback; }

    std::string getDescription() const override;
    void onTouchEnded(Touch* touch, Event* unusedEvent) override;
    // Only notifies; the selection itself is left as it is.
    void dispatchSelectChangedEvent(bool selected) override;

protected:
    CheckBox() = default;
    ~CheckBox() override = default;

    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    ccCheckBoxCallback _checkBoxEventCallback;
};

}  // namespace ui

NS_CC_END
