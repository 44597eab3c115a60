#pragma once

#include <string>

struct LocalNotificationTemplate;

// One local notification to schedule.
struct LocalNotificationInfo {
    LocalNotificationTemplate* notificationTemplate = nullptr;  // not owned
    // The notification's name: cancels it and keys its store row.
    std::string id;
    std::string message;
    std::string rewardMessage;
    std::string data;
    int messageIndex = 0;
    // Seconds since 1970.
    long long fireTime = 0;

    // Takes the template and, when it has texts, one of them at random (the seeded engine) as the
    // message.
    void setNotificationTemplate(LocalNotificationTemplate* notificationTemplate);
};
