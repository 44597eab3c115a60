#pragma once

#include <string>

#include "game/ui/Style.h"
#include "game/ui/StyledLabelTTF.h"

namespace cocos2d {
class Sprite;
}

// A styled label with a small icon beside or over its text, laid out from one icon style: the box
// holds both items, and the style says which comes first and how they line up.
class StyledLabelTTFWithIcon : public StyledLabelTTF {
public:
    // Null when the text part cannot be made.
    static StyledLabelTTFWithIcon* create(const char* text, Style::IconStyle style);
    using StyledLabelTTF::initWithString;
    bool initWithString(const char* text, Style::IconStyle style);

    // Scales the text only; the icon, the box and the positions stay.
    void setScale(float scale) override;
    // The label's own anchor; the items are placed by their lower-left corners.
    void setAnchorPoint(const cocos2d::Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setOpacity(uint8_t opacity) override;
    void setString(const std::string& text) override;
    virtual void setString(const char* text);
    // Replaces the icon; the style keeps the frame it was made with.
    virtual void setIcon(std::string frameName);

    cocos2d::Sprite* getIcon() const { return icon; }
    const Style::IconStyle& getIconStyle() const { return style; }

protected:
    StyledLabelTTFWithIcon() = default;

    cocos2d::Size calculateSize() const;
    void positionItems();

    Style::IconStyle style{};
    cocos2d::Sprite* icon = nullptr;

private:
    void addIcon(const std::string& frameName);
    void relayout();
};
