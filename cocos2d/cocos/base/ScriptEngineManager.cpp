/*
 * Keeps one manager, created on first use, that owns an optional script engine, and forwards node
 * and action events to it. The send methods pack their arguments into a BasicScriptData and go
 * through sendToEngineOfType, which delivers only to an engine of the wanted language.
 */
#include "base/ScriptEngineManager.h"

#include <new>

NS_CC_BEGIN

ScriptEngineManager* ScriptEngineManager::s_instance = nullptr;

ScriptEngineManager* ScriptEngineManager::getInstance() {
    if (s_instance == nullptr) s_instance = new (std::nothrow) ScriptEngineManager();
    return s_instance;
}

void ScriptEngineManager::destroyInstance() {
    delete s_instance;
    // Cleared so that a later getInstance builds a new manager, with no engine installed.
    s_instance = nullptr;
}

ScriptEngineManager::~ScriptEngineManager() {
    delete _scriptEngine;
}

void ScriptEngineManager::setScriptEngine(ScriptEngineProtocol* engine) {
    // Installing the same engine again must not delete it, or the manager would keep a dangling
    // pointer.
    if (engine == _scriptEngine) return;
    delete _scriptEngine;
    _scriptEngine = engine;
}

bool ScriptEngineManager::sendToEngineOfType(ccScriptType type, ScriptEventType eventType,
                                             BasicScriptData& data) {
    ScriptEngineProtocol* engine = getInstance()->getScriptEngine();
    if (engine == nullptr || engine->getScriptType() != type) return false;
    // The event, its data and the value it points to live on the stack, so an engine must copy
    // what it needs before sendEvent returns.
    ScriptEvent event{eventType, &data};
    return engine->sendEvent(&event) != 0;
}

bool ScriptEngineManager::sendActionEventToJS(Action* action, int eventType, void* param) {
    BasicScriptData data{action, &eventType, param};
    return sendToEngineOfType(kScriptTypeJavascript, kActionEvent, data);
}

bool ScriptEngineManager::sendNodeEventToJS(Node* node, int action) {
    BasicScriptData data{node, &action, nullptr};
    return sendToEngineOfType(kScriptTypeJavascript, kNodeEvent, data);
}

bool ScriptEngineManager::sendNodeEventToJSExtended(Node* node, int action) {
    BasicScriptData data{node, &action, nullptr};
    return sendToEngineOfType(kScriptTypeJavascript, kNodeEvent, data);
}

bool ScriptEngineManager::sendNodeEventToLua(Node* node, int action) {
    BasicScriptData data{node, &action, nullptr};
    return sendToEngineOfType(kScriptTypeLua, kNodeEvent, data);
}

NS_CC_END
