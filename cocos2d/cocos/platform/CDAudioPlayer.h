#pragma once

// The audio back end of the platform this build runs on.
#include "platform/linux/audio/CDAudioPlayer.h"
