#pragma once

#include <string>

#include "2d/MenuItemSprite.h"

NS_CC_BEGIN

class SpriteFrame;

// A sprite item made from image files or sprite frames.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();

    bool init() override;
    // An empty file name gives no image for that role.
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const Callback& callback);

    void setNormalSpriteFrame(SpriteFrame* frame);

protected:
    MenuItemImage() = default;
    ~MenuItemImage() override = default;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(MenuItemImage);
};

NS_CC_END
