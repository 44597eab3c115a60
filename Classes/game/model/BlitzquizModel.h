#pragma once

#include "game/model/AbstractModel.h"

// One timed-mode or event result for the results screen: kind 0 a milestone reached, 1 the weekly drawings
// completed, 2 the bonus drawings completed, 3 an event challenge completed, 4 all event challenges.
class BlitzquizModel : public AbstractModel {
public:
    static BlitzquizModel* create() { return new BlitzquizModel(); }

    int bombs = 0;
    int coins = 0;
    int kind = 0;
    // After kind 4 the results screen goes back to the hub, else to the main screen.
    bool fromChallenge = false;
};
