#pragma once

#include <array>
#include <functional>

#include "YondelServerOp.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"

class GameCreateEvent;
class GameData;
class IGameStartingScreen;
class ServerBlob;

// The controller of the game-start state: shows the game-start screen, reads the four drawing and
// guess tracks of the active game and moves on to the board the game's mode asks for; while a game is
// still being created it waits up to 10 s for the result.
class GameStartController : public AbstractGameboardController, public IRequestCallBack {
public:
    static constexpr float kResponseTimeout = 10.0f;
    static constexpr float kChangeSceneDelay = 2.0f;
    static constexpr int kErrorInvalidKey = 13;

    // The caller holds the creation reference (GameboardModel::setController takes it over).
    static GameStartController* create();
    ~GameStartController() override;

    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;
    void Callback(YondelServerOp* op, const void* context) override;

    void LoadGameBlobs(GameData* game);
    void OnPlayButtonClicked(cocos2d::Ref* sender);
    void UpdateScreenByMode();
    void ContinueGameLoop();
    void UpdateWordList();
    void OnActiveGameBlobsLoaded();
    void callbackfunc(GameCreateEvent* event);
    void onResponseTimeout(float dt);
    void ChangeScene(float dt);

    virtual void OnGameStartUserNotFound(cocos2d::Ref* sender);
    virtual void OnGameStartGameExists(cocos2d::Ref* sender);
    virtual void OnGameStartYourTurn(cocos2d::Ref* sender);
    virtual void OnGameStartCantPlaySelf(cocos2d::Ref* sender);
    virtual void OnGameStartCantTooManyGames(cocos2d::Ref* sender);
    virtual void OnGameStartUserUnavailable(cocos2d::Ref* sender);
    void OnGameCreateFailed(cocos2d::Ref* sender);

    int GetOutstandingReads() const { return outstanding; }

private:
    GameStartController();
    GameData* activeGame() const;
    IGameStartingScreen* screen() const;
    void cancelTimeout();
    // Whether a read that the game's mode needs failed, so that its board would open on old tracks.
    bool neededReadFailed(int mode) const;

    std::array<ServerBlob*, 4> blobs{};
    std::array<bool, 4> readFailed{};
    int outstanding = 0;
    cocos2d::Ref* startScreen = nullptr;
    bool createRegistered = false;
};
