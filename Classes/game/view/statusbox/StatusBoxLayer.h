#pragma once

#include <string>

#include "2d/Layer.h"

namespace cocos2d {
class Sprite;
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d
class StyledLabelTTF;

// The status box itself: an icon over a line of text on a nine-slice background. Its opacity reaches
// the background, the icon and the text, so fading the box fades them together.
class StatusBoxLayer : public cocos2d::Layer {
public:
    static StatusBoxLayer* create();
    bool init() override;

    void setStatusBoxData(const std::string& iconName, const std::string& message);
    void displayStatusBoxData();

    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override;
    void setColor(const cocos2d::Color3B&) override {}
    const cocos2d::Color3B& getColor() const override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    cocos2d::Sprite* getIconSprite() const { return iconSprite; }
    StyledLabelTTF* getMessageLabel() const { return messageLabel; }

protected:
    StatusBoxLayer() = default;

private:
    void removeContent();

    cocos2d::ui::Scale9Sprite* background = nullptr;
    cocos2d::Sprite* iconSprite = nullptr;
    StyledLabelTTF* messageLabel = nullptr;
    std::string iconName;
    std::string message;
};
