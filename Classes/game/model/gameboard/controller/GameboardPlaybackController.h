#pragma once

#include <memory>
#include <string>

#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/GuessingParser.h"

// The controller of the replay (state 3): the local player's drawing on the shared canvas and the
// opponent's guess of it on a tile rack, both at four times the recorded speed from the first tap on.
// The replayed guess decides the outcome once (correct, or given up); the result scenes then hand the
// game on by its mode. A skip or a decided outcome hurries both tracks to their ends, each frame
// taking at most a frame's work from either (DrawingParser::kFrameWork, GuessingParser::kFrameRecords).
class GameboardPlaybackController : public AbstractGameboardController {
public:
    static constexpr float kSpeed = 4.0f;
    static constexpr float kOutcomeDelay = 1.0f;
    static constexpr float kFastFinishStep = 0.001f;
    static constexpr int kDefaultWinCoins = 5;
    // Shown when there is no track to replay, or one that cannot be read.
    static constexpr const char* kTrackErrorKey = "errors.playback_track";

    // The replay board as the controller drives it; the board sets itself when shown.
    class Board {
    public:
        virtual ~Board() = default;
        virtual void processRemoteDrawingCommands(const DrawingParser::Commands& commands, bool fast) = 0;
        virtual void processRemoteGuessingCommands(const GuessingParser::Commands& commands) = 0;
        virtual void showIncorrectGuess() = 0;
        virtual void showCorrectGuess() = 0;
        virtual void doPageTearSuccess() = 0;
        virtual void doPageTearFailure() = 0;
        virtual void OnTapToStart() = 0;
    };

    // The caller holds the creation reference (GameboardModel::setController takes it over).
    static GameboardPlaybackController* create();
    ~GameboardPlaybackController() override;

    void setBoard(Board* board) { m_board = board; }
    void start(bool animate) override;
    void end() override;
    void onShowWin() override;
    void onShowLose() override;
    void trackAction(const std::string& action, bool withTime) override;
    void trackAction(const std::string& action, const std::string& value) override;
    std::string getTrackingTurnValue() override;

    void update(float dt);
    void processPlayback(float t);
    void guessCorrect(float dt);
    void onSubmitGuess(cocos2d::Ref* guess);
    void onGiveUp(cocos2d::Ref* sender);
    void onIntroComplete(cocos2d::Ref* sender);
    void onTurnTransitionComplete(cocos2d::Ref* sender);
    void onAnimationDone(cocos2d::Ref* sender);

    float getDrawingSpeed() const { return drawingSpeed; }
    float getGuessSpeed() const { return guessSpeed; }
    bool isFastFinish() const { return fastFinish; }
    bool isOutcomeDecided() const { return outcomeDecided; }
    bool wasGuessCorrect() const { return guessWasCorrect; }
    const DrawingParser& getDrawingParser() const { return *drawingParser; }

private:
    GameboardPlaybackController();

    // Loads both tracks of the active game; false when one is missing or unreadable.
    bool loadTracks();
    void failReplay();
    void stepDrawing(float dt);
    void fastFinishDrawing();
    void stepGuess(float dt);
    void queueSuccessStep();

    std::unique_ptr<DrawingParser> drawingParser;
    std::unique_ptr<GuessingParser> guessParser;
    Board* m_board = nullptr;
    float drawingSpeed = kSpeed;
    float guessSpeed = kSpeed;
    bool fastFinish = false;
    bool outcomeDecided = false;
    bool guessWasCorrect = false;
    // A give-up command came in the guess track: its end is no correct guess.
    bool giveUpReplayed = false;
    bool winScheduled = false;
    // Counts the replays started, so that a step queued by one never runs into the next.
    unsigned replayNumber = 0;
};
