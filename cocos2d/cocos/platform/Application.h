#pragma once

// The application shell of the platform this build runs on.
#include "platform/linux/Application.h"
