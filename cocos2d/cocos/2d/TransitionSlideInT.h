#pragma once

#include "2d/TransitionSlideInL.h"

NS_CC_BEGIN

// The incoming scene slides in from the top, under the outgoing one, which slides down out of view.
class TransitionSlideInT : public TransitionSlideInL {
public:
    static TransitionSlideInT* create(float t, Scene* scene);

    ActionInterval* action() override;

protected:
    TransitionSlideInT() = default;
    ~TransitionSlideInT() override = default;

    void initScenes() override;
    void sceneOrder() override;
};

NS_CC_END
