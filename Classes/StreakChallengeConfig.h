#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One streak-challenge variant as the configuration gives it.
struct SCConfigData {
    int variant = 0;
    std::vector<uint32_t> milestones;
    std::vector<std::string> rewards;
    std::vector<std::string> durations;
};

// The streak-challenge variants by number, filled by the configuration.
class StreakChallengeConfig {
public:
    static std::map<int, SCConfigData> _Config;
};
