#pragma once

#include "game/ui/CCUISpacing.h"

// Space kept free outside a box.
class CCUIMargin : public CCUISpacing {};
