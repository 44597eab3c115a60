#pragma once

#include <string>

struct LocalNotificationTemplate;

// One local notification to schedule.
struct LocalNotificationInfo {
    // Sets the template and picks one of its texts for the player's locale; with none the message and
    // its index stay as they are.
    void setNotificationTemplate(LocalNotificationTemplate* t);

    LocalNotificationTemplate* notificationTemplate = nullptr;  // not owned
    // The notification's name: cancels it and keys its store row.
    std::string id;
    std::string message;
    std::string rewardMessage;
    std::string data;
    int messageIndex = 0;
    // Seconds since 1970.
    long long fireTime = 0;
};
