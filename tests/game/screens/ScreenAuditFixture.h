#pragma once

// The game as a player starts it: the whole launch of the program on a window of a chosen size, with
// the bundle the build made, logging in with a stored account against the loopback server, which
// holds games against an opponent in each section of the main screen. Touches go through the window
// input; time moves only by scripted frames.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LoginFixture.h"
#include "SceneAudit.h"
#include "SoundManager.h"

class AppDelegate;
namespace cocos2d {
class Label;
class Scene;
class TransitionScene;
}
class GameData;

namespace gametest {

struct WindowSize {
    int width;
    int height;
    // The device says it is a tablet (CC_DEVICE_KIND=tablet): the tablet layouts.
    bool tablet = false;
};

// The windows the game supports, as `make run` and a tablet open them.
inline const std::vector<WindowSize>& SupportedWindows() {
    static const std::vector<WindowSize> windows = {
        {480, 320}, {960, 640}, {1136, 640}, {2048, 1536}, {1024, 768, true}};
    return windows;
}

std::string SizeName(const WindowSize& size);

class ScreenAuditFixture : public LoginFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Launches the program on a window of this size and waits for the main screen.
    void LaunchAt(const WindowSize& size);
    // A first run: no account is stored, so the launch stops at the login screen.
    void LaunchWithoutAccountAt(const WindowSize& size);

    // Frames (drawn) until the condition holds or the limit passes.
    bool FramesUntil(const std::function<bool()>& done, int limit = 600);
    // Nothing moves on the screen stack and no request is under way.
    bool Settled();
    cocos2d::Node* TopScreen() const;

    // A tap at a world point through the window, then a frame (not drawn).
    void TapAt(const cocos2d::Vec2& point);
    void DownAt(const cocos2d::Vec2& point);
    void MoveTo(const cocos2d::Vec2& point);
    void UpAt(const cocos2d::Vec2& point);
    void TapOn(const cocos2d::Node* node);
    // The middle of a node's visible rectangle in world points.
    cocos2d::Vec2 CentreOf(const cocos2d::Node* node) const;

    screenaudit::Window Window() const;
    cctest::RgbaImage Frame();
    // The frame's pixels inside a world rectangle, top row first.
    cctest::RgbaImage Crop(const cctest::RgbaImage& frame, const cocos2d::Rect& rect) const;
    // The faults of the screen as drawn now under the root (the running scene when none).
    // Popups and slides come to rest over settleFrames frames before the picture is taken.
    std::vector<std::string> Audit(cocos2d::Node* root = nullptr, cctest::RgbaImage* frame = nullptr,
                                   int settleFrames = 30);

    // The scene of a transition that shows more of itself in the window.
    cocos2d::Scene* ShownSceneOf(cocos2d::TransitionScene* transition) const;

    // Games of the player: to draw, the opponent's turn, to guess the opponent's drawing.
    GameData* DrawingGame() const;
    GameData* GuessingGame() const;
    // Opens the drawing board of the game to draw on through the word choice.
    bool OpenDrawingBoard();
    cocos2d::Label* OfferedWord(cocos2d::Node* node) const;
    // Opens the word choice of the game to draw on.
    bool OpenWordChoice();
    // The bundle's English word list with its special categories taken out, loaded again.
    bool UseWordListWithoutCategories();
    // Opens the guessing board of the game to guess.
    bool OpenGuessingBoard();
    bool BackToMain();
    // A drawing track of the word: one stroke across the canvas.
    static std::vector<char> DrawingOf(const std::string& word);

    // What the last audit looked at: the frame, the same moment without texts, and the root.
    cctest::RgbaImage auditedFrame, auditedBare;
    cocos2d::Node* auditedRoot = nullptr;

    std::unique_ptr<AppDelegate> app;
    WindowSize size{480, 320};
    Account player;
    Account opponent;
    std::string drawKey, waitKey, guessKey;
    std::vector<SoundTrack> sounds;

private:
    void StoreGames();
    void Launch(const WindowSize& size);
    void Touch(void (cocos2d::GLView::*handler)(int, intptr_t[], float[], float[]),
               const cocos2d::Vec2& point);
};

}  // namespace gametest
