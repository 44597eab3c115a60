#pragma once

#include <string>

#include "base/IMEDelegate.h"
#include "base/Types.h"
#include "platform/PlatformMacros.h"
#include "ui/EditBoxDelegate.h"
#include "ui/Widget.h"

NS_CC_BEGIN

namespace ui {

class EditBoxImpl;
class Scale9Sprite;

// The engine's text-entry widget. While inactive it shows its text, or a grey placeholder, on two labels
// over a nine-slice background; a touch released on it opens the platform's text field over the box,
// and when editing ends the text returns to the labels and the delegate is told. It hears the keyboard's
// show and hide notices (as an IME delegate) to keep itself clear of the keyboard.
class EditBox : public Widget, public IMEDelegate {
public:
    enum class InputMode : int {
        ANY = 0,  // any text, several lines
        EMAIL_ADDRESS = 1,
        NUMERIC = 2,
        PHONE_NUMBER = 3,
        URL = 4,
        DECIMAL = 5,
        SINGLE_LINE = 6,  // any text on one line
    };
    enum class InputFlag : int {
        PASSWORD = 0,  // hidden text
        SENSITIVE = 1,  // no autocorrection
        CAPITALIZE_WORDS = 2,
        CAPITALIZE_SENTENCES = 3,
        ALL_CAPITALS = 4,
        NO_CAPITALS = 5,
    };
    enum class KeyboardReturnType : int { DEFAULT = 0, DONE = 1, SEND = 2, SEARCH = 3, GO = 4 };

    // Only the normal background is drawn: the box looks the same in every state. Null when the widget
    // cannot be initialised.
    static EditBox* create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite = nullptr,
                           Scale9Sprite* disabledSprite = nullptr);

    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite);

    void setDelegate(EditBoxDelegate* delegate);
    EditBoxDelegate* getDelegate() const { return _delegate; }

    // Null is ignored.
    void setText(const char* text);
    // The text the box holds; "" when there is none. Copy it at once: the next change may free it.
    const char* getText() const;
    void setFontSize(int fontSize);
    void setFontColor(const Color3B& color);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const Color3B& color);
    void setPlaceholderFontColor(const Color4B& color);
    // Null is ignored.
    void setPlaceHolder(const char* text);
    const char* getPlaceHolder() const { return _placeHolder.c_str(); }
    void setInputMode(InputMode inputMode);
    InputMode getInputMode() const { return _editBoxInputMode; }
    void setInputFlag(InputFlag inputFlag);
    InputFlag getInputFlag() const { return _editBoxInputFlag; }
    void setMaxLength(int maxLength);
    int getMaxLength() const { return _maxLength; }
    void setReturnType(KeyboardReturnType returnType);

    // How far the keyboard overlapped the box when it last appeared.
    float getAdjustHeight() const { return _adjustHeight; }
    EditBoxImpl* getImpl() const { return _editBoxImpl; }
    Scale9Sprite* getBackground() const { return _backgroundSprite; }

    std::string getDescription() const override;
    void setPosition(const Vec2& position) override;
    using Widget::setPosition;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setContentSize(const Size& size) override;
    void setVisible(bool visible) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    using Widget::draw;

    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override;
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override;

protected:
    EditBox() = default;
    ~EditBox() override;

    void adaptRenderers() override;
    void touchDownAction(Ref* sender, TouchEventType controlEvent);
    void updatePosition(float dt);

    EditBoxImpl* _editBoxImpl = nullptr;
    EditBoxDelegate* _delegate = nullptr;
    InputMode _editBoxInputMode = InputMode::SINGLE_LINE;
    InputFlag _editBoxInputFlag = InputFlag::NO_CAPITALS;
    Scale9Sprite* _backgroundSprite = nullptr;
    std::string _text;
    std::string _placeHolder;
    std::string _fontName;
    std::string _placeholderFontName;
    int _fontSize = -1;
    int _placeholderFontSize = -1;
    Color4B _colText = Color4B::WHITE;
    Color4B _colPlaceHolder = Color4B(166, 166, 166, 255);
    int _maxLength = 0;
    float _adjustHeight = 0.0f;
};

}  // namespace ui

NS_CC_END
