#pragma once

#include <functional>
#include <vector>

#include "base/EventListener.h"

NS_CC_BEGIN

class Touch;

// Hears each finger on its own. Only touches for which onTouchBegan returned true are followed with
// moved, ended and cancelled; a swallowing listener hides the touches it claims from the listeners after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerTouchOneByOne* create();

    ~EventListenerTouchOneByOne() override = default;

    void setSwallowTouches(bool needSwallow) { _needSwallow = needSwallow; }
    bool isSwallowTouches() const { return _needSwallow; }

    EventListenerTouchOneByOne* clone() override;
    bool checkAvailable() override;

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // The fingers this listener claimed and still follows (not retained).
    std::vector<Touch*> _claimedTouches;

protected:
    EventListenerTouchOneByOne() = default;
    bool init();

    bool _needSwallow = false;
};

NS_CC_END
