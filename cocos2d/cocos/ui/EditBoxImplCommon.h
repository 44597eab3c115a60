#pragma once

#include <string>

#include "math/Rect.h"
#include "platform/PlatformMacros.h"
#include "ui/EditBoxImpl.h"

NS_CC_BEGIN

class Label;

namespace ui {

// What every platform shares: the two labels shown while the box is inactive, the stored text and
// settings, and the delegate calls. A platform class supplies the native operations and reports the
// native field's begin, changes and end through the three editBoxEditing entry points.
class EditBoxImplCommon : public EditBoxImpl {
public:
    explicit EditBoxImplCommon(EditBox* editBox);
    ~EditBoxImplCommon() override = default;

    bool initWithSize(const Size& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const Color4B& color) override;
    void setPlaceholderFont(const char* fontName, int fontSize) override;
    void setPlaceholderFontColor(const Color4B& color) override;
    void setInputMode(EditBox::InputMode inputMode) override;
    void setInputFlag(EditBox::InputFlag inputFlag) override;
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return _maxLength; }
    void setReturnType(EditBox::KeyboardReturnType returnType) override;
    void setText(const char* text) override;
    const char* getText() override { return _text.c_str(); }
    void setPlaceHolder(const char* placeHolder) override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    void openKeyboard() override;
    void closeKeyboard() override;
    void setPosition(const Vec2& position) override { (void)position; }
    void setVisible(bool visible) override;
    void setContentSize(const Size& size) override;
    void setAnchorPoint(const Vec2& anchorPoint) override { (void)anchorPoint; }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void onEnter() override;

    virtual void refreshInactiveText();
    virtual void onEndEditing(const std::string& text);

    // The native operations of the platform.
    virtual void createNativeControl(const Rect& frame) = 0;
    virtual void setNativeFont(const char* fontName, int fontSize) = 0;
    virtual void setNativeFontColor(const Color4B& color) = 0;
    virtual void setNativePlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setNativePlaceholderFontColor(const Color4B& color) = 0;
    virtual void setNativeInputMode(EditBox::InputMode inputMode) = 0;
    virtual void setNativeInputFlag(EditBox::InputFlag inputFlag) = 0;
    virtual void setNativeReturnType(EditBox::KeyboardReturnType returnType) = 0;
    virtual void setNativeText(const char* text) = 0;
    virtual void setNativePlaceHolder(const char* placeHolder) = 0;
    virtual void setNativeVisible(bool visible) = 0;
    virtual void updateNativeFrame(const Rect& rect) = 0;
    virtual const char* getNativeDefaultFontName() = 0;
    virtual void nativeOpenKeyboard() = 0;
    virtual void nativeCloseKeyboard() = 0;
    virtual void setNativeMaxLength(int maxLength) { (void)maxLength; }

    void initInactiveLabels(const Size& size);
    void setInactiveText(const char* text);

    // Reports of the native field.
    void editBoxEditingDidBegin();
    void editBoxEditingChanged(const std::string& text);
    void editBoxEditingDidEnd(const std::string& text);

    Label* getTextLabel() const { return _label; }
    Label* getPlaceholderLabel() const { return _labelPlaceHolder; }
    EditBox* getEditBox() const { return _editBox; }

protected:
    EditBox* _editBox;
    Label* _label = nullptr;
    Label* _labelPlaceHolder = nullptr;
    EditBox::InputMode _editBoxInputMode = EditBox::InputMode::SINGLE_LINE;
    EditBox::InputFlag _editBoxInputFlag = EditBox::InputFlag::ALL_CAPITALS;
    EditBox::KeyboardReturnType _keyboardReturnType = EditBox::KeyboardReturnType::DEFAULT;
    std::string _text;
    std::string _placeHolder;
    int _maxLength = -1;
    Size _contentSize;

private:
    // The native font follows the label's on-screen scale.
    void applyFont(Label* label, const char* fontName, int fontSize, bool placeholder);
};

}  // namespace ui

NS_CC_END
