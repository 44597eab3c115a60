#pragma once

#include <rapidjson/document.h>

#include <vector>

#include "DailyNotificationConfig.h"

// The daily reminder series of the pre-login document. Entries live for the process: a pointer handed
// out stays valid after a later configuration replaced the list.
class DailyNotifications {
public:
    static void AddNotificationConfig(DailyNotificationConfig* config);
    static std::vector<DailyNotificationConfig*> GetNotificationConfigs();
    // Reads the "daily_notifs" array: its enabled entries replace the list read before.
    static void ParseJson(const rapidjson::Value& value);

    // At most this many series are taken from one document.
    static constexpr size_t kMaxConfigs = 100;

private:
    static std::vector<DailyNotificationConfig*> _Configs;
};
