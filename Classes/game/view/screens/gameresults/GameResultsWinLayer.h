/*
 * Declares a results layer that is obtained through a static factory and whose show is split into
 * small virtual steps, so a subclass can replace one stage and keep the rest. Stages take few
 * arguments and return little, so they share their state through the protected members: the coin
 * and streak numbers, the letter tiles and the node pointers. Control comes back through callbacks
 * that take a node plus a void pointer, or a sender plus a control event.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/Types.h"
#include "extensions/Control.h"
#include "game/view/screens/gameresults/AbstractGameResultsLayer.h"
#include "math/Vec2.h"

namespace cocos2d {
// Declarations are enough because the class holds these types only by pointer; a source file that
// calls into them needs their full headers. Vec2 is a member by value, so its header is included.
class FiniteTimeAction;
class ParticleSystemQuad;
class Sprite;
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d
class CCUIControlButton;
class LetterTile;
class SpriteWithInheritedOpacity;
class StyledLabelTTF;
class StyledLabelTTFWithIcon;

// The in-board layer after the opponent guessed the drawing: a celebration title over a turning
// starburst, the word's letters jumping out of their slots, coins that pop and count up the total,
// the streak ribbon growing to the new streak, and a continue button that hands over once.
class GameResultsWinLayer : public AbstractGameResultsLayer {
public:
    using EventType = cocos2d::extension::Control::EventType;

    static GameResultsWinLayer* create(int coins, int previousStreak, int newStreak);

    bool init() override;
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void startShow() override;

    virtual void onStepEnded(cocos2d::Node* sender, void* step);
    // Declaring this name hides every base overload of it; the using declaration in the protected
    // section makes them visible again, but only to this class and its subclasses.
    virtual void onDoneShow(cocos2d::Ref* sender, EventType event);
    virtual void onContinuePressed(cocos2d::Ref* sender, EventType event);
    virtual void onFollowArtistPressed(cocos2d::Node* sender);
    virtual bool shouldLoopSound();
    virtual void setTextures();
    virtual void setRandomBackground();
    virtual void showGameDataHolder();
    virtual void glowLetters();
    virtual void dropLetters();
    virtual void showCoinToaster();
    virtual void incrementCoins();
    virtual void showContinue();
    virtual void showStreakRibbon();
    virtual void incrementStreak();
    virtual void addChildren();

    void createTiles();
    int calculateCoinValue();
    // The void pointer carries the callback's extra argument untyped, so the scheduling code and
    // this method must agree on what it holds.
    void onCoinPopped(cocos2d::Node* sender, void* index);
    void onCoinFadeUp(cocos2d::Node* sender, void* data);
    void onIncrementCoinTotal();
    void playIncrementStreakSound();
    void fireBurstParticle();
    void onLetterDone();
    void onChatClick(cocos2d::Ref* sender, EventType event);
    void onBigChatClick(cocos2d::Ref* sender, EventType event);

protected:
    // Takes no arguments, so the numbers given to create can only be stored after construction;
    // until then they read as 0.
    GameResultsWinLayer() = default;
    using AbstractGameResultsLayer::onDoneShow;

    std::array<std::string, 16> _textures;
    cocos2d::Color3B _subtitleColor{255, 242, 95};
    cocos2d::Vec2 _layerCenter;
    int _coins = 0;
    int _previousStreak = 0;
    int _newStreak = 0;
    std::string _currencyKind;
    // A raw pointer does not retain its node, so it dangles if the last reference is released
    // elsewhere.
    cocos2d::Sprite* _background = nullptr;
    SpriteWithInheritedOpacity* _gameDataHolder = nullptr;
    cocos2d::ui::Scale9Sprite* _container = nullptr;
    SpriteWithInheritedOpacity* _localAvatarHolder = nullptr;
    SpriteWithInheritedOpacity* _opponentAvatarHolder = nullptr;
    // Clearing this vector neither removes the tiles from their parent nor releases them.
    std::vector<LetterTile*> _tiles;
    int _lettersLeft = 0;
    SpriteWithInheritedOpacity* _celebrationHolder = nullptr;
    StyledLabelTTF* _celebrationLabel = nullptr;
    StyledLabelTTF* _subtitleLabel = nullptr;
    SpriteWithInheritedOpacity* _title2Holder = nullptr;
    StyledLabelTTF* _title2Label = nullptr;
    cocos2d::Sprite* _starburstHolder = nullptr;
    cocos2d::Sprite* _ambientHolder = nullptr;
    cocos2d::ParticleSystemQuad* _burstParticle = nullptr;
    SpriteWithInheritedOpacity* _ribbonHolder = nullptr;
    StyledLabelTTF* _oldStreakLabel = nullptr;
    StyledLabelTTF* _newStreakLabel = nullptr;
    SpriteWithInheritedOpacity* _coinToaster = nullptr;
    StyledLabelTTFWithIcon* _coinTotalLabel = nullptr;
    cocos2d::Sprite* _coinRow = nullptr;
    CCUIControlButton* _continueButton = nullptr;
    CCUIControlButton* _chatButton = nullptr;
    CCUIControlButton* _followArtistButton = nullptr;
    CCUIControlButton* _bigChatButton = nullptr;

private:
    CCUIControlButton* makeButton(const std::string& text, int normal, int selected);
    void addPlayers(float cardWidth, float cardHeight);
    void addBigChatButton(float cardHeight);
    void addStreakRibbon(float cardHeight);
    void addStarburst();
    void addCelebration();
    void addTitle2();
    void addCoinToaster(float cardHeight);
    // The parameter type also admits RepeatForever, which never finishes, so pass an action that
    // ends.
    void runStepAfter(cocos2d::Node* node, cocos2d::FiniteTimeAction* action, int step);
    cocos2d::Vec2 raisedTitlePosition(float cardHeight) const;
};
