/*
 * Runs the life of one status box at a time: pop-in, a timed stay, then fade-out. statusShow
 * dismisses what is up, makes or reuses a box and starts the pop-in, whose end starts the
 * per-frame update that counts towards the duration. A dismissed box finishes its fade on its own
 * while the next one may already be showing.
 */
#include "game/view/statusbox/StatusBoxController.h"

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/view/statusbox/StatusBoxLayer.h"

namespace {

StatusBoxController* s_shared = nullptr;

cocos2d::Scheduler* statusBoxScheduler() {
    return cocos2d::Director::getInstance()->getScheduler();
}

}  // namespace

StatusBoxController* StatusBoxController::sharedStatusBoxController() {
    if (!s_shared) s_shared = new StatusBoxController();
    return s_shared;
}

void StatusBoxController::purgeSharedStatusBoxController() {
    if (!s_shared) return;
    s_shared->release();
    s_shared = nullptr;
}

StatusBoxController::~StatusBoxController() {
    if (isScheduled) statusBoxScheduler()->unscheduleUpdate(this);
    // Its running animation would call back into this controller.
    if (box) box->stopAllActions();
    setBox(nullptr);
}

void StatusBoxController::setBox(StatusBoxLayer* newBox) {
    // Retaining before releasing keeps the box alive when the same one is set again.
    if (newBox) newBox->retain();
    if (box) box->release();
    box = newBox;
}

void StatusBoxController::statusShow(const std::string& iconName, const std::string& message, int newType,
                                     float newDuration) {
    if (!(newType == 3 && type == 3)) statusDismiss();
    type = newType;
    // Read after the dismissal, which clears the flag: true here means a type-3 box is being
    // reused.
    const bool wasShowing = isShowing;
    if (!wasShowing) setBox(StatusBoxLayer::create());
    duration = newDuration;
    elapsed = 0;
    const cocos2d::Size win = cocos2d::Director::getInstance()->getWinSize();
    box->setPosition(win.width * 0.5f, win.height * 0.5f);
    box->setStatusBoxData(iconName, message);
    if (!wasShowing) {
        if (cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene()) scene->addChild(box);
        box->setOpacity(0);
        box->setScale(0.5f);
        StatusBoxLayer* shown = box;
        // The stay is timed from the end of the pop-in, so a lone message with a duration of 2
        // starts to leave after roughly 2.25 seconds.
        box->runAction(cocos2d::Sequence::create(
            cocos2d::Spawn::create(
                cocos2d::FadeTo::create(kShowDuration, 255),
                cocos2d::EaseBackOut::create(cocos2d::ScaleTo::create(kShowDuration, 1.0f)), nullptr),
            cocos2d::CallFunc::create([this, shown] { boxAnimOnComplete(shown); }), nullptr));
    } else if (duration != 0) {
        startScheduler();
    }
    isShowing = true;
}

void StatusBoxController::boxAnimOnComplete(cocos2d::Ref*) {
    if (duration == 0 || isScheduled) return;
    schedule();
}

void StatusBoxController::startScheduler() {
    if (isScheduled) return;
    schedule();
}

void StatusBoxController::schedule() {
    isScheduled = true;
    // Dropping an earlier registration first leaves the controller registered once.
    statusBoxScheduler()->unscheduleUpdate(this);
    statusBoxScheduler()->scheduleUpdate(this, 0, false);
}

void StatusBoxController::update(float dt) {
    elapsed += dt;
    if (elapsed > duration) statusDismiss();
}

void StatusBoxController::statusDismiss() {
    if (isScheduled) {
        isScheduled = false;
        statusBoxScheduler()->unscheduleUpdate(this);
    }
    if (!isShowing) return;
    isShowing = false;
    // Captured because a new show can replace `box` before the 0.2 second fade ends, and the
    // callback must remove the old one.
    StatusBoxLayer* leaving = box;
    box->runAction(cocos2d::Sequence::create(
        cocos2d::Spawn::create(cocos2d::FadeTo::create(kDismissDuration, 0),
                               cocos2d::EaseBackIn::create(cocos2d::ScaleTo::create(kDismissDuration, 1.5f)),
                               nullptr),
        cocos2d::CallFunc::create([this, leaving] { boxAnimOffComplete(leaving); }), nullptr));
}

void StatusBoxController::boxAnimOffComplete(cocos2d::Ref* sender) {
    auto* leaving = dynamic_cast<StatusBoxLayer*>(sender);
    // The box has no parent any more if its scene let go of it during the fade.
    if (leaving && leaving->getParent()) leaving->removeFromParentAndCleanup(true);
}
