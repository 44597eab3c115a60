/*
 * Defines the random-game list's destructor out of line; the behaviour is inherited.
 */
#include "VGameListState.h"

VGameListState::~VGameListState() = default;
