#pragma once

#include <string>

#include "YondelServerOp.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"

class DrawingParser;
class GameboardBlitzquizScreen;
class GuessingRecorder;
class ServerBlob;

// The timed mode's board (state 12): replays each drawing the timed-mode manager hands over at the
// guessing board's speed, checks the player's full rack, spends bombs, offers a free bomb after a while
// idle, and ends every drawing exactly once: solved (handed to the manager once the canvas and the
// replay are both done, then the page tear) or given up (its time kept for the next attempt, back to the
// start state). Nothing here touches a game record or a streak, and nothing is sent to the server.
class GameboardBlitzquizController : public AbstractGameboardController, public IRequestCallBack {
public:
    static constexpr float kSolveDelay = 2.0f;

    static GameboardBlitzquizController* create();
    // Start-up: the title bar and the result scene read the timed mode's drawing from the manager.
    static void PlugIntoBoards();

    GameboardBlitzquizController();
    ~GameboardBlitzquizController() override;

    void start(bool animate) override;
    void end() override;
    void processGuessingCommand(GuessingCommand* command) override;
    void onDrawingPlaybackDone(cocos2d::Ref* sender) override;
    void trackAction(const std::string& action, bool withTime) override;
    void trackAction(const std::string& action, const std::string& value) override;
    std::string getTrackingTurnValue() override;
    void setPause(bool paused) override;
    void setFastPlay(bool fastPlay) override;
    bool setConfirmationStrings() override;

    virtual void guessCorrect();
    virtual void guessCorrect(float dt);
    virtual void onTurnTransitionComplete(cocos2d::Ref*) {}
    virtual void onIntroComplete(cocos2d::Ref* sender);
    virtual void onSaveGuessingToPhoneForShare(cocos2d::Ref*) {}
    virtual void onPass(cocos2d::Ref* sender);
    virtual void trackOnPass() {}
    virtual void trackOnPassCanceled() {}
    virtual void trackOnPassConfirmed() {}
    virtual void giveUp();
    void Callback(YondelServerOp*, const void*) override {}

    void update(float dt);

    float getReplaySpeed() const { return m_replaySpeed; }
    DrawingParser* getDrawingParser() const { return m_parser; }
    // The drawing's word was found: it can no longer be given up.
    bool isGuessTaken() const { return m_guessTaken; }
    bool isDrawingOver() const { return m_drawingOver; }
    bool isSolved() const { return m_solved; }
    bool isStarted() const { return m_started; }
    bool hasDrawing() const { return m_hasDrawing; }
    // The board is shown with a drawing taken while it was away or covered: it is laid out for it now.
    void layOutPendingDrawing(GameboardBlitzquizScreen* screen);

private:
    void onSubmitGuess(cocos2d::Ref* guess);
    void OnPlayedCompleteDrawing(cocos2d::Ref* sender);
    void onConsume(cocos2d::Ref* notification);
    void OnTilePressed(cocos2d::Ref* sender);
    void OnRecallButtonEnable(cocos2d::Ref* sender);
    void OnRecallButtonDisable(cocos2d::Ref* sender);
    void giveUpPressed(cocos2d::Ref* sender);
    void OnSocialShareClicked(cocos2d::Ref* sender);
    void onAnimationDone(cocos2d::Ref* sender);
    void onDrawingDownloaded(cocos2d::Ref* sender);
    void onChallengeCompleted(cocos2d::Ref* sender);
    void onReplayDrawing(cocos2d::Ref* sender);
    void onStateChanged(cocos2d::Ref* state);

    void takeDrawing(const ServerBlob& blob);
    void fillModel();
    void onPassConfirm(const std::string& text);
    void startSolveDelay();
    void saveSolvedOnce();
    void processPlayback(float dt, bool hurried);
    void StartFreeBombTimer();
    void ShowFreeBombPopup(float dt);
    void logGiveUp();
    GameboardBlitzquizScreen* timedScreen() const;
    static GameboardBlitzquizScreen* shownTimedScreen();

    DrawingParser* m_parser = nullptr;
    GuessingRecorder* m_recorder = nullptr;
    float m_replaySpeed = 2.0f;
    bool m_drawingOver = false;
    bool m_solved = false;
    bool m_started = false;
    bool m_playbackDone = false;
    bool m_freeBombAllowed = false;
    bool m_correctPending = false;
    bool m_completeDrawingPlayed = false;
    // Once per taken drawing each: a right guess, the save with its page tear, the step after the result
    // scene, a give-up.
    bool m_guessTaken = false;
    bool m_saved = false;
    bool m_movedOn = false;
    bool m_hasDrawing = false;
    bool m_layoutPending = false;
    // Ended with the shop opened over the drawing: a start goes on with it.
    bool m_coveredByShop = false;
};
