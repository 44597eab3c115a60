#pragma once

#include "game/view/screens/gameboard/AbstractGameboardInfoView.h"

namespace cocos2d {
class Label;
class Layer;
class Node;
class Sprite;
}  // namespace cocos2d

// The tap-to-guess card over a guessing board until the player taps: "tap to guess" on a blue
// gradient and, below it, an animated hint or, for a special word, its category and the coins it pays.
// Once tapped it plays two short sounds and hands interaction to the board.
class GameboardGuessingInfoView : public AbstractGameboardInfoView {
public:
    static constexpr int kTimedMode = 2;

    static GameboardGuessingInfoView* create(int mode);

    using AbstractGameboardInfoView::init;
    virtual bool init(int mode);
    void createIcons() override {}
    void layout() override;
    void removeInfoView() override;

    bool isSpecialCategory() const { return _specialCategory; }
    cocos2d::Node* getHintOrCoins() const { return _hintOrCoins; }
    cocos2d::Label* getRewardLabel() const { return _rewardLabel; }
    cocos2d::Label* getCategoryLabel() const { return _categoryLabel; }
    cocos2d::Sprite* getDrawnTile() const { return _drawnTile; }

private:
    void createGradient();
    void createSpecialVariant();
    void createHintVariant();
    void layoutHint(float subLabelY);
    void layoutSpecial(float tapLabelY);
    void finishRemoval();

    bool _specialCategory = false;
    cocos2d::Label* _rewardCaptionLabel = nullptr;
    cocos2d::Label* _rewardLabel = nullptr;
    cocos2d::Label* _categoryCaptionLabel = nullptr;
    cocos2d::Label* _categoryLabel = nullptr;
    cocos2d::Node* _hintOrCoins = nullptr;
    cocos2d::Sprite* _drawnTile = nullptr;
    cocos2d::Sprite* _drawnTileBottom = nullptr;
    cocos2d::Sprite* _drawnArrow = nullptr;
    cocos2d::Layer* _gradientLayer = nullptr;
};
