#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "game/model/gameboard/GameboardModel.h"

class AbstractGameboardScreen;
class DrawingCommand;
class GuessingCommand;

// Base of the controller of every gameboard state. Every controller exists for the whole process and
// observes the board notifications all the time; only the active one reacts. Concrete controllers
// call the base start first and then set themselves active.
class AbstractGameboardController : public cocos2d::Ref {
public:
    AbstractGameboardController();
    ~AbstractGameboardController() override;

    virtual void setGameboardModel(GameboardModel* model);
    virtual void start(bool animate);
    virtual void end();
    virtual int getTotalTime();
    virtual void processDrawingCommand(DrawingCommand* command);
    virtual void processGuessingCommand(GuessingCommand* command);
    virtual void awardSoftCurrency(int amount, const std::string& reason);
    virtual void awardHardCurrency(int amount, const std::string& reason);
    virtual void showGameResultsScreen(float dt);
    virtual void showShop(int first, int second);
    virtual void onShowWin();
    virtual void onShowLose();
    virtual void onBackButton(cocos2d::Ref* sender);
    virtual void onPause(cocos2d::Ref* sender);
    virtual void onUnpause(cocos2d::Ref* sender);
    virtual void onUnpauseBind(const std::string& text);
    virtual void onPauseForTrash(cocos2d::Ref* sender);
    virtual void onUnpauseForTrash(cocos2d::Ref* sender);
    virtual void onShowInfo(cocos2d::Ref* sender);
    virtual void onShowChat(cocos2d::Ref* sender);
    virtual void onBackFromShop(const std::string& text);
    virtual void onShowLocale(cocos2d::Ref* sender);
    virtual void onLocaleChange(const std::string& text);
    virtual void onBackToApp(cocos2d::Ref* sender);
    virtual void onBackToAppConfirm(const std::string& text);
    virtual void onDrawingPlaybackDone(cocos2d::Ref* sender);
    virtual void trackTutorialAction(const std::string& action);
    virtual void trackAction(const std::string& action, bool withWord);
    virtual void trackAction(const std::string& action, const std::string& value);
    virtual std::string getTrackingWordValue();
    virtual std::string getTrackingTimeValue();
    virtual std::string getTrackingTurnValue();
    virtual void togglePause();
    virtual void setPause(bool paused);
    virtual void setFastPlay(bool fastPlay);
    virtual bool setConfirmationStrings();
    virtual GameboardModel* getGameboardModel() const;
    virtual void notifyDrawingProcessorError();

    void doStartupTracking();
    static std::string getTrackingKingdom(GameboardModel::State state);
    // A stall longer than 0.2 s counts as one 60 Hz frame, so that a replay does not jump.
    static void clampDeltaTime(float& dt);

    // The board screen sets itself each time it is shown.
    void setScreen(AbstractGameboardScreen* screen) { m_screen = screen; }
    AbstractGameboardScreen* getScreen() const { return m_screen; }

    bool isActive() const { return m_active; }
    bool isPaused() const { return m_paused; }
    bool isPausedForTrash() const { return m_pausedForTrash; }
    bool isFastPlay() const { return m_fastPlay; }
    float getResultsDelay() const { return m_resultsDelay; }

protected:
    // After a turn's result scenes the game goes on by its mode: 1 to a word choice, 2 to guessing, 3 to
    // a replay; any other mode stays.
    void continueByGameMode(int mode);

    AbstractGameboardScreen* m_screen = nullptr;
    int32_t m_totalTime = 0;
    float m_resultsDelay = 0.0f;
    bool m_active = false;
    bool m_paused = false;
    bool m_pausedForTrash = false;
    bool m_fastPlay = false;
    std::string m_confirmationTitle;
    std::string m_confirmationOk;
    std::string m_confirmationCancel;
    GameboardModel* m_gameboardModel = nullptr;

private:
    void showResult(int32_t result);
    void returnToNativeMenu();
};
