#pragma once

#include "game/ui/PopupTypes.h"

namespace cocos2d {
class Event;
class Touch;
}  // namespace cocos2d

// What a popup reports a tapped row to: the row's tag and which part of it was hit. Owners are never
// deleted through this interface, so it has no virtual destructor.
class IMenuCallback {
public:
    virtual void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                                cocos2d::Event* event) = 0;

protected:
    ~IMenuCallback() = default;
};
