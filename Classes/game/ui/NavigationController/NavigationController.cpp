/*
 * Keeps a stack of screens under one root node and moves between them, with a bar on top whose
 * items are taken from the incoming screen. A push, a pop or a replacement is refused while
 * another change runs; otherwise it edits the stack first and then passes the incoming and
 * outgoing nodes to switchNodes. That step runs the "will" hooks, updates the bar, and either ends
 * at once in cleanupNode or starts two moves and a timer that gets there through finishSlide. The
 * stack must be edited before switchNodes, because cleanupNode and the back button test read it as
 * it stands after the change. _isBusy covers the whole change and is cleared at the end of
 * cleanupNode.
 */
#include "game/ui/NavigationController/NavigationController.h"

#include <cmath>
#include <cstdint>

#include "BundleFrame.h"
#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Macros.h"
#include "base/Scheduler.h"
#include "base/__Array.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/NavigationController/NavigationPropertyProtocol.h"
#include "game/ui/NavigationController/NavigationTopBar.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"
#include "game/view/screens/AbstractScreen.h"
#include "game/view/screens/ScreenManager.h"
#include "ui/Scale9Sprite.h"

using cocos2d::Node;
using cocos2d::Vec2;

namespace {

// Does not own the controller: the destructor resets it, so the next sharedController call builds
// a new one.
NavigationController* s_shared = nullptr;

// The moves of a screen change, told apart from the screens' own actions.
constexpr int kSlideActionTag = 0x51de;

cocos2d::FiniteTimeAction* tagged(cocos2d::FiniteTimeAction* action) {
    action->setTag(kSlideActionTag);
    return action;
}

// The cast is unchecked, so every node given to the stack must really be an AbstractScreen.
AbstractScreen* screen(Node* node) {
    return static_cast<AbstractScreen*>(node);
}

// Checked at run time, unlike screen(): a screen without the protocol gives null and is treated as
// wanting no bar.
NavigationPropertyProtocol* protocolOf(Node* node) {
    return dynamic_cast<NavigationPropertyProtocol*>(node);
}

bool wantsTopBar(Node* node) {
    NavigationPropertyProtocol* protocol = node ? protocolOf(node) : nullptr;
    return protocol && protocol->wantsTopBar();
}

float rounded(float value) {
    return std::round(value);
}

// Packs the transition into a pointer-sized value for removeTopBarChildren, which unpacks it the
// same way.
void* transitionData(NodeTransitionType transition) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(transition));
}

}  // namespace

NavigationController* NavigationController::sharedController() {
    if (s_shared) return s_shared;
    s_shared = new NavigationController();
    if (!s_shared->init()) {
        // The destructor also sets s_shared back to null here, so a failed init leaves no dangling
        // pointer and the next call tries again.
        delete s_shared;
        return nullptr;
    }
    // From here on the object lives only as long as somebody retains it; without an owner it goes
    // when the autorelease pool is drained.
    s_shared->autorelease();
    return s_shared;
}

// Hands over a lookup instead of a pointer, so each call of it gets the live controller, or a new
// one if the last was freed.
void NavigationController::installAsScreenManagerSource() {
    ScreenManager::setNavControllerSource(
        [] { return static_cast<INavigationController*>(sharedController()); });
}

NavigationController::~NavigationController() {
    // A slide may still be waiting for its end, and the timer must not call into a destroyed
    // controller.
    cocos2d::Director::getInstance()->getScheduler()->unschedule(
        CC_SCHEDULE_SELECTOR(NavigationController::finishSlide), this);
    // Drops the reference taken in switchNodes, which finishSlide would otherwise have released.
    if (_slidingOut) _slidingOut->release();
    if (topBar) topBar->release();
    if (nodeList) nodeList->release();
    if (rootNode) rootNode->release();
    if (s_shared == this) s_shared = nullptr;
}

// Builds the root, the empty stack and the hidden bar. The setters retain what they are given, so
// these objects outlive the autorelease pool. The root takes the window size, and its width later
// sets how far screens slide.
bool NavigationController::init() {
    Node* root = Node::create();
    root->setContentSize(cocos2d::Director::getInstance()->getWinSize());
    setRootNode(root);
    _isBusy = false;
    setNodeList(cocos2d::__Array::create());
    NavigationTopBar* bar = NavigationTopBar::create();
    setTopBar(bar);
    if (bar) {
        bar->setVisible(false);
        // Anchored at the middle of its top edge, so placing the bar at the root's full height
        // lines it up with the top of the screen.
        bar->setAnchorPoint(Vec2(0.5f, 1.0f));
    }
    return true;
}

// The new object is retained before the old one is released, and setting the same object again
// changes nothing. setTopBar and setRootNode follow the same order.
void NavigationController::setNodeList(cocos2d::__Array* list) {
    if (list == nodeList) return;
    if (list) list->retain();
    if (nodeList) nodeList->release();
    nodeList = list;
}

void NavigationController::setTopBar(NavigationTopBar* bar) {
    if (bar == topBar) return;
    if (bar) bar->retain();
    if (topBar) topBar->release();
    topBar = bar;
}

void NavigationController::setRootNode(Node* node) {
    if (node == rootNode) return;
    if (node) node->retain();
    if (rootNode) rootNode->release();
    rootNode = node;
}

Node* NavigationController::getCurrentNode() {
    return static_cast<Node*>(nodeList->getLastObject());
}

void NavigationController::pushNode(Node* node, bool animated) {
    if (!node) {
        cocos2d::log("NavigationController: a null screen cannot be pushed");
        return;
    }
    if (_isBusy) return;
    // Set before any hook runs, so a push, pop or replacement requested from inside a screen hook
    // is ignored.
    _isBusy = true;
    // Must be read before the new node is added, since afterwards getCurrentNode returns the new
    // node itself.
    Node* previous = getCurrentNode();
    nodeList->addObject(node);
    switchNodes(node, previous, animated ? NodeTransitionPush : NodeTransitionNone);
}

Node* NavigationController::popNode(bool animated) {
    if (nodeList->count() < 2 || _isBusy) return nullptr;
    _isBusy = true;
    // The entry just below the top: with three screens on the stack this is index 1. The count
    // check above keeps the index from going negative.
    Node* incoming = static_cast<Node*>(nodeList->getObjectAtIndex(nodeList->count() - 2));
    Node* outgoing = getCurrentNode();
    // Handed back alive to the caller even when the stack was its only owner.
    outgoing->retain();
    outgoing->autorelease();
    // Taken off before the switch, so that getCurrentNode already returns the incoming screen when
    // cleanupNode calls screenDidAppear.
    nodeList->removeLastObject();
    switchNodes(incoming, outgoing, animated ? NodeTransitionPop : NodeTransitionNone);
    return outgoing;
}

// Returns an empty array for a null node, while a change is running, and also when the stack was
// empty, so the result alone does not tell a refusal from a first screen.
cocos2d::__Array* NavigationController::setNode(Node* node, NodeTransitionType transition) {
    cocos2d::__Array* removed = cocos2d::__Array::create();
    if (!node) {
        cocos2d::log("NavigationController: a null screen cannot be set");
        return removed;
    }
    if (_isBusy) return removed;
    _isBusy = true;
    // The node may be on the stack already; emptying the stack must not free it.
    node->retain();
    // Stays valid after the stack is emptied because the removed array holds a reference; a slide
    // takes one of its own further down.
    Node* outgoing = getCurrentNode();
    while (nodeList->count() > 0) {
        removed->addObject(nodeList->getLastObject());
        nodeList->removeLastObject();
        // A developer's trace: debug builds only.
        CCLOG("Remove: nodeList->count(): %d", static_cast<int>(nodeList->count()));
    }
    nodeList->addObject(node);
    switchNodes(node, outgoing, transition);
    node->release();
    return removed;
}

// Expects the stack to be updated and _isBusy to be set. Both "will" hooks run before either
// screen is moved, attached or removed.
void NavigationController::switchNodes(Node* incoming, Node* outgoing, NodeTransitionType transition) {
    const float width = rootNode->getContentSize().width;
    const bool incomingWants = wantsTopBar(incoming);
    const bool outgoingWants = wantsTopBar(outgoing);
    if (outgoing) screen(outgoing)->screenWillDisappear();
    screen(incoming)->screenWillAppear();

    // With no outgoing screen there is nothing to slide against, so the first screen appears at
    // once even if a slide was asked for. The bar still receives the requested transition and may
    // animate.
    if (!outgoing || transition == NodeTransitionNone) {
        topBarStep(protocolOf(incoming), incomingWants, outgoingWants, transition);
        incoming->setPosition(Vec2::ZERO);
        if (incoming->getParent() != rootNode) rootNode->addChild(incoming);
        cleanupNode(outgoing);
        return;
    }
    const bool push = transition == NodeTransitionPush;
    // With a root 640 wide, a push starts the new screen at x = 640 and sends the old one to -640;
    // a pop starts at -640 and sends the old one to 640.
    incoming->setPosition(Vec2(push ? width : -width, 0));
    if (incoming->getParent() != rootNode) rootNode->addChild(incoming);
    topBarStep(protocolOf(incoming), incomingWants, outgoingWants, transition);
    incoming->runAction(tagged(moveToPositionAnimation(Vec2::ZERO, kSlideDuration)));
    outgoing->runAction(tagged(moveToPositionAnimation(Vec2(push ? -width : width, 0), kSlideDuration)));
    // The end is timed apart from the slide: a scene change cleans up the root and stops the slide's
    // actions, and the change must still finish.
    outgoing->retain();
    _slidingOut = outgoing;
    // Interval 0 and repeat 0 with the slide time as the delay make this fire once, when the slide
    // is due to end.
    cocos2d::Director::getInstance()->getScheduler()->schedule(
        CC_SCHEDULE_SELECTOR(NavigationController::finishSlide), this, 0, 0, kSlideDuration, false);
}

// Ends a slide whether or not its actions ran to completion. The field is cleared before the hooks
// run, and the local pointer keeps the reference until the last line.
void NavigationController::finishSlide(float) {
    Node* outgoing = _slidingOut;
    _slidingOut = nullptr;
    if (Node* top = getCurrentNode()) {
        // The timer and the move are stepped separately, so the move may be unfinished here; it is
        // stopped by tag, which spares the screen's other actions, and the final position is set
        // directly.
        top->stopActionByTag(kSlideActionTag);
        top->setPosition(Vec2::ZERO);
    }
    cleanupNode(outgoing);
    if (outgoing) outgoing->release();
}

// Four cases: both screens want the bar, so its items are swapped; only the new one does, so items
// are added and the bar is shown; only the old one does, so it is hidden; neither does, so nothing
// happens. The protocol pointer may be null, but not when incomingWants is true.
void NavigationController::topBarStep(NavigationPropertyProtocol* incoming, bool incomingWants,
                                      bool outgoingWants, NodeTransitionType transition) {
    if (incomingWants) {
        // Must come before the new items are added, or the sweep would take them away too.
        if (outgoingWants) removeTopBarChildren(nullptr, transitionData(transition));
        addTopBarChildrenFromNode(incoming, transition);
        showTopBar(transition);
        return;
    }
    if (outgoingWants) hideTopBar(transition);
}

cocos2d::FiniteTimeAction* NavigationController::moveToPositionAnimation(const Vec2& position,
                                                                         float duration) {
    return cocos2d::EaseBounceIn::create(cocos2d::MoveTo::create(duration, position));
}

// The common end of a change with or without a slide: detach the outgoing screen, tell it, then
// tell the new top. A null outgoing screen skips the first two.
void NavigationController::cleanupNode(Node* outgoing) {
    if (outgoing) {
        // Removing it from the root may drop the last reference before its last hook.
        outgoing->retain();
        if (outgoing->getParent()) outgoing->removeFromParentAndCleanup(true);
        screen(outgoing)->screenDidDisappear();
        outgoing->release();
    }
    if (Node* top = getCurrentNode()) screen(top)->screenDidAppear();
    // Cleared last, so a change requested from screenDidDisappear or screenDidAppear is still
    // refused.
    _isBusy = false;
}

// Does nothing when the bar is already shown; a change between two screens that both want it only
// swaps the items.
void NavigationController::showTopBar(NodeTransitionType transition) {
    if (_isTopBarShown || !topBar) return;
    // Attached on first use. Its z-order of 100 keeps it above the screens, which are added with
    // the default order.
    if (!topBar->getParent()) rootNode->addChild(topBar, 100);
    topBar->setVisible(true);
    // Also cancels a hide still in progress, whose closing callback would otherwise sweep away the
    // items just added.
    topBar->stopAllActions();
    const cocos2d::Size root = rootNode->getContentSize();
    const Vec2 target(rounded(root.width * 0.5f), rounded(root.height));
    if (transition != NodeTransitionNone) {
        topBar->runAction(cocos2d::MoveTo::create(kTopBarSlideDuration, target));
        topBar->showInfoBar(true);
    } else {
        topBar->setPosition(target);
        topBar->showInfoBar(false);
    }
    _isTopBarShown = true;
}

// Moves the bar up by the main bar's height: with a root 960 high and a bar of 90, y goes from 960
// to 1050. When animated, the items ride along and are removed only after that move.
void NavigationController::hideTopBar(NodeTransitionType transition) {
    if (!_isTopBarShown || !topBar) return;
    topBar->hideInfoBar(transition != NodeTransitionNone);
    topBar->stopAllActions();
    const cocos2d::Size root = rootNode->getContentSize();
    const Vec2 target(rounded(root.width * 0.5f),
                      rounded(root.height + topBar->getMainBar()->getContentSize().height));
    if (transition != NodeTransitionNone) {
        topBar->runAction(cocos2d::Sequence::create(cocos2d::MoveTo::create(kTopBarSlideDuration, target),
                                                    cocos2d::CallFunc::create([this, transition] {
                                                        removeTopBarChildren(nullptr,
                                                                             transitionData(transition));
                                                    }),
                                                    nullptr));
    } else {
        topBar->setPosition(target);
        removeTopBarChildren(nullptr, transitionData(NodeTransitionNone));
    }
    // Cleared as soon as the hide starts, not when the move ends, so a show requested meanwhile is
    // not skipped.
    _isTopBarShown = false;
}

// Sweeps everything off the main bar except the background. Without a transition items go at once;
// otherwise they drift half a bar's width, left on a push and right on a pop, while fading, and
// are then detached. The node parameter is not used.
void NavigationController::removeTopBarChildren(Node*, void* data) {
    const auto transition = static_cast<NodeTransitionType>(reinterpret_cast<intptr_t>(data));
    Node* mainBar = topBar ? topBar->getMainBar() : nullptr;
    if (!mainBar) return;
    const float half = rounded(mainBar->getContentSize().width * 0.5f);
    // Removing children while walking the list: walk a copy.
    const cocos2d::Vector<Node*> items = mainBar->getChildren();
    for (Node* item : items) {
        if (!item || item->getTag() == NavigationTopBar::kBackgroundTag) continue;
        if (transition == NodeTransitionNone) {
            item->removeFromParentAndCleanup(true);
            continue;
        }
        const float shift = transition == NodeTransitionPush ? -half : half;
        const Vec2 end(rounded(item->getPositionX() + shift), rounded(item->getPositionY()));
        // A node does not pass its opacity on to its children by default, so the direct children
        // get their own fade. The zero-length FadeIn first brings them to full opacity.
        for (Node* child : item->getChildren()) {
            child->stopAllActions();
            child->runAction(cocos2d::Sequence::create(cocos2d::FadeIn::create(0),
                                                       cocos2d::FadeOut::create(kSlideDuration), nullptr));
        }
        item->stopAllActions();
        item->runAction(cocos2d::Sequence::create(
            cocos2d::FadeIn::create(0),
            cocos2d::Spawn::create(cocos2d::MoveTo::create(kSlideDuration, end),
                                   cocos2d::FadeOut::create(kSlideDuration), nullptr),
            cocos2d::CallFunc::create([item] { removeNodeFromParent(item); }), nullptr));
    }
}

void NavigationController::removeNodeFromParent(Node* node) {
    if (node->getParent()) node->removeFromParentAndCleanup(true);
}

// Places the title in the centre, the left item 2.5% of the width in from the left edge and the
// right item flush with the right edge. On a bar 1000 wide these are x = 500, 25 and 1000. A null
// title or right item is left out.
void NavigationController::addTopBarChildrenFromNode(NavigationPropertyProtocol* protocol,
                                                     NodeTransitionType transition) {
    Node* title = protocol->getTopBarTitleNode();
    Node* left = protocol->getTopBarLeftNode();
    Node* right = protocol->getTopBarRightNode();
    const cocos2d::Size size = topBar->getMainBar()->getContentSize();
    const float half = rounded(size.width * 0.5f);
    const float middle = rounded(size.height * 0.5f);
    if (title) addTopBarChild(title, Vec2(half, middle), transition);
    // The count already includes the incoming screen, so the first screen (count 1) gets no
    // default button and the second (count 2) does. A screen's own left node takes precedence.
    if (!left && nodeList->count() >= 2) left = getDefaultBackButton();
    if (left) {
        left->setAnchorPoint(Vec2(0, 0.5f));
        addTopBarChild(left, Vec2(rounded(size.width * 0.025f), middle), transition);
    }
    if (right) {
        right->setAnchorPoint(Vec2(1, 0.5f));
        addTopBarChild(right, Vec2(rounded(size.width), middle), transition);
    }
}

void NavigationController::addTopBarChild(Node* item, const Vec2& target, NodeTransitionType transition) {
    Node* mainBar = topBar->getMainBar();
    // An item reused from the previous screen may still be leaving; stopping its actions also
    // cancels the callback that would detach it.
    item->stopAllActions();
    if (transition == NodeTransitionNone) {
        // A zero-length fade restores full opacity to an item that an earlier change had faded
        // out.
        item->runAction(cocos2d::FadeIn::create(0));
        item->setPosition(target);
        if (item->getParent() != mainBar) mainBar->addChild(item);
        return;
    }
    const float half = rounded(mainBar->getContentSize().width * 0.5f);
    // Starts half a bar away on the side the new screen comes from: on a bar 1000 wide, a title
    // bound for x = 500 starts at 1000 on a push and at 0 on a pop.
    item->setPosition(Vec2(target.x + (transition == NodeTransitionPush ? half : -half), target.y));
    if (item->getParent() != mainBar) mainBar->addChild(item);
    item->runAction(cocos2d::Sequence::create(
        cocos2d::FadeOut::create(0),
        cocos2d::Spawn::create(cocos2d::FadeIn::create(kSlideDuration),
                               cocos2d::MoveTo::create(kSlideDuration, target), nullptr),
        nullptr));
}

// A damaged bundle without the button's frames gets the shared placeholder: the bar keeps a back button.
CCUIControlButton* NavigationController::getDefaultBackButton() {
    auto* normal = cocos2d::ui::Scale9Sprite::createWithSpriteFrame(
        BundleFrame::FrameOrPlaceholder("UIAtlas/NavBarButton-Back-Normal.png"));
    auto* highlighted = cocos2d::ui::Scale9Sprite::createWithSpriteFrame(
        BundleFrame::FrameOrPlaceholder("UIAtlas/NavBarButton-Back-Selected.png"));
    StyledLabelTTF* title = StyledLabelTTF::create("defback", StyleSheet::navBarButton);
    CCUIControlButton* button = CCUIControlButton::create(title, normal);
    using State = cocos2d::extension::Control::State;
    button->setBackgroundSpriteForState(highlighted, State::HIGH_LIGHTED);
    // Shifts the label right by a sixteenth of the background's width, for example 4 for a
    // background 64 wide.
    button->setTitleLabelOffsetForState(Vec2(normal->getContentSize().width * 0.25f * 0.25f, 0),
                                        State::NORMAL);
    button->setZoomOnTouchDown(false);
    button->setPreferredSize(normal->getContentSize());
    button->addTargetWithActionForControlEvents(sharedController(),
                                                cccontrol_selector(NavigationController::onBackClick),
                                                cocos2d::extension::Control::EventType::TOUCH_UP_INSIDE);
    return button;
}

// Goes through the ordinary pop, so a tap during a running change or with a single screen left has
// no effect.
void NavigationController::onBackClick(cocos2d::Ref*, cocos2d::extension::Control::EventType) {
    popNode(true);
}
