/*
 * Stands in for the game's navigation in screen tests: a plain vector is the screen stack, and a
 * change of screen runs at once up to the point where a slide would begin. setNode, pushNode and
 * popNode alter the stack first and then hand the two nodes to switchNodes, which either goes
 * straight to cleanup or parks the outgoing node in m_sliding for finishSlide to clean up later.
 * m_busy spans that whole stretch. TraceScreen supplies screens whose hooks and lifetimes a test
 * can check.
 */
#pragma once

#include <string>
#include <vector>

#include "2d/Node.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/view/screens/AbstractScreen.h"

namespace screens_test {

// A screen stack that keeps the contract the screen manager relies on: requests are dropped while a
// slide runs, and the four screen hooks come in their fixed order. A slide ends only when the test
// calls finishSlide, so that time is in the test's hands.
class FakeNavigationController : public INavigationController {
public:
    FakeNavigationController() : m_root(cocos2d::Node::create()) { m_root->retain(); }
    ~FakeNavigationController() override {
        for (cocos2d::Node* node : m_stack) node->release();
        if (m_sliding) m_sliding->release();
        m_root->release();
    }

    cocos2d::Node* getCurrentNode() override { return m_stack.empty() ? nullptr : m_stack.back(); }

    cocos2d::__Array* setNode(cocos2d::Node* node, NodeTransitionType transition) override {
        if (m_busy) return nullptr;
        cocos2d::Node* outgoing = getCurrentNode();
        // Clearing the stack may drop the last reference to the old top, or to node itself when
        // the same one is set again, so this extra one lasts until switchNodes is through with it.
        if (outgoing) outgoing->retain();
        for (cocos2d::Node* entry : m_stack) entry->release();
        m_stack.clear();
        push(node);
        switchNodes(node, outgoing, transition);
        if (outgoing) outgoing->release();
        return nullptr;
    }

    void pushNode(cocos2d::Node* node, bool animated) override {
        if (m_busy) return;
        cocos2d::Node* outgoing = getCurrentNode();
        push(node);
        switchNodes(node, outgoing, animated ? NodeTransitionPush : NodeTransitionNone);
    }

    cocos2d::Node* popNode(bool animated) override {
        // The bottom screen is never popped. A refused pop returns null, and a granted one returns
        // a pointer without a reference, as the stack's own is released before the return.
        if (m_stack.size() < 2 || m_busy) return nullptr;
        cocos2d::Node* outgoing = m_stack.back();
        m_stack.pop_back();
        switchNodes(m_stack.back(), outgoing, animated ? NodeTransitionPop : NodeTransitionNone);
        outgoing->release();
        return outgoing;
    }

    cocos2d::Node* getRootNode() override { return m_root; }
    bool isBusy() const override { return m_busy; }

    void finishSlide() {
        if (!m_sliding) return;
        cocos2d::Node* outgoing = m_sliding;
        m_sliding = nullptr;
        cleanup(outgoing);
        outgoing->release();
    }

    const std::vector<cocos2d::Node*>& stack() const { return m_stack; }

private:
    static AbstractScreen* screen(cocos2d::Node* node) { return static_cast<AbstractScreen*>(node); }

    void push(cocos2d::Node* node) {
        node->retain();
        m_stack.push_back(node);
    }

    void switchNodes(cocos2d::Node* incoming, cocos2d::Node* outgoing, NodeTransitionType transition) {
        // Busy is raised before the first hook, so a request made from inside a hook is dropped
        // too.
        m_busy = true;
        if (outgoing) screen(outgoing)->screenWillDisappear();
        screen(incoming)->screenWillAppear();
        // A node that is set again over itself is still attached, and addChild does not accept a
        // node that has a parent.
        if (!incoming->getParent()) m_root->addChild(incoming);
        // Without an outgoing node there is nothing to slide, so the first screen appears at once
        // even when a transition is asked for.
        if (outgoing && transition != NodeTransitionNone) {
            outgoing->retain();
            m_sliding = outgoing;
            return;
        }
        cleanup(outgoing);
    }

    void cleanup(cocos2d::Node* outgoing) {
        if (outgoing) {
            // When a node replaced itself it is both outgoing and current, and must stay on the
            // root.
            if (outgoing->getParent() && outgoing != getCurrentNode()) outgoing->removeFromParent();
            screen(outgoing)->screenDidDisappear();
        }
        if (!m_stack.empty()) screen(m_stack.back())->screenDidAppear();
        m_busy = false;
    }

    cocos2d::Node* m_root;
    std::vector<cocos2d::Node*> m_stack;
    cocos2d::Node* m_sliding = nullptr;
    bool m_busy = false;
};

// A screen that writes its hooks into a shared trace as "<hook> <id>".
class TraceScreen : public AbstractScreen {
public:
    static std::vector<std::string>* trace;
    static int alive;

    explicit TraceScreen(unsigned id) : m_id(id) { ++alive; }
    ~TraceScreen() override { --alive; }

    // The id is a template argument so that create<Id> takes no parameters and its address can
    // serve as a screen factory.
    template <unsigned Id>
    static AbstractScreen* create() {
        auto* screen = new TraceScreen(Id);
        screen->init();
        screen->autorelease();
        return screen;
    }

    void screenWillAppear() override { record("willAppear"); }
    void screenDidAppear() override { record("didAppear"); }
    void screenWillDisappear() override { record("willDisappear"); }
    void screenDidDisappear() override { record("didDisappear"); }
    void backButtonHandler(cocos2d::Ref*) override {}

    unsigned id() const { return m_id; }

private:
    void record(const char* hook) {
        if (trace) trace->push_back(std::string(hook) + " " + std::to_string(m_id));
    }

    unsigned m_id;
};

inline std::vector<std::string>* TraceScreen::trace = nullptr;
inline int TraceScreen::alive = 0;

}  // namespace screens_test
