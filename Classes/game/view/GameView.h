#pragma once

#include "base/Ref.h"

namespace cocos2d {
class Node;
class Scene;
}
class DrawingArea;

// The game's root view: the game scene with its background and title bar, the one drawing area that
// every board places on itself, and the screen registry. The phone's back key goes to the back handler
// of the screen on top of the stack, which decides what it does (close a popup, go back, or nothing).
class GameView : public cocos2d::Ref {
public:
    static GameView* sharedView();

    // Builds and runs the scene once; a second call does nothing.
    void start();
    void registerScreens();
    bool getIsStarted() const { return started; }
    void update(float dt);
    void setBGVisible(bool visible);
    // Tests: back to a view that has not started.
    void Reset();

    cocos2d::Scene* scene = nullptr;
    DrawingArea* drawingArea = nullptr;

private:
    GameView() = default;

    void buildBackground();
    void makeDrawingArea();
    void listenForBackKey();
    void onBackKey();

    cocos2d::Node* background = nullptr;
    bool started = false;
    bool deferredReturn = false;
};
