#pragma once

#include <functional>

namespace cocos2d {
class Node;
}

// The page tear both guess boards end on: a tear and a cover of the result colour walk from the top
// edge down to the bottom right in 100 steps, uncovering the board behind the cover's diagonal; then
// the result scene comes over the board.
class PageTear {
public:
    static constexpr int kCorrectGuessCode = 234809;
    static constexpr int kFailedGuessCode = 498458;
    // The tear's action on its screen, so that a screen leaving can stop it.
    static constexpr int kActionTag = 0x7EA2;

    // Lays the tear and its cover on the screen and starts them; `finished` runs with the result code
    // once the walk is over.
    static void Run(cocos2d::Node* screen, bool success, const std::function<void(int)>& finished);
    // Takes the tear and its cover off the screen (a tear cut short leaves them behind).
    static void Remove(cocos2d::Node* screen);
    // Takes the tear off and pushes the result scene for the code, tagged as the boards look for it.
    static void Finish(cocos2d::Node* screen, int code, int sceneTag);
};
