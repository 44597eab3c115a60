#pragma once

#include <string>
#include <unordered_map>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Component;
class Node;

// The components of one node, by name; each is retained while it is held. Made by the node on its
// first addComponent and deleted with the node.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* node);
    ~ComponentContainer();
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    Component* get(const std::string& name) const;
    // False, leaving everything as it was, when the name is taken.
    bool add(Component* component);
    bool remove(const std::string& name);
    // Removes whichever component holds the component's name.
    bool remove(Component* component);
    // Also stops the owner's per-frame update, whoever scheduled it.
    void removeAll();
    void visit(float delta);
    void onEnter();
    void onExit();
    bool isEmpty() const { return _componentMap.empty(); }

private:
    std::unordered_map<std::string, Component*> _componentMap;
    Node* _owner;
};

NS_CC_END
