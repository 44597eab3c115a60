/*
 * Gives result layers a shared start and finish: init clears the done flag and sends touches to
 * the virtual onTouchBegan, and onDoneShow uses that flag to post the hand-over notification a
 * single time.
 */
#include "game/view/screens/gameresults/AbstractGameResultsLayer.h"

#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardNotificationNames.h"

bool AbstractGameResultsLayer::init() {
    if (!cocos2d::Layer::init()) return false;
    _doneShown = false;
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event* event) {
        return onTouchBegan(touch, event);
    };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

bool AbstractGameResultsLayer::onTouchBegan(cocos2d::Touch*, cocos2d::Event*) {
    return true;
}

void AbstractGameResultsLayer::startShow() {}

void AbstractGameResultsLayer::onDoneShow(cocos2d::Node*) {
    if (_doneShown) return;
    _doneShown = true;
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        GameboardNotificationNames::TurnTransitionComplete);
}

// Shrinks the font as digits are added, so 9 gives 90, 10 gives 70, 100 gives 50 and 1000 gives
// 35.
int AbstractGameResultsLayer::getStreakFontSize(int streak) {
    if (streak > 999) return 35;
    if (streak > 99) return 50;
    if (streak > 9) return 70;
    return 90;
}
