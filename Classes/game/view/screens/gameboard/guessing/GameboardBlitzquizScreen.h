#pragma once

#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"

class DrawingTitleBar;

// Screen 12, the timed mode's board: the guessing board's canvas, overlay, controls and rack, reused
// for every drawing of a run, with a skip corner that leaves at once, a count-up timer in the overlay's
// title bar that is carried over between attempts at a drawing, the continue-later question instead of
// the give-up one, and a page tear into the result scene after a solved drawing.
class GameboardBlitzquizScreen : public GameboardGuessingScreen {
public:
    static constexpr const char* kGiveUpPopupName = "giveuppopup";
    static constexpr int kScenePopupTag = 10;
    static constexpr int kScenePopupZOrder = 5;

    static GameboardBlitzquizScreen* create();
    static AbstractScreen* createScreen() { return create(); }

    bool init() override;
    void screenWillAppear() override;
    void screenDidAppear() override;
    void screenWillDisappear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;
    void showSuccess() override;
    void showFail() override;
    void OnTapToStart() override;
    void drawingComplete(bool instant) override;
    void OnPopupClosed(void* result) override;

    // The controller took a drawing: the board is laid out for it, paused behind the tap-to-start card.
    void onNextDrawingReady();
    void showCorrectGuess();
    void showGiveUpPopup();
    void OnGiveUp();
    void pauseTimer(bool paused);
    void enableFFButton(bool on);
    void doPageTearSuccess();
    // Back from the bomb shop: the canvas runs again and the shop's flag is cleared.
    void resumeAfterShop();

    DrawingTitleBar* getTitleBar() const;
    bool isReplaying() const { return _replaying; }

protected:
    void createInfoView() override;
    void onSkipTapped() override;

private:
    // Stops and hides the timer and hands its value to the timed-mode manager.
    void handOverTimer();
    void pushResultScene(int code);

    bool _replaying = false;
};
