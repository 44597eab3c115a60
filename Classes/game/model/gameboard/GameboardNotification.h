#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"

// Payload of some "GameboardNotification_" notifications. A poster builds it as a local object for
// one post; observers read it during the post and keep no reference.
class GameboardNotification : public cocos2d::Ref {
public:
    void* reserved = nullptr;
    std::string action;
    std::string text2;
    int32_t number1 = 0;
    int32_t number2 = 0;
    int32_t number3 = 0;
    std::string text3;
    std::string text4;
    bool flag = false;
};
