#pragma once

#include <vector>

#include "YondelServerOp.h"

// Tells the server how many games the player has running, so that the random-game pool keeps the
// player: {"gc": running games, "v_gc": 0}, written when the operation is made.
class HeartbeatOp : public YondelServerOp {
public:
    HeartbeatOp(IRequestCallBack* callback, const void* context);
    int Execute() override;

private:
    std::vector<unsigned char> _body;
};
