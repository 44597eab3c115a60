#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/model/gameboard/controller/AbstractGameboardController.h"

class DrawingAutoRecovery;
class DrawingHistoryStep;
class DrawingParser;
class DrawingSubmission;
class DrawingRecorder;
class GameData;

// The controller of the drawing turn (state 1). The word chosen in the word-choice state is drawn on
// the shared canvas of the drawing board (screen 10); every canvas command goes into the gameboard
// model's recorder, with one level of undo kept as a recorder snapshot taken at each pen down.
//
// The turn: "GameboardNotification_SelectWord" takes the recorder and starts the frame update; the
// overlay's first tap ("GameboardNotification_TapToStart") starts recording with the word block and
// lets the canvas take touches; "GameboardNotification_SubmitDrawingTest" sends the drawing. While
// the gameboard model's shop-return flag is set the turn only hides behind the shop.
class GameboardDrawingController : public AbstractGameboardController {
public:
    // The caller holds the creation reference (GameboardModel::setController takes it over).
    static GameboardDrawingController* create();
    ~GameboardDrawingController() override;

    void start(bool animate) override;
    void end() override;
    void processDrawingCommand(DrawingCommand* command) override;
    void processGuessingCommand(GuessingCommand*) override {}
    void trackAction(const std::string& action, bool withTime) override;
    std::string getTrackingTurnValue() override;

    virtual void update(float dt);
    virtual void undo();
    // The canvas's undo: true when a stroke left the track, so that the canvas takes it back too.
    bool undoStroke();
    virtual void onIntroComplete(cocos2d::Ref* sender);
    virtual void onWordSelected(cocos2d::Ref* sender);
    virtual void onSubmitTest(cocos2d::Ref* sender);
    virtual void onSaveDrawingToPhoneForShareSuccess(cocos2d::Ref* sender);
    virtual void addStepToHistory(boost::shared_ptr<DrawingHistoryStep> step);
    virtual void startDrawingRecorder();

    // The send confirmation's cancel rebuilds the canvas's brushes through the screen.
    void ReinitBrushTextures();

    DrawingRecorder* getRecorder() const { return recorder; }
    bool isWordSelected() const { return wordSelected; }

private:
    GameboardDrawingController();

    void addSnapshotStep(int kind);
    void startAutoRecovery(const GameData* game);
    void endAutoRecovery();
    // The kept drawing back in the recorder, and on its way to the canvas; false when there is none.
    bool resumeRecoveredDrawing();
    void feedRestoredDrawing();
    void showBoardAgainOverShop();
    // The canvas of the screen the controller is shown on, or null.
    class DrawingArea* screenCanvas() const;

    DrawingRecorder* recorder = nullptr;
    // The sending road of this turn's drawing.
    std::unique_ptr<DrawingSubmission> submission;
    // Keeps this turn's drawing in its file while the turn runs.
    std::unique_ptr<DrawingAutoRecovery> autoRecovery;
    // The drawing a game ended mid-turn left, until the tap to start puts it back.
    std::unique_ptr<DrawingParser> recoveredDrawing;
    // The kept drawing while it goes to the canvas, from the tap to start on.
    std::unique_ptr<DrawingParser> drawingToRestore;
    // The kept drawing is being put back on the canvas: the canvas's own commands are not recorded.
    bool restoringDrawing = false;
    uint32_t saveStartTime = 0;
    bool wordSelected = false;
};
