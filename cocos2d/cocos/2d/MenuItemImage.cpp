/*
 * Turns file names or a sprite frame into sprite nodes and hands them to the base sprite item,
 * which holds and shows them.
 */
#include "2d/MenuItemImage.h"

#include <new>

#include "2d/Sprite.h"

NS_CC_BEGIN

namespace {

Node* spriteOrNothing(const std::string& fileName) {
    // Null is what the sprite item takes as no image, so an empty name never reaches the file
    // loader.
    return fileName.empty() ? nullptr : Sprite::create(fileName);
}

}  // namespace

MenuItemImage* MenuItemImage::create() {
    auto* item = new (std::nothrow) MenuItemImage();
    if (item && item->init()) {
        item->autorelease();
        return item;
    }
    CC_SAFE_DELETE(item);
    return nullptr;
}

// The item starts without images; setNormalSpriteFrame can supply one later, and the content size
// with it.
bool MenuItemImage::init() { return initWithNormalImage("", "", "", Callback()); }

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const Callback& callback) {
    return initWithNormalSprite(spriteOrNothing(normalImage), spriteOrNothing(selectedImage),
                                spriteOrNothing(disabledImage), callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(Sprite::createWithSpriteFrame(frame)); }

NS_CC_END
