#pragma once

#include <functional>

#include "base/Ref.h"

namespace cctest {

// A Ref that reports its own destruction, so tests can tell exactly when a release deleted it.
class Probe : public cocos2d::Ref {
public:
    Probe() = default;
    explicit Probe(bool* deleted) : _deleted(deleted) {}
    Probe(bool* deleted, std::function<void()> onDelete)
        : _deleted(deleted), _onDelete(std::move(onDelete)) {}
    ~Probe() override {
        if (_deleted) *_deleted = true;
        if (_onDelete) _onDelete();
    }

private:
    bool* _deleted = nullptr;
    std::function<void()> _onDelete;
};

}  // namespace cctest
