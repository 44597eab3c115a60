#pragma once

#include "ui/Button.h"

// One entry of a size column: a frame image with the icon of one of the four pen sizes.
class SizeSelectorButton : public cocos2d::ui::Button {
public:
    // Null only when the allocation fails.
    static SizeSelectorButton* createButton(int index);

    using cocos2d::ui::Button::init;
    bool init(int index);
    void setButtonSelected();
    void setButtonUnSelected();
    int getSizeIndex() const { return sizeIndex; }

private:
    int32_t sizeIndex = 0;
};
