#pragma once

#include <functional>

#include "game/view/screens/gameboard/AbstractGameboardScreen.h"
#include "game/view/screens/gameboard/PageTear.h"

namespace cocos2d {
class Label;
class Scene;
class Sprite;
}  // namespace cocos2d
class GameboardGuessingInfoView;
class GuessingCommand;
class GuessingControls;
class TileRackV2;

// Screen 11, the board of the guessing turn: the replayed drawing on the shared canvas, the control bar
// with the tile rack under it, the tap-to-guess card over it and, for a special category, a small
// category label on the canvas. It passes the player's tile actions to the controller, shows the
// feedback of a guess, opens the guessing popups and ends a guess with a page tear into the result
// scene.
class GameboardGuessingScreen : public AbstractGameboardScreen {
public:
    static constexpr int kCorrectGuessCode = PageTear::kCorrectGuessCode;
    static constexpr int kFailedGuessCode = PageTear::kFailedGuessCode;
    static constexpr int kPopupZOrder = 6;
    static constexpr int kResultSceneTag = 1;

    static GameboardGuessingScreen* create();
    // The screen registry's factory.
    static AbstractScreen* createScreen() { return create(); }
    ~GameboardGuessingScreen() override;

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
    virtual GuessingControls* getGuessingControls();

    void showCorrectGuess();
    void showIncorrectGuess();
    void showBuyBombPopup();
    void showGiveUpPopup();
    void showGuessLaterPopup();
    void enableRecallButton(bool on);
    void setInteractionsEnable(bool on);
    void revealPurchasedLetter();
    void onLocalGuessingCommand(GuessingCommand* command);
    virtual void OnPopupClosed(void* result);

    GuessingControls* getControls() const { return _controls; }
    TileRackV2* getTileRack() const { return _tileRack; }
    GameboardGuessingInfoView* getGuessingInfoView() const { return _infoView; }
    cocos2d::Sprite* getSkipSprite() const { return _skipSprite; }

protected:
    // The info overlay of a new guess, which the timed board makes of its own kind.
    virtual void createInfoView();
    // The skip corner was tapped.
    virtual void onSkipTapped();
    // A new guess: the overlay, the canvas between it and the rack, the rack for the model's word and
    // the controls waiting for the tap, the controller paused.
    void setUpGuess();
    void linkController();
    void addPopup(cocos2d::Node* popup, const char* name);

    GameboardGuessingInfoView* _infoView = nullptr;
    GuessingControls* _controls = nullptr;
    TileRackV2* _tileRack = nullptr;
    // The special category's label on the canvas; the timed board shows none.
    bool _showsCategory = true;

private:
    void layoutBoard();
    void createCategoryLabel();
    void pageTear(bool success);
    void finishPageTear(int code);
    bool onSkipTouched(cocos2d::Touch* touch);

    cocos2d::Label* _categoryLabel = nullptr;
    cocos2d::Sprite* _skipSprite = nullptr;
};
