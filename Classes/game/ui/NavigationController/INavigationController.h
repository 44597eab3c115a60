#pragma once

#include "base/Ref.h"

namespace cocos2d {
class Node;
class __Array;
}  // namespace cocos2d

// How a screen change moves: 0 at once, 1 the push slide (in from the right), 2 the pop slide (in
// from the left).
enum NodeTransitionType {
    NodeTransitionNone = 0,
    NodeTransitionPush = 1,
    NodeTransitionPop = 2,
};

// What the screen manager uses of the screen stack. The stack slides screens in and out over 0.1 s
// and ignores setNode, pushNode and popNode while a slide runs. At a switch it calls the outgoing
// screen's screenWillDisappear and the incoming one's screenWillAppear; when the switch ends (after
// the slide, or at once without one) it removes the outgoing screen from its parent, calls its
// screenDidDisappear, then the new top screen's screenDidAppear.
class INavigationController : public cocos2d::Ref {
public:
    // The top of the stack, or null when it is empty.
    virtual cocos2d::Node* getCurrentNode() = 0;
    // Empties the stack and makes the node its only entry; returns the screens removed, top first.
    virtual cocos2d::__Array* setNode(cocos2d::Node* node, NodeTransitionType transition) = 0;
    virtual void pushNode(cocos2d::Node* node, bool animated) = 0;
    // Pops the top when there are at least two entries; returns the popped node or null.
    virtual cocos2d::Node* popNode(bool animated) = 0;
    // Parent of the visible screens; added once to the game scene.
    virtual cocos2d::Node* getRootNode() = 0;
    // A screen change is running.
    virtual bool isBusy() const = 0;
};
