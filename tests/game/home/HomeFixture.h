#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mainscreen/MainScreenFixture.h"

namespace gametest {

// A window size the home screens are tried at.
struct HomeWindow {
    const char* name;
    int width;
    int height;
};

inline const HomeWindow kHomeWindows[] = {
    {"Phone320x480", 320, 480}, {"Phone640x1136", 640, 1136}, {"Tablet768x1024", 768, 1024}};

// Player A on the real main screen of the loopback server, in a window of the test's size, with the
// badge screen's state and screen installed.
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
    // Window point taps and presses with y up.
    void Press(const cocos2d::Vec2& at);
    void Move(const cocos2d::Vec2& at);
    void Release(const cocos2d::Vec2& at);
    void Cancel(const cocos2d::Vec2& at);
    void TapAt(const cocos2d::Vec2& at) { Tap(at.x, at.y); }
    void Frames(int count);

    std::map<uint32_t, uint8_t> badgeMasks;
};

}  // namespace gametest
