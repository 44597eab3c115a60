#pragma once

#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"

namespace cctest {

// Tells everyone listening what the director tells them as the game ends, just before it drops every
// schedule and listener, without ending this process's director. The game's dispatcher is on from its
// window's start; a test process may have none, so it is switched on for the telling.
inline void tellTheGamesEnd() {
    cocos2d::EventDispatcher* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(true);
    cocos2d::EventCustom reset(cocos2d::Director::EVENT_RESET);
    dispatcher->dispatchEvent(&reset);
    dispatcher->setEnabled(wasEnabled);
}

}  // namespace cctest
