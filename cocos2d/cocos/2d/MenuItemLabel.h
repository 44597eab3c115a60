#pragma once

#include <string>

#include "2d/MenuItem.h"

NS_CC_BEGIN

// An item shown by a label node: it zooms to 1.2 times its scale while pressed and greys out while
// disabled.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const Callback& callback = Callback());

    bool initWithLabel(Node* label, const Callback& callback);

    Node* getLabel() const { return _label; }
    void setLabel(Node* label);
    // Sets the text of a label that has one; the item takes the label's new size.
    void setString(const std::string& text);
    const Color3B& getDisabledColor() const { return _disabledColor; }
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Tags the zoom action, so a new press or release replaces the one running.
    static constexpr int kZoomActionTag = static_cast<int>(0xC0C05002u);

protected:
    MenuItemLabel() = default;
    ~MenuItemLabel() override = default;

    Color3B _colorBackup;
    float _originalScale = 1.0f;
    Color3B _disabledColor;
    Node* _label = nullptr;

private:
    CC_DISALLOW_COPY_AND_ASSIGN(MenuItemLabel);
};

NS_CC_END
