/*
 * Carries the two widgets of a focus change as plain pointers.
 */
#pragma once

#include "base/Event.h"

NS_CC_BEGIN

namespace ui {
class Widget;
}

// Keyboard focus moving from one widget to another.
class EventFocus : public Event {
public:
    // The widget losing focus comes first; both parameters share a type, so swapped arguments
    // still compile.
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus);

    ui::Widget* getWidgetGetFocus() const { return _widgetGetFocus; }
    ui::Widget* getWidgetLoseFocus() const { return _widgetLoseFocus; }

private:
    ui::Widget* _widgetGetFocus;
    ui::Widget* _widgetLoseFocus;
};

NS_CC_END
