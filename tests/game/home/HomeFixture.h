#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mainscreen/MainScreenFixture.h"

namespace gametest {

// A window the home screens are tried at; a tablet one is a device that says it is a tablet.
struct HomeWindow {
    const char* name;
    int width;
    int height;
    bool tablet = false;
};

// The windows the game supports, as `make run` and a tablet open them.
inline const HomeWindow kHomeWindows[] = {{"Phone480x320", 480, 320},
                                          {"Phone960x640", 960, 640},
                                          {"Wide1136x640", 1136, 640},
                                          {"Large2048x1536", 2048, 1536},
                                          {"Tablet1024x768", 1024, 768, true}};

// Player A on the real main screen of the loopback server, in a window of the test's size fitted as the
// program's start-up fits it (the 480 x 320 design, the content scale and sheets the window picks), with
// the badge screen's state and screen installed. Points are the screens' own (world) points; taps reach
// the window at the pixels a finger on them would touch.
class HomeFixture : public MainScreenFixture, public ::testing::WithParamInterface<HomeWindow> {
public:
    // Where a finger lands on the text: the middle of the first visible label under the node that
    // reads it; (-1, -1) when none does.
    static cocos2d::Vec2 TextCentre(cocos2d::Node* root, const std::string& text);

protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the English word list's badges: badge i (id i + 1) holds wordsEach words and is named
    // names[i] when given, else "Badge <id>".
    void WriteBadges(int count, int wordsEach, const std::vector<std::string>& names = {});
    // Taps and presses at world points with y up, through the window's input.
    void Tap(float x, float y);
    void Press(const cocos2d::Vec2& at);
    void Move(const cocos2d::Vec2& at);
    void Release(const cocos2d::Vec2& at);
    void Cancel(const cocos2d::Vec2& at);
    void TapAt(const cocos2d::Vec2& at) { Tap(at.x, at.y); }
    void Frames(int count);

    // The window pixel (y up) under a world point.
    cocos2d::Vec2 WindowPoint(const cocos2d::Vec2& world) const;

    std::map<uint32_t, uint8_t> badgeMasks;
};

}  // namespace gametest
