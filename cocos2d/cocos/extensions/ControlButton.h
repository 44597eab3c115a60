/*
 * Declares a button that holds four tables keyed by control state (titles, title colours, labels,
 * backgrounds) next to fields for the title, colour, label and background in current use. Methods
 * ending in ForState name the state they concern, while the getters for the current look answer
 * straight from the fields with no state lookup. Touch, enabled, selected and highlighted changes
 * arrive through overrides of Control's methods. Subclasses can reach the tables and fields, so
 * the rules on table entries bind them too.
 */
#pragma once

#include <map>
#include <string>

#include "extensions/Control.h"

NS_CC_BEGIN

class Label;
// Forward declarations suffice here because these types appear only as pointers.
class SpriteFrame;

namespace ui {
class Scale9Sprite;
}

namespace extension {

// A push button: a title label and a nine-slice background chosen per state, a zoom while the finger
// is down, margins around the title, and a size that follows the title and the background. A state
// without its own title, colour, label or background shows the normal state's.
class ControlButton : public Control {
public:
    // The tag of the scale action run when the highlight changes.
    static constexpr int kZoomActionTag = static_cast<int>(0xCCCB0001);
    static constexpr float kZoomDuration = 0.05f;

    static ControlButton* create();
    // Null when the label is missing or is not a text label, or the background is missing.
    static ControlButton* create(Node* label, ui::Scale9Sprite* backgroundSprite);
    static ControlButton* create(ui::Scale9Sprite* backgroundSprite);

    // Returned by value, so the caller's string stays as it was when the title changes later.
    virtual std::string getTitleForState(State state);
    virtual void setTitleForState(const std::string& title, State state);
    virtual Color3B getTitleColorForState(State state) const;
    virtual void setTitleColorForState(const Color3B& color, State state);
    virtual Node* getTitleLabelForState(State state);
    virtual void setTitleLabelForState(Node* label, State state);
    virtual void setTitleTTFForState(const std::string& fontName, State state);
    // Returned by reference, so the string must outlive the call; copy it if it has to survive a
    // later font change.
    virtual const std::string& getTitleTTFForState(State state);
    virtual void setTitleTTFSizeForState(float size, State state);
    virtual float getTitleTTFSizeForState(State state);
    virtual void setTitleBMFontForState(const std::string& fntFile, State state);
    virtual const std::string& getTitleBMFontForState(State state);
    virtual ui::Scale9Sprite* getBackgroundSpriteForState(State state);
    virtual void setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state);
    virtual void setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state);
    // The horizontal margin comes first, the reverse of the field order below. Both are ints, so
    // swapped arguments still compile.
    virtual void setMargins(int marginH, int marginV);
    virtual bool initWithLabelAndBackgroundSprite(Node* label, ui::Scale9Sprite* backgroundSprite,
                                                  bool adjustBackGroundSize);
    virtual bool initWithBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual bool initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                     float fontSize);
    // Refers to the field itself: a caller comparing the colour before and after a change must
    // take a copy first.
    virtual const Color3B& getCurrentTitleColor() const { return _currentTitleColor; }
    // Null until a label has been set. The type is Node because a label need not be a text label.
    virtual Node* getTitleLabel() const { return _titleLabel; }
    virtual void setTitleLabel(Node* label);
    virtual ui::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual void setBackgroundSprite(ui::Scale9Sprite* sprite);
    virtual const Size& getPreferredSize() const { return _preferredSize; }
    virtual void setPreferredSize(const Size& size);
    virtual bool getZoomOnTouchDown() const { return _zoomOnTouchDown; }
    // Only stores the flag; the call itself neither starts nor stops a zoom.
    virtual void setZoomOnTouchDown(bool zoom) { _zoomOnTouchDown = zoom; }
    virtual float getScaleRatio() const { return _scaleRatio; }
    // Only stores the ratio; the node's scale is not touched by this call.
    virtual void setScaleRatio(float ratio) { _scaleRatio = ratio; }
    virtual const Vec2& getLabelAnchorPoint() const { return _labelAnchorPoint; }
    virtual void setLabelAnchorPoint(const Vec2& point);
    virtual int getVerticalMargin() const { return _marginV; }
    // Returns the horizontal margin, 8 unless changed, and not a position.
    virtual int getHorizontalOrigin() const { return _marginH; }

    void setAdjustBackgroundImage(bool adjust);
    bool doesAdjustBackgroundImage() const { return _doesAdjustBackgroundImage; }
    const std::string& getCurrentTitle() const { return _currentTitle; }

    void setOpacity(uint8_t opacity) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void setColor(const Color3B& color) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    bool init() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void needsLayout() override;

protected:
    // Protected, so outside code gets a button through the create functions.
    ControlButton() = default;
    ~ControlButton() override;

private:
    // Narrows to Label, since the label table holds plain Nodes whose type alone does not promise
    // text.
    Label* getTitleTTFLabelForState(State state);
    void sendEvent(EventType event) { sendActionsForControlEvents(event); }
    void placeCurrentTitleAndBackground();

protected:
    // Subclasses with their own layout read the state tables and the current title directly.
    bool _isPushed = false;
    bool _parentInited = false;
    bool _doesAdjustBackgroundImage = false;
    std::string _currentTitle;
    Color3B _currentTitleColor = Color3B(255, 255, 255);
    Node* _titleLabel = nullptr;
    ui::Scale9Sprite* _backgroundSprite = nullptr;
    Size _preferredSize;
    bool _zoomOnTouchDown = false;
    float _scaleRatio = 1.0f;
    Vec2 _labelAnchorPoint;
    // Look states up with find, not operator[]: the latter inserts an empty title for a state that
    // has none, which then looks like a title of its own and defeats the fallback to the normal
    // state.
    std::map<State, std::string> _titleDispatchTable;
    std::map<State, Color3B> _titleColorDispatchTable;
    // The maps store bare pointers, so replacing or erasing an entry leaves the node's reference
    // count alone; the code that changes an entry must balance it.
    std::map<State, Node*> _titleLabelDispatchTable;
    std::map<State, ui::Scale9Sprite*> _backgroundSpriteDispatchTable;
    int _marginV = 2;
    int _marginH = 8;
};

}  // namespace extension

NS_CC_END
