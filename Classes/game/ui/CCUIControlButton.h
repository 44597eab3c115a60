#pragma once

#include <map>
#include <string>

#include "extensions/ControlButton.h"
#include "game/ui/CCUIObject.h"

namespace cocos2d {
class LayerColor;
namespace ui {
class Scale9Sprite;
}
}  // namespace cocos2d

// The toolkit's general button: the engine button with a title offset, an icon with its own opacity
// and offset, and an optional colour layer, each per state; a toggle mode; press and release sounds.
// Every per-state value falls back by one rule, so callers set only the states that differ from
// normal. A touch never highlights the button: the highlighted entries serve only as the fallback of
// the selected state.
class CCUIControlButton : public cocos2d::extension::ControlButton, public CCUIObject {
public:
    using State = cocos2d::extension::Control::State;
    using EventType = cocos2d::extension::Control::EventType;

    static constexpr int kIconTag = 1;
    static constexpr float kZoomScale = 1.1f;

    // Background not adjusted to the title.
    static CCUIControlButton* create(cocos2d::Node* label, cocos2d::ui::Scale9Sprite* background);
    // An empty title label over the background; the background keeps its own size.
    static CCUIControlButton* create(cocos2d::ui::Scale9Sprite* background);
    static CCUIControlButton* create(cocos2d::ui::Scale9Sprite* icon, cocos2d::LayerColor* layer);

    virtual cocos2d::Vec2 getIconAnchorPoint() const { return iconAnchorPoint; }
    virtual void setIconAnchorPoint(const cocos2d::Vec2& point);
    virtual cocos2d::Vec2 getBackgroundLayerAnchorPoint() const { return backgroundLayerAnchorPoint; }
    virtual void setBackgroundLayerAnchorPoint(const cocos2d::Vec2& point);
    virtual bool getToggle() const { return toggle; }
    virtual void setToggle(bool on) { toggle = on; }

    using cocos2d::extension::ControlButton::initWithLabelAndBackgroundSprite;
    virtual bool initWithLabelAndBackgroundSprite(cocos2d::Node* label, cocos2d::ui::Scale9Sprite* background);
    virtual bool initWithIconAndBackgroundSprite(cocos2d::ui::Scale9Sprite* icon,
                                                 cocos2d::ui::Scale9Sprite* background);
    bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                             float fontSize) override;
    virtual bool initWithBackgroundLayer(cocos2d::LayerColor* layer);
    virtual bool initWithIconAndBackgroundLayer(cocos2d::ui::Scale9Sprite* icon, cocos2d::LayerColor* layer);
    bool initWithBackgroundSprite(cocos2d::ui::Scale9Sprite* background) override;

    // Per-state values, each resolved by the fallback rule.
    std::string getTitleForState(State state) override;
    cocos2d::Color3B getTitleColorForState(State state) const override;
    cocos2d::Node* getTitleLabelForState(State state) override;
    cocos2d::ui::Scale9Sprite* getBackgroundSpriteForState(State state) override;
    virtual cocos2d::Vec2 getTitleLabelOffsetForState(State state) const;
    virtual void setTitleLabelOffsetForState(const cocos2d::Vec2& offset, State state);
    virtual cocos2d::Color3B getBackgroundLayerColorForState(State state) const;
    virtual void setBackgroundLayerColorForState(const cocos2d::Color3B& colour, State state);
    virtual cocos2d::ui::Scale9Sprite* getIconForState(State state) const;
    virtual void setIconForState(cocos2d::ui::Scale9Sprite* icon, State state);
    virtual void removeIconForState(State state);
    virtual uint8_t getIconOpacityForState(State state) const;
    virtual void setIconOpacityForState(uint8_t opacity, State state);
    virtual cocos2d::Vec2 getIconOffsetForState(State state) const;
    virtual void setIconOffsetForState(const cocos2d::Vec2& offset, State state);

    // Whether the state's own title colour is anything but black, the colour that means "not set".
    bool containsTitleColorForState(State state) const;

    uint8_t getOpacity() const override { return opacity; }
    void setOpacity(uint8_t value) override;

    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchCancelled(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

    cocos2d::LayerColor* getBackgroundLayer() const { return backgroundLayer; }
    cocos2d::ui::Scale9Sprite* getCurrentIcon() const { return currentIcon; }

protected:
    CCUIControlButton() = default;
    ~CCUIControlButton() override = default;

    cocos2d::Vec2 iconAnchorPoint;
    cocos2d::Vec2 backgroundLayerAnchorPoint;
    uint8_t opacity = 255;
    bool toggle = false;
    cocos2d::ui::Scale9Sprite* currentIcon = nullptr;
    cocos2d::LayerColor* backgroundLayer = nullptr;
    cocos2d::Size backgroundLayerSize;
    std::map<State, cocos2d::ui::Scale9Sprite*> iconTable;
    std::map<State, uint8_t> iconOpacityTable;
    std::map<State, cocos2d::Vec2> iconOffsetTable;
    std::map<State, cocos2d::Vec2> titleLabelOffsetTable;
    std::map<State, cocos2d::Color3B> backgroundLayerColorTable;

private:
    static CCUIControlButton* finish(CCUIControlButton* button, bool initialised);

    cocos2d::Color3B layerOwnColour;

    template <typename Usable>
    State resolve(State state, Usable usable) const;
    void prepareLabelButton();
    bool initLabelButton(cocos2d::Node* label, cocos2d::ui::Scale9Sprite* background, bool adjust);
    bool prepareIconButton(cocos2d::ui::Scale9Sprite* icon, cocos2d::LayerColor* layer);
    void finishIconButton();
    void layoutIfCurrent(State state);
    cocos2d::Size targetSize(const cocos2d::Size& measure) const;
    void placeItems();
};
