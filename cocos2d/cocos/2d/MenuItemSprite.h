#pragma once

#include "2d/MenuItem.h"

NS_CC_BEGIN

// An item drawn by up to three nodes: the normal image, and optionally one shown while selected and
// one shown while disabled. The images are children of the item.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr,
                                  const Callback& callback = Callback());

    Node* getNormalImage() const { return _normalImage; }
    // A null image is refused: the item keeps the one it has.
    void setNormalImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setSelectedImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }
    void setDisabledImage(Node* image);

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const Callback& callback);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    ~MenuItemSprite() override = default;

    virtual void updateImagesVisibility();
    // Puts image in the place of current (removed with cleanup); nothing when they are the same.
    void replaceImage(Node*& current, Node* image);
    // Whether the image fills a role of this item other than `role`.
    bool holdsInAnotherRole(Node* image, Node* role) const;

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(MenuItemSprite);
};

NS_CC_END
