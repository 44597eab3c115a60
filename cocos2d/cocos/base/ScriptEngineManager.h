#pragma once

#include "base/Ref.h"

NS_CC_BEGIN

class Action;
class Node;

enum ccScriptType {
    kScriptTypeNone = 0,
    kScriptTypeLua = 1,
    kScriptTypeJavascript = 2,
};

enum ScriptEventType {
    kNodeEvent = 0,
    kRestartGame = 11,
    kActionEvent = 12,
};

struct ScriptEvent {
    ScriptEventType type;
    void* data;
};

// The object an event is about and the value that goes with it (the node's action, the action's event).
struct BasicScriptData {
    void* nativeObject;
    void* value;
    void* param;
};

// A script language binding. Nodes and actions report to it only when bound to a script object.
class ScriptEngineProtocol {
public:
    virtual ~ScriptEngineProtocol() = default;
    virtual ccScriptType getScriptType() const { return kScriptTypeNone; }
    // The engine object is going away; drop the script object bound to it.
    virtual void removeScriptObjectByObject(Ref* /*object*/) {}
    // Non-zero when the script handled the event.
    virtual int sendEvent(ScriptEvent* event) = 0;
};

// Holds the optional script engine. None is installed in this program, so every hook answers false.
class ScriptEngineManager {
public:
    static ScriptEngineManager* getInstance();
    // Deletes the installed engine, if any, and the manager.
    static void destroyInstance();

    ScriptEngineProtocol* getScriptEngine() const { return _scriptEngine; }
    // Takes ownership; a previously installed engine is deleted.
    void setScriptEngine(ScriptEngineProtocol* engine);

    static bool sendActionEventToJS(Action* action, int eventType, void* param);
    static bool sendNodeEventToJS(Node* node, int action);
    static bool sendNodeEventToJSExtended(Node* node, int action);
    static bool sendNodeEventToLua(Node* node, int action);

    ~ScriptEngineManager();

private:
    ScriptEngineManager() = default;
    static bool sendToEngineOfType(ccScriptType type, ScriptEventType eventType, BasicScriptData& data);

    static ScriptEngineManager* s_instance;

    ScriptEngineProtocol* _scriptEngine = nullptr;
};

NS_CC_END
