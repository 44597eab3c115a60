#pragma once

#include <string>
#include <vector>

// One series of daily reminders: from day start to day end every interval days, a message picked at
// random ("[user_name]" stands for the player's name), with an optional reward, at the time of day it
// was planned or at a common time.
struct DailyNotificationConfig {
    int start = 0;
    int end = 0;
    int interval = 0;
    std::vector<std::string> messages;
    int rewardId = 0;
    std::string rewardMessage;
    std::string rewardUrl;
    unsigned rewardExpirationTime = 0;
    bool commonTimeEnabled = false;
    int commonTimeHours = 0;
    int commonTimeMinutes = 0;
};
