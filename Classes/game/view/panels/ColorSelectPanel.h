#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/Layer.h"

namespace cocos2d {
class Sprite;
namespace ui {
class ScrollView;
}
}  // namespace cocos2d
class ColorBoughtEvent;
class CustomButton;
class PalletteColorChangeEvent;

// The palette strip under the drawing board's title bar: the four basic colours and those of every
// owned colour pack of the catalogue, sorted by hue order, in a row that scrolls once it overflows, and a "+"
// that opens the colour shop.
class ColorSelectPanel : public cocos2d::Layer {
public:
    static ColorSelectPanel* create();
    ColorSelectPanel();
    ~ColorSelectPanel() override;

    bool init() override;
    void addColorsToScrollBar(const std::vector<std::string>& colors, bool basicRow);
    void callbackfunc(PalletteColorChangeEvent* event);
    void updateAvailableColors(ColorBoughtEvent* event);
    void plusButtonCallback(cocos2d::Ref* sender);
    void setInputEnable(bool enable) { inputEnable = enable; }

    cocos2d::ui::ScrollView* getScrollView() const { return colorScrollView; }
    CustomButton* getPlusButton() const { return plusButton; }
    int getSwatchCount() const { return swatchCount; }

private:
    cocos2d::ui::ScrollView* colorScrollView = nullptr;
    cocos2d::Sprite* selectionArrow = nullptr;
    CustomButton* plusButton = nullptr;
    int32_t swatchCount = 0;
    float plusHalfWidth = 0;
    float plusRightX = 0;
    bool inputEnable = true;
};
