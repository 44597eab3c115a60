#pragma once

#include <functional>
#include <string>

class CustomButton;

// The wide "email_button.png" button of the account and about screens: stretched to a given width and
// a row's height, its title in the game's black font with a shadow, kept at the font's own size and shape.
class TitledButton {
public:
    static CustomButton* Make(const std::string& title, float width, std::function<void()> onTap);
};
