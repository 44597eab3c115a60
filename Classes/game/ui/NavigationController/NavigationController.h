#pragma once

#include "extensions/Control.h"
#include "game/ui/NavigationController/INavigationController.h"

namespace cocos2d {
class Vec2;
class FiniteTimeAction;
}  // namespace cocos2d
class CCUIControlButton;
class NavigationPropertyProtocol;
class NavigationTopBar;

// The single stack of full-window screens. Only the top screen is a child of the root node; a change
// of top screen slides the new screen in and the old one out over 0.1 s and calls the four screen
// hooks. Requests that arrive while a change runs are dropped. Screens that implement
// NavigationPropertyProtocol get the top bar with their items above them.
class NavigationController : public INavigationController {
public:
    static constexpr float kSlideDuration = 0.1f;
    static constexpr float kTopBarSlideDuration = 0.05f;

    // The one instance, made on first use; null when it cannot be initialised.
    static NavigationController* sharedController();
    // Start-up: makes the screen manager use the shared stack.
    static void installAsScreenManagerSource();

    ~NavigationController() override;
    virtual bool init();

    cocos2d::Node* getCurrentNode() override;
    cocos2d::__Array* setNode(cocos2d::Node* node, NodeTransitionType transition) override;
    void pushNode(cocos2d::Node* node, bool animated) override;
    cocos2d::Node* popNode(bool animated) override;
    bool isBusy() const override { return _isBusy; }
    bool isTopBarShown() const { return _isTopBarShown; }

    // A new back button that pops the shared stack, animated; the caller owns it.
    static CCUIControlButton* getDefaultBackButton();
    void onBackClick(cocos2d::Ref* sender, cocos2d::extension::Control::EventType event);

    virtual cocos2d::__Array* getNodeList() const { return nodeList; }
    virtual void setNodeList(cocos2d::__Array* list);
    virtual NavigationTopBar* getTopBar() const { return topBar; }
    virtual void setTopBar(NavigationTopBar* bar);
    cocos2d::Node* getRootNode() override { return rootNode; }
    virtual void setRootNode(cocos2d::Node* node);

private:
    NavigationController() = default;

    void switchNodes(cocos2d::Node* incoming, cocos2d::Node* outgoing, NodeTransitionType transition);
    void topBarStep(NavigationPropertyProtocol* incoming, bool incomingWants, bool outgoingWants,
                    NodeTransitionType transition);
    void cleanupNode(cocos2d::Node* outgoing);
    void finishSlide(float);
    void showTopBar(NodeTransitionType transition);
    void hideTopBar(NodeTransitionType transition);
    void addTopBarChildrenFromNode(NavigationPropertyProtocol* screen, NodeTransitionType transition);
    void addTopBarChild(cocos2d::Node* item, const cocos2d::Vec2& target, NodeTransitionType transition);
    void removeTopBarChildren(cocos2d::Node* node, void* data);
    static cocos2d::FiniteTimeAction* moveToPositionAnimation(const cocos2d::Vec2& position, float duration);
    static void removeNodeFromParent(cocos2d::Node* node);

    cocos2d::__Array* nodeList = nullptr;
    NavigationTopBar* topBar = nullptr;
    cocos2d::Node* rootNode = nullptr;
    bool _isBusy = false;
    bool _isTopBarShown = false;
    // The screen sliding out, held until the slide ends.
    cocos2d::Node* _slidingOut = nullptr;
};
