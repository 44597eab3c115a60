/*
 * Turns a touch that ends on a check box into a flipped selection and a report to up to two
 * callbacks, and registers the type so that the object factory can create it by name. The new
 * state is computed once in onTouchEnded and handed to dispatchSelectChangedEvent.
 */
#include "ui/CheckBox.h"

#include "base/ObjectFactory.h"

NS_CC_BEGIN

namespace ui {

namespace {

// Constructed during static initialisation; its constructor does the registering, so nothing else
// needs to use the variable.
const ObjectFactory::TInfo s_checkBoxType("CheckBox", &CheckBox::createInstance);

}  // namespace

CheckBox* CheckBox::create() {
    auto* widget = new CheckBox();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

CheckBox* CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                           const std::string& cross, const std::string& backGroundDisabled,
                           const std::string& frontCrossDisabled, TextureResType texType) {
    auto* widget = new CheckBox();
    if (widget->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, texType)) {
        // Hands the initial reference to the autorelease pool, so a caller that wants to keep the
        // box must retain it or add it to a parent.
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* CheckBox::createInstance() { return CheckBox::create(); }

std::string CheckBox::getDescription() const { return "CheckBox"; }

void CheckBox::onTouchEnded(Touch* touch, Event* unusedEvent) {
    // The selection flips first so that the ended and click listeners already see the new state.
    const bool selected = !_isSelected;
    setSelected(selected);
    Widget::onTouchEnded(touch, unusedEvent);
    // Sends the saved value, so the report describes this flip even if a listener called above
    // changed the selection again.
    dispatchSelectChangedEvent(selected);
}

void CheckBox::dispatchSelectChangedEvent(bool selected) {
    const EventType type = selected ? EventType::SELECTED : EventType::UNSELECTED;
    retain();  // a listener may remove the box from its parent
    if (_checkBoxEventCallback) _checkBoxEventCallback(this, type);
    // The generic callback gets the same event as a number: 0 for selected, 1 for unselected.
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
    release();
}

Widget* CheckBox::createCloneInstance() { return CheckBox::create(); }

void CheckBox::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<CheckBox*>(widget);
    if (!model) return;
    AbstractCheckButton::copySpecialProperties(widget);
    // The clone shares the model's listeners, which can tell the two boxes apart by the sender
    // argument.
    _checkBoxEventCallback = model->_checkBoxEventCallback;
    _ccEventCallback = model->_ccEventCallback;
}

}  // namespace ui

NS_CC_END
