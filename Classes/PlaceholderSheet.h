#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cocos2d {
class Node;
}

// The plain stand-in of a phone's system view (a prompt, a sheet, an alert): a dimmed layer over the
// running scene at Z 1000 that takes every touch, with lines of text and a column of buttons. A button
// removes the sheet, then runs its action.
class PlaceholderSheet {
public:
    static constexpr int kZOrder = 1000;
    using Button = std::pair<std::string, std::function<void()>>;

    // The sheet, named, on the running scene; its buttons are named by their texts. Null without a
    // running scene.
    static cocos2d::Node* Show(const std::string& name, const std::vector<std::string>& lines,
                               const std::vector<Button>& buttons);
    // The button of that text on the sheet; null when none.
    static cocos2d::Node* ButtonOf(cocos2d::Node* sheet, const std::string& text);
};
