#pragma once

#include <string>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Node;

// A named behaviour attached to a node; the node forwards its enter, exit and per-frame update.
class Component : public Ref {
public:
    static Component* create();

    virtual ~Component() = default;
    virtual bool init() { return true; }

    bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    const std::string& getName() const { return _name; }
    virtual void setName(const std::string& name) { _name = name; }
    Node* getOwner() const { return _owner; }
    virtual void setOwner(Node* owner) { _owner = owner; }

    virtual void update(float delta) { CC_UNUSED_PARAM(delta); }
    virtual bool serialize(void* r) {
        CC_UNUSED_PARAM(r);
        return true;
    }
    virtual void onEnter() {}
    virtual void onExit() {}
    virtual void onAdd() {}
    virtual void onRemove() {}

protected:
    Component() = default;

    // Not retained: the owner holds the component.
    Node* _owner = nullptr;
    std::string _name;
    bool _enabled = true;
};

NS_CC_END
