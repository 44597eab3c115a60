#pragma once

#include "GameRefreshEndEvent.h"

// The random-game list was refreshed; a class of its own, so handlers of the plain end event miss it.
class VGameRefreshEndEvent : public GameRefreshEndEvent {};
