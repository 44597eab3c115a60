#pragma once

#include <array>

#include "2d/Layer.h"
#include "ui/Widget.h"

class SizeSelectorButton;

// The column of four pen sizes above the pencil or the eraser. A size is taken as soon as a finger
// touches it: the canvas hears ToolSizeChangeEvent and the column hides.
class SizeSelectPanel : public cocos2d::Layer {
public:
    static SizeSelectPanel* create();

    bool init() override;
    void sizeButtonCallback(cocos2d::Ref* button);
    void UnSelectAllButtons();
    // Marks the lowest button of that pen size, firing nothing; any other size changes nothing.
    void selectSize(int size);

    SizeSelectorButton* getSizeButton(int index) const { return sizeButtons.at(index); }

private:
    void onButtonTouch(cocos2d::Ref* sender, cocos2d::ui::Widget::TouchEventType type);

    std::array<SizeSelectorButton*, 4> sizeButtons{};
};
