/*
 * Tags the event as FOCUS and stores both widget pointers.
 */
#include "base/EventFocus.h"

NS_CC_BEGIN

EventFocus::EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
    : Event(Type::FOCUS), _widgetGetFocus(widgetGetFocus), _widgetLoseFocus(widgetLoseFocus) {}

NS_CC_END
