#pragma once

#include <string>

// What the first video network reports about its placements.
class IUnityAdsListener {
public:
    virtual ~IUnityAdsListener() = default;
    virtual void OnAdReady(const std::string& placement) = 0;
    virtual void OnAdStart(const std::string& placement) = 0;
    virtual void OnAdFinish(const std::string& placement, bool completed) = 0;
    virtual void OnAdError(const std::string& message) = 0;
};
