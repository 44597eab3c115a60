/*
 * Draws a menu item with up to three child nodes and shows the one that fits its state. The image
 * setters swap the child through replaceImage and then let updateImagesVisibility choose by the
 * enabled state, while selected and unselected switch the images directly. The content size
 * follows the normal image alone.
 */
#include "2d/MenuItemSprite.h"

#include <new>

NS_CC_BEGIN

namespace {

void show(Node* image, bool visible) {
    if (image) image->setVisible(visible);
}

}  // namespace

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemSprite();
    if (!item) return nullptr;
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const Callback& callback) {
    initItem(callback);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // With the same normal image given again, setNormalImage returns early, so the size is also
    // taken here.
    if (_normalImage) setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// current refers to the member of the role, so the last assignment updates the item itself.
// Without the equality test the same node would be added a second time and then removed.
void MenuItemSprite::replaceImage(Node*& current, Node* image) {
    if (image == current) return;
    if (image) {
        addChild(image);
        image->setAnchorPoint(Vec2(0, 0));
    }
    if (current) removeChild(current, true);
    current = image;
}

// The image already in this role is no conflict; replaceImage then does nothing with it.
bool MenuItemSprite::holdsInAnotherRole(Node* image, Node* role) const {
    return image && image != role &&
           (image == _normalImage || image == _selectedImage || image == _disabledImage);
}

// One node is one child: an image the item already shows in another role is refused, since taking it
// would add the node a second time.
void MenuItemSprite::setNormalImage(Node* image) {
    if (!image || image == _normalImage || holdsInAnotherRole(image, _normalImage)) return;
    replaceImage(_normalImage, image);
    setContentSize(_normalImage->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    if (holdsInAnotherRole(image, _selectedImage)) return;
    replaceImage(_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    if (holdsInAnotherRole(image, _disabledImage)) return;
    replaceImage(_disabledImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    if (!_normalImage) return;
    show(_disabledImage, false);
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        // Without a selected image, the normal one stays on show during a press.
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    if (!_normalImage) return;
    _normalImage->setVisible(true);
    show(_selectedImage, false);
    show(_disabledImage, false);
}

void MenuItemSprite::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// A disabled item without a disabled image keeps showing its normal one. The selected image is
// hidden here, so a change made during a press shows the unpressed look until the next selected().
void MenuItemSprite::updateImagesVisibility() {
    const bool showDisabled = !_enabled && _disabledImage;
    show(_normalImage, !showDisabled);
    show(_selectedImage, false);
    show(_disabledImage, showDisabled);
}

NS_CC_END
