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

struct HubWindow {
    const char* name;
    int width;
    int height;
};

// The timed mode's hub and start screen on the real screens at a window size, logged in on the loopback
// server; the timed board is a stand-in that counts the runs reaching it.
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
    cocos2d::Rect Window() const;
};

}  // namespace gametest
