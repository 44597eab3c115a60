#pragma once

#include <string>

#include "math/Vec2.h"

// An icon of a multi-line row described by its caller: what to load and where it goes.
struct IconProperties_t {
    std::string name;  // empty: no icon
    int resourceType = 1;  // 1 a sprite frame, anything else an image file
    cocos2d::Vec2 anchor;
    cocos2d::Vec2 position;  // in the row sprite
    bool attachToTitle = false;
    float scaleX = 1;
    float scaleY = 1;
};
