#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One enabled element of the configuration's daily notes: which days after planning get a note, the
// texts to pick from and the reward the note carries.
struct DailyNotificationConfig {
    int start = 0;
    int end = 0;
    int interval = 0;
    std::vector<std::string> messages;
    int rewardId = 0;
    std::string rewardMessage;
    std::string rewardUrl;
    uint32_t rewardExpireTime = 0;
    bool commonTimeEnabled = false;
    int commonTimeHour = 0;
    int commonTimeMinute = 0;
};
