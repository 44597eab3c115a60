#pragma once

#include "game/ui/CCUISpacing.h"

// Space kept free inside a box, between its edge and its content.
class CCUIPadding : public CCUISpacing {};
