#pragma once

#include "base/Ref.h"

// Reference-counted base of the utility library's objects.
class TRQRefCountObj : public cocos2d::Ref {};
