/*
 * Lets tests step engine time by hand and observe what nodes do in response. A test passes time
 * steps to the director's shared scheduler and reads back the trace lines and update deltas that
 * TraceNode gathered.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"

namespace cocos2d_test {

// Frames are stepped by hand through the director's scheduler, which runs the action manager
// first; whatever the test autoreleased is drained afterwards, as the frame loop does.
class EngineFixture : public ::testing::Test {
protected:
    void TearDown() override { drainPool(); }

    static cocos2d::Scheduler* scheduler() { return cocos2d::Director::getInstance()->getScheduler(); }

    // Stepping does not drain the autorelease pool: objects a test autoreleased outlive its frames
    // until drainPool() or TearDown().
    static void frame(float dt) { scheduler()->update(dt); }
    static void frames(std::initializer_list<float> dts) {
        for (float dt : dts) frame(dt);
    }
    static void drainPool() { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// A node that records its draw calls and lifecycle callbacks into a shared trace.
class TraceNode : public cocos2d::Node {
public:
    // The trace is borrowed and must outlive the node; null turns recording off. Several nodes can
    // share one trace, which then shows their relative order.
    static TraceNode* create(const std::string& name, std::vector<std::string>* trace) {
        auto* node = new TraceNode();
        node->init();
        node->setName(name);
        node->_trace = trace;
        node->autorelease();
        return node;
    }

    void draw(cocos2d::Renderer*, const cocos2d::Mat4&, uint32_t) override { record("draw " + getName()); }
    // Records before calling the base, which enters the children, so a parent's line precedes
    // theirs.
    void onEnter() override {
        record("enter " + getName());
        Node::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        record("entered " + getName());
        Node::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        record("exiting " + getName());
        Node::onExitTransitionDidStart();
    }
    void onExit() override {
        // The suffix shows whether the parent was still running when this node left.
        record("exit " + getName() + (isParentRunning() ? " (parent running)" : ""));
        Node::onExit();
    }
    void cleanup() override {
        record("cleanup " + getName());
        Node::cleanup();
    }
    void update(float dt) override {
        updates.push_back(dt);
        Node::update(dt);
    }

    // The deltas in the order received, one for each update() call.
    std::vector<float> updates;

private:
    bool isParentRunning() const { return getParent() && getParent()->isRunning(); }
    void record(const std::string& line) {
        if (_trace) _trace->push_back(line);
    }

    std::vector<std::string>* _trace = nullptr;
};

}  // namespace cocos2d_test
