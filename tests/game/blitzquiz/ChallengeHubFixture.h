#pragma once

#include <string>

#include "BlitzquizFixture.h"
#include "math/Rect.h"
#include "math/Vec2.h"

class BlitzquizStartScreen;
class ChallengeDashboardScreen;
class MenuPopup;

namespace cocos2d {
class Node;
}

namespace gametest {

// A window the hub is tried at; a tablet one is a device that says it is a tablet.
struct HubWindow {
    const char* name;
    int width;
    int height;
    bool tablet = false;
};

// The windows the game supports, as `make run` and a tablet open them.
inline const HubWindow kHubWindows[] = {{"Phone480x320", 480, 320},
                                        {"Phone960x640", 960, 640},
                                        {"Wide1136x640", 1136, 640},
                                        {"Large2048x1536", 2048, 1536},
                                        {"Tablet1024x768", 1024, 768, true}};

inline std::string HubWindowName(const ::testing::TestParamInfo<HubWindow>& info) {
    return info.param.name;
}

// The timed mode's hub and start screen on the real screens at a window fitted as the program's start-up
// fits it (the 480 x 320 design, the content scale and sheets the window picks), logged in on the
// loopback server; the timed board is a stand-in that counts the runs reaching it. Points are world
// points; taps reach the window at the pixels a finger on them would touch.
class ChallengeHubFixture : public BlitzquizFixture, public ::testing::WithParamInterface<HubWindow> {
public:
    static int runsStarted;

protected:
    // Turns the mode asks for before it unlocks.
    virtual int MinTurns() const { return 0; }

    void Configure(gameserver::Options& options) override;
    void SetUp() override;
    void TearDown() override;

    static ChallengeDashboardScreen* Hub();
    static BlitzquizStartScreen* Start();
    // The start screen, reached by the hub's row.
    BlitzquizStartScreen* EnterStart();
    ChallengeDashboardScreen* EnterHub();
    // A finger down and up at the point (world coordinates), then a frame.
    void TapAt(cocos2d::Vec2 at);
    void TapOn(const cocos2d::Node* node) { TapAt(WorldCentre(node)); }
    // The last row's background, where a finger lands on it.
    static cocos2d::Rect RowBox(MenuPopup* popup);
    static void SetMetric(const char* name, int value);
    static cocos2d::Rect WorldBox(const cocos2d::Node* node);
    static cocos2d::Vec2 WorldCentre(const cocos2d::Node* node);
    // The part of the world the window shows.
    cocos2d::Rect Window() const;
};

}  // namespace gametest
