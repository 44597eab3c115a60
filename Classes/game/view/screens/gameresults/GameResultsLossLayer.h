/*
 * Declares a result layer that plays its show as numbered steps. create stores the two streaks and
 * builds the nodes, startShow begins the show, and onStepEnded leads from one step method to the
 * next. The node pointers are non-owning: the nodes belong to the cocos2d tree under this layer,
 * so they are valid only while they stay in it.
 */
#pragma once

#include <array>
#include <string>

#include "extensions/Control.h"
#include "game/view/screens/gameresults/AbstractGameResultsLayer.h"
#include "math/Vec2.h"

namespace cocos2d {
class FiniteTimeAction;
class Sprite;
}  // namespace cocos2d
class CCUIControlButton;
class SpriteWithInheritedOpacity;
class StyledLabelTTF;

// The in-board layer after the opponent gave up or failed: the word, the streak falling from its old
// to its new value in smoke, then a continue button that hands over once.
class GameResultsLossLayer : public AbstractGameResultsLayer {
public:
    using EventType = cocos2d::extension::Control::EventType;

    static GameResultsLossLayer* create(int previousStreak, int newStreak);

    bool init() override;
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void startShow() override;

    // The button's version of the base method. The using declaration below keeps the base overload
    // from being hidden by this one.
    virtual void onDoneShow(cocos2d::Ref* sender, EventType event);
    virtual void setTextures();
    virtual void onStepEnded(cocos2d::Node* sender, void* step);
    virtual void wordBounce();
    virtual void streakProof();
    virtual void continueFadeUp();

    void onChatClick(cocos2d::Ref* sender, EventType event);
    void onBigChatClick(cocos2d::Ref* sender, EventType event);

protected:
    GameResultsLossLayer() = default;
    ~GameResultsLossLayer() override;
    using AbstractGameResultsLayer::onDoneShow;

private:
    void addPlayers(float cardWidth, float cardHeight);
    void addBigChatButton();
    // Runs the action on the node, then calls onStepEnded with the step number packed into its
    // pointer argument.
    void runStepAfter(cocos2d::Node* node, cocos2d::FiniteTimeAction* action, int step);
    void trackChat(const char* button, const std::string& text);

    // Picture names, used by index; setTextures fixes their order.
    std::array<std::string, 9> _textures;
    int _previousStreak = 0;
    int _newStreak = 0;
    cocos2d::Vec2 _layerCenter;
    // Holds the card, subtitle, avatars, ribbon and streak, so one fade starts them all.
    SpriteWithInheritedOpacity* _dataHolder = nullptr;
    cocos2d::Sprite* _container = nullptr;
    SpriteWithInheritedOpacity* _wordHolder = nullptr;
    StyledLabelTTF* _wordLabel = nullptr;
    StyledLabelTTF* _subtitleLabel = nullptr;
    SpriteWithInheritedOpacity* _localAvatarHolder = nullptr;
    SpriteWithInheritedOpacity* _opponentAvatarHolder = nullptr;
    cocos2d::Sprite* _ribbon = nullptr;
    StyledLabelTTF* _streakLabel = nullptr;
    CCUIControlButton* _continueButton = nullptr;
    CCUIControlButton* _chatButton = nullptr;
    // Null unless the runtime flag for the current board state asks for it.
    CCUIControlButton* _bigChatButton = nullptr;
};
