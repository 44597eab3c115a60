/*
 * Checks that the script engine manager passes node events only to an engine of the matching
 * language, does nothing when there is no engine, and owns the engine it is given, using a fake
 * engine that notes the last action and counts its own deletion.
 */
#include "base/ScriptEngineManager.h"

#include <gtest/gtest.h>

using cocos2d::ScriptEngineManager;

namespace {

class CountingEngine : public cocos2d::ScriptEngineProtocol {
public:
    CountingEngine(cocos2d::ccScriptType type, int* deleted) : _type(type), _deleted(deleted) {}
    // The count lives outside the object so that it can be read after the engine is gone.
    ~CountingEngine() override { ++*_deleted; }
    cocos2d::ccScriptType getScriptType() const override { return _type; }
    int sendEvent(cocos2d::ScriptEvent* event) override {
        // Holds only for events whose data is a BasicScriptData with an int behind its value, as
        // the node events sent here are.
        lastAction = *static_cast<int*>(static_cast<cocos2d::BasicScriptData*>(event->data)->value);
        // A nonzero result is what makes the send function return true.
        return 1;
    }
    int lastAction = -1;

private:
    cocos2d::ccScriptType _type;
    int* _deleted;
};

class ScriptEngineManagerTest : public ::testing::Test {
protected:
    void TearDown() override { ScriptEngineManager::destroyInstance(); }
};

TEST_F(ScriptEngineManagerTest, WithoutAnEngineEveryHookIsInert) {
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
    EXPECT_FALSE(ScriptEngineManager::sendActionEventToJS(nullptr, 0, nullptr));
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJS(nullptr, 0));
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJSExtended(nullptr, 0));
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToLua(nullptr, 0));
}

TEST_F(ScriptEngineManagerTest, EventsReachOnlyAnEngineOfTheirLanguage) {
    int deleted = 0;
    auto* engine = new CountingEngine(cocos2d::kScriptTypeLua, &deleted);
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    EXPECT_FALSE(ScriptEngineManager::sendNodeEventToJS(nullptr, 3));
    EXPECT_TRUE(ScriptEngineManager::sendNodeEventToLua(nullptr, 4));
    // The value 4 shows that the Lua event arrived.
    EXPECT_EQ(engine->lastAction, 4);
}

TEST_F(ScriptEngineManagerTest, DestroyInstanceDeletesTheEngine) {
    int deleted = 0;
    ScriptEngineManager::getInstance()->setScriptEngine(
        new CountingEngine(cocos2d::kScriptTypeJavascript, &deleted));
    ScriptEngineManager::destroyInstance();
    EXPECT_EQ(deleted, 1);
    // Asking again builds a new manager, which starts without an engine.
    EXPECT_EQ(ScriptEngineManager::getInstance()->getScriptEngine(), nullptr);
}

}  // namespace
