/*
 * Declares the text widget and the state it keeps beside its label: font name, size and kind, the
 * scales to return to after a press, a flag for pending layout, and the last shadow request.
 * Public setters update the label at once, while scaling waits for the adaptRenderers override.
 */
#pragma once

#include <string>

#include "base/FontDefinition.h"
#include "base/Types.h"
#include "platform/PlatformMacros.h"
#include "ui/Widget.h"

NS_CC_BEGIN

class Label;

namespace ui {

// One line or block of text through a label, with a TrueType font file or a system font. Given a fixed
// size (ignore size off) the label is scaled to fill the widget exactly.
class Text : public Widget {
public:
    // Set by setFontName: TTF when the name is an existing file, otherwise SYSTEM.
    enum class Type { SYSTEM = 0, TTF = 1 };

    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    static Ref* createInstance();

    // Natural size of the text, measured without the widget's fixed size.
    virtual Size getAutoRenderSize();
    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    void setString(const std::string& text);
    // Refers to the label's own string, so copy it if it must survive a later setString.
    const std::string& getString() const;
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    Type getType() const { return _type; }
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2), int blurRadius = 0);
    Color4B getShadowColor() const;
    Color4B getEffectColor() const;
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override;
    bool init() override;

protected:
    // Protected, so outside code goes through create, which also runs init and autoreleases.
    Text() = default;
    ~Text() override = default;

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void labelScaleChangedWithSize();
    void updateSizeFromLabel();

    // While off, the press handlers leave the label's scale alone.
    bool _touchScaleChangeEnabled = false;
    // Layout scales without the press offset; labelScaleChangedWithSize writes them and the press
    // handlers read them.
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    // Added to both scales while pressed.
    float _onSelectedScaleOffset = 0.5f;
    // Null until initRenderer runs; most methods use it without a check.
    Label* _labelRenderer = nullptr;
    // Starts true so that the first adaptRenderers call lays the label out.
    bool _labelRendererAdaptDirty = true;
    Type _type = Type::SYSTEM;
    // The label keeps its shadow to itself; the widget remembers what it asked for.
    Color4B _shadowColor = Color4B::BLACK;
    Size _shadowOffset = Size(2, -2);
    int _shadowBlurRadius = 0;
};

}  // namespace ui

NS_CC_END
