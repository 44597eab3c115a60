#pragma once

#include <string>

#include "platform/PlatformMacros.h"
#include "platform/linux/TextFieldView.h"
#include "ui/EditBoxImplCommon.h"

NS_CC_BEGIN

class GLSurfaceView;

namespace ui {

// The edit box on this platform: its field is a TextFieldView of our own that lies over the box while
// it is edited and takes the surface view's text input. The field is one line for every input mode but
// ANY; a change of kind replaces it and carries text, placeholder, colour, font, flag and return key over.
// Input modes, flags and return types become the toolkit's keyboard kind and traits; the maximum
// length is enforced here, in UTF-16 code units as the phone counts them.
class EditBoxImplLinux : public EditBoxImplCommon, public TextFieldView::Delegate {
public:
    explicit EditBoxImplLinux(EditBox* editBox);
    ~EditBoxImplLinux() override;

    bool isEditing() override { return _editState; }
    // The field's text without object replacement characters (U+FFFC); the box owns the copy.
    const char* getText() override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override;
    void setContentSize(const Size& size) override;

    void createNativeControl(const Rect& frame) override;
    void setNativeFont(const char* fontName, int fontSize) override;
    void setNativeFontColor(const Color4B& color) override;
    void setNativePlaceholderFont(const char* fontName, int fontSize) override;
    void setNativePlaceholderFontColor(const Color4B& color) override;
    void setNativeInputMode(EditBox::InputMode inputMode) override;
    void setNativeInputFlag(EditBox::InputFlag inputFlag) override;
    void setNativeReturnType(EditBox::KeyboardReturnType returnType) override;
    void setNativeText(const char* text) override;
    void setNativePlaceHolder(const char* placeHolder) override;
    void setNativeVisible(bool visible) override;
    void updateNativeFrame(const Rect& rect) override;
    const char* getNativeDefaultFontName() override;
    void nativeOpenKeyboard() override;
    void nativeCloseKeyboard() override;

    // The font the field gets for a name and a size in engine units; -1 is two thirds of the field.
    TextFieldView::Font constructFont(const char* fontName, int fontSize);
    // The field currently used (one line or several).
    TextFieldView* getTextInput() const { return _textInput; }

    bool textFieldShouldBeginEditing(TextFieldView* field) override;
    bool textFieldShouldChangeCharacters(TextFieldView* field, size_t location, size_t length,
                                         const std::string& replacement) override;
    void textFieldDidChange(TextFieldView* field) override;
    bool textFieldShouldReturn(TextFieldView* field) override;
    bool textFieldShouldEndEditing(TextFieldView* field) override;

private:
    void setTextInput(TextFieldView* input);
    void applyInputFlag(int flag);
    void applyReturnType(int type);

    bool _editState = false;
    int _dataInputMode = static_cast<int>(EditBox::InputFlag::NO_CAPITALS);
    int _keyboardReturnType = static_cast<int>(EditBox::KeyboardReturnType::DEFAULT);
    TextFieldView* _textInput = nullptr;
    Rect _frameRect;
    std::string _textCopy;
    std::string _defaultFontName;
};

}  // namespace ui

NS_CC_END
