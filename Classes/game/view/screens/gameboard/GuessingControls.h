#pragma once

#include "2d/Node.h"
#include "extensions/Control.h"

class CCUIControlButton;
class GuessingCommand;
class TileRackV2;

// The buttons laid over the corners of a guessing board's drawing area (pass, recall, shuffle, guess
// later and fast forward, the last two sharing a corner) and the owner of the board's tile rack. It
// relays the rack's guessing commands and its own shuffle and recall to one receiver.
class GuessingControls : public cocos2d::Node {
public:
    using CommandHandler = void (cocos2d::Ref::*)(GuessingCommand*);
    using EventType = cocos2d::extension::Control::EventType;

    static GuessingControls* create();

    GuessingControls() = default;
    ~GuessingControls() override;
    bool init() override;

    void setGuessingTarget(cocos2d::Ref* target, CommandHandler handler);
    void onLocalGuessingCommand(GuessingCommand* command);
    void dispatchGuessingCommand(GuessingCommand* command);

    void setIsInteractive(bool on);
    void enableAllButtons(bool on);
    void enableRecallButton(bool on);
    void enableFastForwardBtn(bool on);
    void setShowFFButton(bool show) { _showFFButton = show; }
    void showPlaybackControls();
    void hidePlaybackControls();
    void setDrawingComplete(bool complete) { _drawingComplete = complete; }
    void resetPause();
    void reset();
    void alignToDrawingArea(cocos2d::Node* drawingArea);

    void onPass(cocos2d::Ref* sender, EventType event);
    void onRecall(cocos2d::Ref* sender, EventType event);
    void onShuffle(cocos2d::Ref* sender, EventType event);
    void onGuessLater(cocos2d::Ref* sender, EventType event);
    void onFastForwardClick(cocos2d::Ref* sender, EventType event);
    void onFastForwardClickAction(float dt);

    TileRackV2* getTileRack() const { return _tileRack; }
    CCUIControlButton* getPassButton() const { return _passButton; }
    CCUIControlButton* getRecallButton() const { return _recallButton; }
    CCUIControlButton* getShuffleButton() const { return _shuffleButton; }
    CCUIControlButton* getFastForwardButton() const { return _fastForwardButton; }
    CCUIControlButton* getLaterButton() const { return _laterButton; }
    bool isInteractive() const { return _interactive; }
    bool isFastForwardActive() const { return _ffActive; }
    bool isDrawingComplete() const { return _drawingComplete; }

    // The owning board reads the rack directly to place it and to start it for a guess.
    TileRackV2* _tileRack = nullptr;

private:
    static CCUIControlButton* makeButton(const char* frame);
    void attachTapHandlers(bool attach);
    void detachFastForward();

    bool _showFFButton = false;
    cocos2d::Ref* _target = nullptr;
    CommandHandler _targetHandler = nullptr;
    CCUIControlButton* _passButton = nullptr;
    CCUIControlButton* _recallButton = nullptr;
    CCUIControlButton* _shuffleButton = nullptr;
    CCUIControlButton* _fastForwardButton = nullptr;
    CCUIControlButton* _laterButton = nullptr;
    bool _interactive = true;
    bool _drawingComplete = false;
    bool _ffActive = false;
};
