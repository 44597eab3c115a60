/*
 * Starting records the node as both original and current target, stopping clears only the current
 * one, and step and update do nothing by default.
 */
#include "2d/Action.h"

#include <cstdio>

NS_CC_BEGIN

std::string Action::description() const {
    char buffer[48];
    snprintf(buffer, sizeof(buffer), "<Action | Tag = %d", _tag);
    return buffer;
}

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() {
    _target = nullptr;
}

void Action::step(float dt) {
    CC_UNUSED_PARAM(dt);
}

void Action::update(float t) {
    CC_UNUSED_PARAM(t);
}

NS_CC_END
