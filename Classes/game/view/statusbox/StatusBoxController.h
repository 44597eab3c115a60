#pragma once

#include <string>

#include "base/Ref.h"

class StatusBoxLayer;

// Shows the status box in the middle of the running scene, replaces it, and dismisses it once its
// time is up: the box pops in, stays, then fades out growing.
class StatusBoxController : public cocos2d::Ref {
public:
    static constexpr float kShowDuration = 0.25f;
    static constexpr float kDismissDuration = 0.2f;

    static StatusBoxController* sharedStatusBoxController();
    // Tests: drops the instance so that the next use starts afresh.
    static void purgeSharedStatusBoxController();

    ~StatusBoxController() override;

    // A type-3 message following a type-3 message keeps the box and restarts its timer; any other
    // message replaces the box. A duration of 0 keeps the box until the next show or dismiss.
    void statusShow(const std::string& iconName, const std::string& message, int type, float duration);
    void statusDismiss();
    void startScheduler();
    void boxAnimOnComplete(cocos2d::Ref* sender);
    void boxAnimOffComplete(cocos2d::Ref* sender);
    void update(float dt);

    StatusBoxLayer* getBox() const { return box; }
    bool getIsShowing() const { return isShowing; }

private:
    StatusBoxController() = default;

    void setBox(StatusBoxLayer* newBox);
    void schedule();

    // Held: a scene change frees the scene's children while the box may still be dismissed.
    StatusBoxLayer* box = nullptr;
    float elapsed = 0;
    float duration = 0;
    bool isScheduled = false;
    bool isShowing = false;
    int type = 2;
};
