#pragma once

#include "2d/TransitionScene.h"

NS_CC_BEGIN

class ActionInterval;

// The incoming scene slides in from the left while the outgoing one slides out to the right.
class TransitionSlideInL : public TransitionScene, public TransitionEaseScene {
public:
    ActionInterval* easeActionWithAction(ActionInterval* action) override;
    // The movement both scenes make.
    virtual ActionInterval* action();

    void onEnter() override;

protected:
    TransitionSlideInL() = default;
    ~TransitionSlideInL() override = default;

    // Puts the in scene where the movement starts.
    virtual void initScenes();
};

NS_CC_END
