#pragma once

#include <functional>
#include <string>

namespace cocos2d {
class Node;
class Scene;
}  // namespace cocos2d

// The ads of this desktop build: plain grey placeholders in-process, with no network and no earnings.
// CC_ADS says how every ad answers: "complete" (the default), "skip", "fail" or "nofill", or one answer
// per kind ("video=skip,launch=nofill"; kinds "video", "interstitial", "launch", "banner"; a kind not
// named answers "complete"). An ad loads in CC_ADS_LOAD_SECONDS (default 1) of scheduler time and a
// full-screen one stays CC_ADS_SECONDS (default 3) unless its "Skip" or "Close" button ends it early.
class StandInAds {
public:
    enum class Answer { Complete, Skip, Fail, NoFill };
    // How a full-screen ad ended.
    enum EndState : int { Errored = 0, Skipped = 1, Completed = 2 };

    static constexpr int kZOrder = 1000;
    static constexpr const char* kAdName = "StandInAd";
    static constexpr const char* kBannerName = "StandInBanner";
    static constexpr const char* kButtonName = "StandInAdButton";

    static Answer AnswerFor(const std::string& kind);
    // Reads CC_ADS, CC_ADS_LOAD_SECONDS and CC_ADS_SECONDS, telling a bad value; the launch calls it, so
    // that a bad value is told at start-up rather than at the first ad.
    static void ReadSwitches();
    static float LoadSeconds();
    static float ShowSeconds();
    // Covers the running scene with the grey layer "StandInAd" at Z 1000, which takes every touch. After
    // ShowSeconds it goes and answers Completed, or Skipped when the answer for its kind is "skip"; its
    // button ("Skip" on a video, "Close" otherwise) ends it at once with Skipped, and so does leaving the
    // screen with its scene. Null, and no answer, without a running scene.
    // The scene a player is about to see: an ad or banner put anywhere else goes with a replaced scene.
    static cocos2d::Scene* ShownScene();
    static cocos2d::Node* ShowFullScreen(const std::string& kind, std::function<void(EndState)> done);
};
