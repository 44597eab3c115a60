#pragma once

#include <string>

namespace cocos2d {
class Sprite;
class SpriteFrame;
}  // namespace cocos2d

// The sprite frames of the game's bars, spinner and boxes, out of the bundle's sprite sheets. A damaged
// bundle may lack one: a transparent placeholder of kPlaceholderPoints stands in, so that the widget still
// builds, lays out and answers its touches, and the log names the frame in one line:
//     sprite frame 'topbar_stretcher2.png' is missing; a placeholder stands in
// The sprite-frame cache then holds the placeholder under the frame's name, so the line comes once for as
// long as the cache lives, however many widgets ask.
class BundleFrame {
public:
    static constexpr float kPlaceholderPoints = 2;

    static cocos2d::SpriteFrame* FrameOrPlaceholder(const std::string& name);
    // A new sprite of the frame (or of its placeholder).
    static cocos2d::Sprite* SpriteOrPlaceholder(const std::string& name);
};
