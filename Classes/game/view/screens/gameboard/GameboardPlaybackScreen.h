#pragma once

#include "game/model/gameboard/controller/GameboardPlaybackController.h"
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"
#include "game/view/screens/gameboard/PageTear.h"

class GameboardPlaybackInfoView;
class PlaybackControls;
class TileRackV2;

// Screen 13, the replay board: the local player's drawing replayed on the shared canvas and the
// opponent's recorded guess on a tile rack under it, started by a tap on the tap-to-watch card. The
// outcome tears the page into the result scene; the in-board win or loss layer follows under it.
class GameboardPlaybackScreen : public AbstractGameboardScreen, public GameboardPlaybackController::Board {
public:
    static constexpr int kCorrectGuessCode = PageTear::kCorrectGuessCode;
    static constexpr int kFailedGuessCode = PageTear::kFailedGuessCode;
    static constexpr int kResultTag = 1;
    static constexpr float kPassDelay = 1.0f;

    static GameboardPlaybackScreen* create();
    // The screen registry's factory.
    static AbstractScreen* createScreen() { return create(); }
    ~GameboardPlaybackScreen() override;

    bool init() override;
    void screenWillAppear() override;
    void screenWillDisappear() override;
    void screenDidDisappear() override;
    void showSuccess() override;
    void showFail() override;
    void OnTapToStart() override;

    // The controller's side of the board.
    void processRemoteDrawingCommands(const DrawingParser::Commands& commands, bool fast) override;
    void processRemoteGuessingCommands(const GuessingParser::Commands& commands) override;
    void showCorrectGuess() override;
    void showIncorrectGuess() override;
    void doPageTearSuccess() override;
    void doPageTearFailure() override;

    void createInfoView();
    void postPassEvent(float dt);

    PlaybackControls* getPlaybackControls() const { return playbackControls; }
    TileRackV2* getTileRack() const { return tileRack; }
    GameboardPlaybackInfoView* getPlaybackInfoView() const { return playbackInfoView; }
    cocos2d::Node* getResultLayer() const { return resultLayer; }

private:
    void linkController();
    void clearLastOutcome();
    void fitToOverlay();
    void layoutControls();
    void applyGuessingCommand(const GuessingCommand& command);
    void pageTear(bool success);
    void finishPageTear(int code);

    TileRackV2* tileRack = nullptr;
    PlaybackControls* playbackControls = nullptr;
    cocos2d::Node* resultLayer = nullptr;
    // The same overlay as the base's, as this board's own class.
    GameboardPlaybackInfoView* playbackInfoView = nullptr;
};
