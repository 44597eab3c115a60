/*
 * Wraps each notice in a function that takes the listener, and toUnityListener queues that
 * function for the main thread.
 */
#include "UnityAdsBridge.h"

#include <functional>
#include <utility>

#include "IUnityAdsListener.h"
#include "UnityAdsWrapper.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

constexpr int kUnityFinishCompleted = 2;

void toUnityListener(std::function<void(IUnityAdsListener&)> notice) {
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
        [notice = std::move(notice)] {
            // The listener is looked up when the function runs, not when the notice arrives, so a
            // Reset or a new Init in between decides who hears it.
            if (IUnityAdsListener* listener = UnityAdsWrapper::GetListener()) notice(*listener);
        });
}

}  // namespace

void UnityAdsBridge::PlacementReady(const std::string& placement) {
    // The placement is captured by value, since the caller's string may be gone by the time the
    // queued function runs.
    toUnityListener([placement](IUnityAdsListener& listener) { listener.OnAdReady(placement); });
}

void UnityAdsBridge::PlacementStarted(const std::string& placement) {
    toUnityListener([placement](IUnityAdsListener& listener) { listener.OnAdStart(placement); });
}

void UnityAdsBridge::PlacementFinished(const std::string& placement, int finishState) {
    // The listener gets a plain yes or no, so it cannot tell a skipped video from a failed one.
    const bool completed = finishState == kUnityFinishCompleted;
    toUnityListener(
        [placement, completed](IUnityAdsListener& listener) { listener.OnAdFinish(placement, completed); });
}

void UnityAdsBridge::Errored(const std::string& message) {
    toUnityListener([message](IUnityAdsListener& listener) { listener.OnAdError(message); });
}
