#pragma once

#include <rapidjson/document.h>

#include <string>

#include "SCNotificationConfig.h"

// The streak-challenge reminder configuration of the pre-login document.
class SCNotifications {
public:
    static void AddStartTimes(unsigned value, int set);
    static void AddNotifMsgConfig(std::string text);
    static SCNotificationConfig GetNotificationConfigs();
    // Reads the "streak_challenge" object: each list present replaces the one read before.
    static void ParseJson(const rapidjson::Value& value);
    static void Clear();

    // At most this many start times or messages are taken from one list.
    static constexpr size_t kMaxEntries = 1000;

private:
    static SCNotificationConfig _Configs;
};
