#pragma once

#include <string>

#include "2d/LabelProtocol.h"
#include "2d/Node.h"
#include "game/ui/Style.h"

namespace cocos2d {
class LabelTTF;
}

// A text node configured from a font style record: it owns one legacy label and scales the style's
// font size to the screen. Its content size is the inner label's; its own scale never changes, only
// the inner label's, so a scaled label keeps its layout box.
class StyledLabelTTF : public cocos2d::Node, public cocos2d::LabelProtocol {
public:
    // pixelPerfect picks PixelPerfectTTF for the inner label, else the plain legacy label.
    static StyledLabelTTF* create(const char* text, Style::FontStyle style);
    static StyledLabelTTF* create(const char* text, Style::FontStyle style, bool pixelPerfect);

    bool initWithString(const char* text, Style::FontStyle style, bool pixelPerfect);
    bool init() override;

    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setAnchorPoint(const cocos2d::Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    uint8_t getOpacity() const override { return m_opacity; }
    void setOpacity(uint8_t opacity) override;
    const cocos2d::Color3B& getColor() const override { return m_color; }
    void setColor(const cocos2d::Color3B& color) override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    void setString(const std::string& text) override;
    const std::string& getString() const override;

    virtual Style::FontStyle getFontStyle() const { return m_fontStyle; }
    // Everything but the vertical alignment, which only the inner label's creation applies.
    virtual void setFontStyle(Style::FontStyle style);

    cocos2d::LabelTTF* getLabel() const { return m_label; }

protected:
    StyledLabelTTF() = default;

    void updateStyle();

    uint8_t m_opacity = 255;
    cocos2d::Color3B m_color = cocos2d::Color3B::WHITE;
    cocos2d::LabelTTF* m_label = nullptr;
    Style::FontStyle m_fontStyle{};
};
