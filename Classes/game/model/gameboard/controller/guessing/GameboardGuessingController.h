#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "NetworkInfoEventListener.h"
#include "YondelServerOp.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"

class AbstractGameboardScreen;
class DrawingParser;
class GameData;
class GameboardGuessingScreen;
class GuessingRecorder;
class RevisionedSaver;
class ServerBlob;

// The guessing turn (state 2): replays the opponent's drawing on the guessing board, records the
// player's tile actions into a guess track, checks a full rack against the word, scores the turn once,
// stores the guess track on the server and hands over to the result scenes and the next state.
class GameboardGuessingController : public AbstractGameboardController,
                                    public IRequestCallBack,
                                    public NetworkInfoEventListener {
public:
    // Seams for tests, which count the guess track's store failures instead of showing them. Empty (the
    // game's default): the multiple-login error, and the save error that ends the session.
    struct Links {
        // The server holds another login's guess track; the store could not be finished.
        std::function<void()> showMultipleLoginError;
        std::function<void()> showSaveError;
    };
    static Links& GetLinks();

    static GameboardGuessingController* create();

    GameboardGuessingController();
    ~GameboardGuessingController() override;

    void start(bool animate) override;
    void end() override;
    void processGuessingCommand(GuessingCommand* command) override;
    void onDrawingPlaybackDone(cocos2d::Ref* sender) override;
    void trackAction(const std::string& action, bool withTime) override;
    void trackAction(const std::string& action, const std::string& value) override;
    std::string getTrackingTurnValue() override;
    void setFastPlay(bool fastPlay) override;
    bool setConfirmationStrings() override;

    virtual void guessCorrect(float dt);
    virtual void giveUp();
    virtual void onIntroComplete(cocos2d::Ref* sender);
    virtual void onPass(cocos2d::Ref* sender);
    virtual void trackOnPass() {}
    virtual void trackOnPassCanceled() {}
    virtual void trackOnPassConfirmed() {}
    void Callback(YondelServerOp* op, const void* context) override;

    void OnConnectivityChanged(NetworkInfo::ConnectionTypes type) override;
    void update(float dt);

    // The replay factor for a drawing of that length: one per 8 s, from 2 to 6.
    static float replaySpeedFor(double drawingMilliseconds);
    // One step of a guessing board's replay: the parser's commands for the seconds (at most a frame's
    // work), handed to the screen, fast when asked; while fast play is on the canvas is told to hurry.
    // False when the track cannot be read.
    static bool StepReplay(DrawingParser& parser, float seconds, bool hurried, bool fastPlay,
                           bool fastCommands, AbstractGameboardScreen* screen);
    // Both guessing boards' free-bomb offer: the idle wait restarted on the target's timer (none when the
    // delay is 0, the offer is not allowed or was made), and the offer itself once a video is ready and the
    // player is still idle (true when made).
    static void RestartFreeBombWait(cocos2d::Ref* target, cocos2d::SEL_SCHEDULE selector, bool allowed);
    static bool OfferFreeBomb();

    float getReplaySpeed() const { return m_replaySpeed; }
    bool isTurnEnded() const { return m_turnEnded; }
    bool isOutcomeDecided() const { return m_outcomeDecided; }
    DrawingParser* getDrawingParser() const { return m_parser; }
    // A scored turn whose store waits for the connection.
    bool hasStoreWaiting() const;

    static bool IsUserInactiveDuringGuess;
    static bool IsFreeBombPopupShown;

private:
    void onSubmitGuess(cocos2d::Ref* guess);
    void OnPlayedCompleteDrawing(cocos2d::Ref* sender);
    void onConsume(cocos2d::Ref* notification);
    void OnTilePressed(cocos2d::Ref* sender);
    void OnRecallButtonEnable(cocos2d::Ref* sender);
    void OnRecallButtonDisable(cocos2d::Ref* sender);
    void giveUpPressed(cocos2d::Ref* sender);
    void guessLaterPressed(cocos2d::Ref* sender);
    void onGuessLater(cocos2d::Ref* sender);
    void OnSocialShareClicked(cocos2d::Ref* sender);
    void onAnimationDone(cocos2d::Ref* sender);

    void onPassConfirm(const std::string& text);
    void confirmCorrectGuess(float delay);
    void onSubmitTest();
    void applyOutcome(GameData& game, bool correct);
    void storeGuessTrack(GameData& game, const std::vector<char>& track);
    void sendWaitingStores();
    // Hurried: the commands come in order, whatever their recorded time.
    void processPlayback(float dt, bool hurried = false);
    void runFastPlay();
    void StartFreeBombTimer();
    void ShowFreeBombPopup(float dt);
    void logGuess(const std::string& phylum);

    GameData* turnGame() const;
    bool isRandomTurn() const;
    GameboardGuessingScreen* guessingScreen() const;

    DrawingParser* m_parser = nullptr;
    GuessingRecorder* m_recorder = nullptr;
    // The store of one game's guess track: its own saver, so that the turns of different games never
    // share a revision or a reward, and what its stored reply must do.
    struct GuessTrackStore {
        std::unique_ptr<RevisionedSaver> saver;
        // A scored guess track made while offline, sent when the connection comes back.
        std::unique_ptr<ServerBlob> waiting;
        bool random = false;
        bool correct = false;
        int awardAmount = 0;
        unsigned long long awardOpponent = 0;
    };
    GuessTrackStore& storeFor(const std::string& gameKey);
    void onGuessTrackStored(const std::string& gameKey, const ServerBlob& stored);

    std::map<std::string, GuessTrackStore> m_stores;
    float m_replaySpeed = 2.0f;
    bool m_turnEnded = false;
    bool m_guessedCorrectly = false;
    bool m_started = false;
    bool m_drawingDone = false;
    bool m_correctGuessPending = false;
    bool m_surfaceIdleSeen = false;
    bool m_resultsShown = false;
    // A right guess or a confirmed give-up was taken: the turn has its one outcome.
    bool m_outcomeDecided = false;
};
