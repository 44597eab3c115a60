/*
 * Holds a node's components in a map keyed by name, with one reference each from add until
 * removal. The owner is set before onAdd and cleared after onRemove, so both callbacks can reach
 * the node. Updates walk a snapshot, but onEnter, onExit and removeAll walk the map itself, so the
 * callbacks they make must not add or remove components.
 */
#include "2d/ComponentContainer.h"

#include <vector>

#include "2d/Component.h"
#include "2d/Node.h"

NS_CC_BEGIN

ComponentContainer::ComponentContainer(Node* node) : _owner(node) {
    _componentMap.max_load_factor(1.0f);
}

ComponentContainer::~ComponentContainer() = default;

Component* ComponentContainer::get(const std::string& name) const {
    auto it = _componentMap.find(name);
    return it == _componentMap.end() ? nullptr : it->second;
}

bool ComponentContainer::add(Component* component) {
    if (_componentMap.count(component->getName())) return false;
    // The key is a copy of the name at this moment, so a component has to keep its name while it
    // is held.
    _componentMap[component->getName()] = component;
    component->retain();
    component->setOwner(_owner);
    component->onAdd();
    return true;
}

bool ComponentContainer::remove(const std::string& name) {
    auto it = _componentMap.find(name);
    if (it == _componentMap.end()) return false;
    Component* component = it->second;
    // Erased before onRemove, so the callback can no longer find the component and may add another
    // under its name.
    _componentMap.erase(it);
    component->onRemove();
    component->setOwner(nullptr);
    // Comes last, since it may destroy the component.
    component->release();
    return true;
}

bool ComponentContainer::remove(Component* component) {
    return remove(component->getName());
}

void ComponentContainer::removeAll() {
    if (_componentMap.empty()) return;
    for (auto& entry : _componentMap) {
        entry.second->onRemove();
        entry.second->setOwner(nullptr);
        entry.second->release();
    }
    _componentMap.clear();
    _owner->unscheduleUpdate();
}

void ComponentContainer::visit(float delta) {
    if (_componentMap.empty()) return;
    // A component may drop the owner's last other reference from its update, or remove components;
    // the pass walks a snapshot and skips those removed meanwhile.
    _owner->retain();
    std::vector<Component*> components;
    components.reserve(_componentMap.size());
    for (auto& entry : _componentMap) {
        entry.second->retain();
        components.push_back(entry.second);
    }
    for (Component* component : components) {
        // Comparing pointers also skips a component whose name has meanwhile passed to another
        // one.
        if (get(component->getName()) == component) component->update(delta);
        component->release();
    }
    _owner->release();
}

void ComponentContainer::onEnter() {
    for (auto& entry : _componentMap) entry.second->onEnter();
}

void ComponentContainer::onExit() {
    for (auto& entry : _componentMap) entry.second->onExit();
}

NS_CC_END
