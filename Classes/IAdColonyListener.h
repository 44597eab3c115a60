#pragma once

#include <string>

// What the second video network, reached through the plug-in host, reports about its ads. The info is
// the ad's name.
class IAdColonyListener {
public:
    virtual ~IAdColonyListener() = default;
    virtual void onAdColonyChange(const std::string& info, bool available) = 0;
    virtual void onAdColonyReward(const std::string& info, const std::string& currencyName, int amount,
                                  bool success) = 0;
    virtual void onAdColonyStarted(const std::string& info) = 0;
    virtual void onAdColonyFinished(const std::string& info) = 0;
};
