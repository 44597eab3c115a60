#pragma once

namespace cocos2d {
class Ref;
}

// What the game-start controller asks of the game-start screen: each handler only redraws it.
class IGameStartingScreen {
public:
    virtual ~IGameStartingScreen() = default;

    virtual void OnNewGameSearch(cocos2d::Ref* sender) = 0;
    virtual void OnNoWaitRandomDraw(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartYourTurn(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartLoopYourTurn(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartLoopRandom(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartGameExists(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartCantPlaySelf(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartCantTooManyGames(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartUserNotFound(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartUserUnavailable(cocos2d::Ref* sender) = 0;
    virtual void OnGameStartGameCreated(cocos2d::Ref* sender) = 0;
    // A turn's drawing or guess could not be read: a message, with the play button to try again.
    virtual void OnGameStartReadFailed(cocos2d::Ref* sender) = 0;
};
