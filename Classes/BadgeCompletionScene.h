#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class EventListenerTouchOneByOne;
class Label;
class LayerColor;
class Node;
class Touch;
class Event;
}  // namespace cocos2d
class CustomButton;
class OnlineImageSprite;
class StarburstView;

// Screen 27: the reveal of a badge the word just drawn completed, with the badge's words, and the coin
// reward it pays (once per completed badge) with a coin animation. A touch leads to the main screen,
// the badge button to the badge collection. Built once and reused: each appearance shows the badge
// pending at that moment and replays the animation on scheduler time.
class BadgeCompletionScene : public AbstractScreen {
public:
    static constexpr int kWordLabels = 5;
    static constexpr float kWordGap = 8;
    static constexpr float kFooterDrop = 120;

    static BadgeCompletionScene* create();
    static AbstractScreen* createScreen() { return create(); }

    bool init() override;
    void screenWillAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref*) override {}

    void Refresh();
    void OnBadgeButtonClicked(cocos2d::Ref* sender);

    cocos2d::Label* getWordLabel(int index) const { return m_wordLabels[static_cast<size_t>(index)]; }
    cocos2d::Label* getNameLabel() const { return m_nameLabel; }
    cocos2d::Label* getCoinTotalLabel() const { return m_coinTotalLabel; }
    cocos2d::Node* getCoinContainer() const { return m_coinContainer; }
    cocos2d::Node* getWordContainer() const { return m_wordContainer; }
    CustomButton* getBadgeButton() const { return m_badgeButton; }
    StarburstView* getStarburst() const { return m_starburst; }
    int getBadgeId() const { return m_badgeId; }
    unsigned getWordCount() const { return m_wordCount; }

private:
    bool Populate(const std::string& word);
    void Layout();
    void layOutRow(std::initializer_list<int> labels, float top, float scale, float gap);
    void Animate();
    void AnimateCoins(float start);
    void addStep(float at, const std::function<void()>& step);
    bool onSceneTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);

    cocos2d::LayerColor* m_background = nullptr;
    cocos2d::Node* m_gradient = nullptr;
    StarburstView* m_starburst = nullptr;
    cocos2d::Node* m_badgeHolder = nullptr;
    OnlineImageSprite* m_badgeImage = nullptr;
    CustomButton* m_badgeButton = nullptr;
    cocos2d::Node* m_wordContainer = nullptr;
    std::array<cocos2d::Label*, kWordLabels> m_wordLabels{};
    cocos2d::Label* m_nameLabel = nullptr;
    cocos2d::Label* m_titleLabel = nullptr;
    cocos2d::Label* m_youDrewLabel = nullptr;
    cocos2d::Label* m_youEarnedLabel = nullptr;
    cocos2d::Label* m_coinTotalLabel = nullptr;
    cocos2d::Node* m_coinContainer = nullptr;
    cocos2d::EventListenerTouchOneByOne* m_touchListener = nullptr;
    int m_badgeId = -1;
    unsigned m_wordCount = 0;
    int m_reward = 0;
    // The badge whose reward was paid last: showing it again pays nothing more.
    int m_paidBadgeId = -1;
};
