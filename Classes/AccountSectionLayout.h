#pragma once

namespace cocos2d {
class Layer;
}
class MenuPopup;

// The account screen's sections are sized and positioned as the boxes their rows fill.
class AccountSectionLayout {
public:
    // Adds the finished rows to the section and makes the section's content size their box.
    static void Fit(cocos2d::Layer* section, MenuPopup* popup);
};
