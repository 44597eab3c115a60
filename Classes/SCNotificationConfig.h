#pragma once

#include <string>
#include <vector>

// The streak-challenge reminders: start times (seconds after a milestone's start) for milestones of at
// most a week (set 1) and for longer ones (set 2), and the message of each by index; "[DAYS]" in a
// message stands for the whole days left.
struct SCNotificationConfig {
    std::vector<unsigned> startTimesSet1;
    std::vector<int> startTimesSet2;
    std::vector<std::string> messages;
};
