#pragma once

#include <string>

namespace cocos2d {
class Node;
}

// Scripted runs act as a player would: taps and typed text go to the window's surface, which hands them
// to the screens as it does the desktop's input, and what they aim at is found by what the screens show.
class WindowInput {
public:
    // A tap on the middle of the node, as the window reports it.
    static void Tap(cocos2d::Node* node);
    static void Type(const std::string& text);

    // The shown label with that text, or the shown text field with that hint, under the root; null when
    // none shows.
    static cocos2d::Node* ShownLabel(cocos2d::Node* root, const std::string& text);
    static cocos2d::Node* ShownField(cocos2d::Node* root, const std::string& hint);
};
