#pragma once

#include <string>

#include "game/ui/Popup.h"

namespace cocos2d {
class EventListenerTouchOneByOne;
}  // namespace cocos2d

// The row builder behind the word menu: a header with title, logo and refresh button, word rows with
// a coin count, and plain word rows, stacked from the top. A tap reports the row's tag with action
// 1001, or 1009 on the header's refresh button.
class WordSelectMenuPopup : public Popup {
public:
    // The tag of the refresh button on the header row.
    static constexpr int kRefreshTag = 1009;
    // Row kinds, kept in the row sprite's user data.
    static constexpr int kHeaderRow = 0;
    static constexpr int kWordRow = 8;

    WordSelectMenuPopup(cocos2d::Layer* owner, IMenuCallback* callback);
    ~WordSelectMenuPopup() override;

    void CreatePopup() override;
    void PlaceChildObjects() override;

    int AddHeaderWithTextLogo(std::string background, std::string leftCap, std::string rightCap, std::string title,
                              _textProperties& style, std::string refreshImage, int refreshXDivisor,
                              int refreshYDivisor, std::string logoImage, float logoXFactor, float logoYFactor,
                              _typeClip clip);
    int AddWordSelectItem(std::string background, _multiLineItemText texts, std::string icon, _typeClip clip);
    int AddWordSelectItemWithCoinCount(std::string background, _multiLineItemText texts, std::string coinImage,
                                       int coins, bool badge, bool isNew, _typeClip clip);

    cocos2d::Size GetPopupSize();
    // The row sprites, top row first.
    const cocos2d::Vector<cocos2d::Sprite*>& GetRowSprites() const { return m_rowSprites; }
    // The row sprite of the row the tag was handed out for; null for an unknown tag.
    cocos2d::Sprite* GetRowSprite(int tag) const;

private:
    int appendRow(cocos2d::Sprite* row, _typeClip clip, cocos2d::MenuItem** made = nullptr);
    cocos2d::Rect rowHitBox(ssize_t row) const;
    bool refreshHit(ssize_t row, const cocos2d::Vec2& location) const;
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);

    float _totalHeight = 0;
    cocos2d::EventListenerTouchOneByOne* _listener = nullptr;
};
