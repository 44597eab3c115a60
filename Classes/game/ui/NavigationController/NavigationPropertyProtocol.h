#pragma once

namespace cocos2d {
class Node;
}

// A screen that wants the navigation top bar, with the items it shows in it. The stack finds it on a
// screen by a run-time cast.
class NavigationPropertyProtocol {
public:
    virtual ~NavigationPropertyProtocol() = default;

    virtual bool wantsTopBar() = 0;
    // Whether the balance strip under the bar may show; the stack itself does not ask.
    virtual bool wantsInfoBar() { return true; }
    virtual cocos2d::Node* getTopBarTitleNode() = 0;
    // Null: the stack's default back button, once the stack holds two or more screens.
    virtual cocos2d::Node* getTopBarLeftNode() = 0;
    virtual cocos2d::Node* getTopBarRightNode() = 0;
};
