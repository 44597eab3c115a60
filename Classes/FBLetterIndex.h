#pragma once

#include <functional>

#include "2d/Layer.h"
#include "ui/Widget.h"

// The strip of section letters at the side of a friend list, spread evenly from top to bottom. A letter
// turns white while pressed; a tap on it is reported with the letter's label as sender.
class FBLetterIndex : public cocos2d::Layer {
public:
    static FBLetterIndex* create();
    bool init() override;

    void setHeight(float height);
    void Layout();
    void addClickEventListener(const cocos2d::ui::Widget::ccWidgetClickCallback& callback);
    void OnLetterTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);
    int GetCount() const { return _count; }

private:
    int _count = 0;
};
