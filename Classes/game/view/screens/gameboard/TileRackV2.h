#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "extensions/Control.h"
#include "game/view/screens/gameboard/TileShuffleRandom.h"
#include "math/Rect.h"

namespace cocos2d {
class Label;
class LayerColor;
class Sprite;
}  // namespace cocos2d

class CCUIControlButton;
class CustomButton;
class GuessingCommand;
class LetterTile;
class TitleBarBombRefreshEvent;
class Tooltip;

// The panel at the bottom of a guessing board on which the guess is spelled: n answer slots on a
// guess bar and a pool of twelve letter tiles in two rows, a bomb button and a share button. Every
// action is reported as a guessing command to one receiver, and the same class replays a recorded
// guess from those commands.
//
// Positions 0 .. n-1 are the answer slots, n .. n+11 the pool places; every position holds one tile.
// Tiles carry ids that name them in the guess track and in bomb masks: pool tile k has id 8 + k and slot
// frame i has id i for the first eight slots. Slots from the ninth on take the ids after the pool's
// (20, 21, ...), so that no two places of a long answer share an id. A move exchanges two tiles together
// with their ids, so an id stays with its position.
class TileRackV2 : public cocos2d::Layer {
public:
    enum TileRackState { NORMAL = 0, CORRECT = 1, INCORRECT = 2 };

    static constexpr int kPoolSize = 12;
    static constexpr int kFirstPoolId = 8;
    // The id of the ninth slot; ids are written to the track as single bytes.
    static constexpr int kFirstLateSlotId = kFirstPoolId + kPoolSize;
    // Bombs remove tiles with ids below this only (the first eight slots and the pool), which every
    // reader of a mask knows.
    static constexpr int kMaskedIds = 20;
    static constexpr int kMaxShownBombs = 99;
    static constexpr int kBombTooltip = 4;

    // What tests plug in.
    struct Links {
        // The reveal's first slot is picked from this value; the C generator seeded with the time when empty.
        std::function<int()> revealRandom;
    };
    static Links& GetLinks();
    // The id of the empty frame that answer slot i starts with.
    static int slotId(int slot) {
        return slot < kFirstPoolId ? slot : kFirstLateSlotId + slot - kFirstPoolId;
    }

    using CommandHandler = void (cocos2d::Ref::*)(GuessingCommand*);

    static TileRackV2* create();
    static CCUIControlButton* createStarButton();
    CustomButton* createShareButton();

    TileRackV2();
    ~TileRackV2() override;

    bool init() override;
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event) override;
    virtual float updateDisplayLayout(float drawingAreaBottom);
    virtual void onBombPressed(cocos2d::Node* sender);

    // --- Set-up ---
    void setGuessingTarget(cocos2d::Ref* target, CommandHandler handler);
    void dispatchGuessingCommand(GuessingCommand* command);
    void setIsInteractive(bool interactive);
    bool getIsInteractive() const { return _isInteractive; }
    void calculateContentSize();
    void reset();
    void clearTiles();
    void initForGuessing(std::string& answer);
    void generateTilePositions(int letters, int poolPlaces);

    // --- Play ---
    void setState(TileRackState state);
    TileRackState getState() const { return _state; }
    void showCorrect();
    void showIncorrect();
    void hideSelectedTiles();
    void showBombTooltip(bool show);
    // The bomb tip's bubble ends left of this x (the rack's points): a button of the board stands there.
    void keepBombTooltipLeftOf(float x);
    void showShareButton(bool show);
    void moveTiles(int from, int to);
    void updateTilePositions();
    void updateGuess();
    void updateRecallButtonState();
    int getTileIndexAtPoint(const cocos2d::Vec2& point) const;
    LetterTile* getTileAtIndex(int index) const;
    LetterTile* getSlotTileAtIndex(int index) const;
    void onRevealLetterPressed(cocos2d::Ref* sender, cocos2d::extension::Control::EventType event);
    void shareButtonCallback(cocos2d::Ref* sender);
    void updateBombCount(TitleBarBombRefreshEvent* event);

    // --- Shuffle, recall, bombs, reveals ---
    void shuffleTiles(unsigned int seed);
    bool recallTiles();
    void compactTiles();
    LetterTile* getTileByMarmaladeIndex(int id) const;
    void lockLetter(int id);
    void applyBombMask(unsigned int mask);
    unsigned int useBomb();
    void bombIncorrectLetters();
    void revealPurchasedLetter();

    // --- Replay ---
    void initForPlayback(std::string& answer);
    void setTilesForPlayback(std::string& tiles);
    void moveRemoteTiles(int sourceId, int targetId);

    // --- What the rack shows ---
    const std::vector<LetterTile*>& getTiles() const { return _tiles; }
    const std::vector<cocos2d::Vec2>& getPositions() const { return _positions; }
    int getLetterCount() const { return static_cast<int>(_answerLetters.size()); }
    float getVerticalOffset() const { return _verticalOffset; }
    const cocos2d::Rect& getPoolArea() const { return _poolArea; }
    CCUIControlButton* getBombButton() const { return _bombButton; }
    CustomButton* getShareButton() const { return _shareButton; }
    Tooltip* getBombTooltip() const { return _bombTooltip; }
    cocos2d::Sprite* getBlueBar() const { return _blueBar; }
    cocos2d::Sprite* getGreenBar() const { return _greenBar; }
    cocos2d::Sprite* getRedBar() const { return _redBar; }
    cocos2d::Sprite* getCorrectFlag() const { return _correctFlag; }
    cocos2d::Label* getCorrectLabel() const { return _correctLabel; }

private:
    int letterCount() const { return static_cast<int>(_answerLetters.size()); }
    int slotCount() const;
    bool isSlot(int index) const { return index >= 0 && index < letterCount(); }
    static bool holdsLetter(const LetterTile* tile);
    static cocos2d::Vec2 touchPoint(cocos2d::Touch* touch);
    static std::string upperCased(std::string& text);
    LetterTile* tileAt(int index) const;
    LetterTile* addTile(const std::string& letter, int type, const cocos2d::Vec2& position, int id);
    void setAnswer(const std::string& answer);
    void addSlotFrames();
    cocos2d::Size probeSize(int type) const;
    int firstPositionWithId(int id) const;
    int firstFreePlace(int from, int to) const;
    int tapTarget() const;
    int dragTarget(LetterTile* held) const;
    void dropTile(LetterTile* held);
    void hoverOver(int index);
    void setBombTitle(int count);
    void confirmBombCount(int count);
    void showAvailableBombs();
    void setShareTouch(bool enabled);
    void sendCommand(int code, int sourceId, int targetId);
    void sendBomb(unsigned int mask);
    void logBombAnalytics();
    static void lockTile(LetterTile* tile);
    // Up to four letters no answer letter needs; plays the explosion.
    unsigned int chooseBombMask();
    bool isCorrectSlot(int slot) const;
    int findRevealSource(int slot) const;
    bool revealLetterAt(int slot);
    void revealLaterLetter();

    TileRackState _state = NORMAL;
    cocos2d::Node* _tilesNode = nullptr;
    float _verticalOffset = 0;
    std::string _answer;
    std::vector<std::string> _answerLetters;
    bool _isInteractive = false;
    bool _isDragging = false;
    int _hoverIndex = -1;
    int _selectedIndex = -1;
    int _revealIndex = -1;
    // Bombs the player may still spend: the server's count less the uses it has not answered yet.
    int _bombCount = 0;
    int _confirmedBombs = 0;
    int _unconfirmedBombs = 0;
    bool _touchActive = false;
    cocos2d::Rect _answerArea;
    cocos2d::Rect _poolArea;
    float _dragThreshold = 0;
    cocos2d::Vec2 _grabOffset;
    cocos2d::Vec2 _dragAnchor;
    std::vector<LetterTile*> _tiles;
    std::vector<LetterTile*> _slotFrames;
    std::vector<cocos2d::Vec2> _positions;
    std::vector<cocos2d::Vec2> _slotPositions;
    std::vector<cocos2d::Vec2> _poolPositions;
    cocos2d::Sprite* _blueBar = nullptr;
    cocos2d::Sprite* _greenBar = nullptr;
    cocos2d::Sprite* _redBar = nullptr;
    cocos2d::Sprite* _correctFlag = nullptr;
    cocos2d::Label* _correctLabel = nullptr;
    cocos2d::LayerColor* _background = nullptr;
    CCUIControlButton* _bombButton = nullptr;
    CustomButton* _shareButton = nullptr;
    Tooltip* _bombTooltip = nullptr;
    bool _tooltipSeen = true;
    cocos2d::Ref* _commandTarget = nullptr;
    CommandHandler _commandHandler = nullptr;
    int _bombsUsed = 0;
    bool _shuffledSinceTouch = false;
    std::vector<std::string> _letterPool;
    TileShuffleRandom _shuffleRandom;
};
