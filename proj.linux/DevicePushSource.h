#pragma once

#include "platform/linux/RemoteNotificationServiceLinux.h"

// Where the desktop stand-in of the phone's push service gets its pushes: the game server's
// "device_pushes" call, asked by the device's token.
class DevicePushSource {
public:
    static cocos2d::RemoteNotificationServiceLinux::Fetch Make();
};
