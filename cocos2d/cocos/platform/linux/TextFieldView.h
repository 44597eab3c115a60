#pragma once

#include <cstddef>
#include <string>

#include "2d/Node.h"
#include "base/Types.h"
#include "math/Rect.h"
#include "platform/PlatformMacros.h"
#include "platform/linux/WrappedLines.h"

NS_CC_BEGIN

class GLSurfaceView;
class Label;
class LayerColor;

// The Linux stand-in for the phone toolkit's text field (one line) and text view (several lines): a text
// entry of our own that the GL surface view feeds while it is first responder. Typed text arrives at the
// end of the text, "\n" is the return key, a deletion removes the last character, and an input method's
// composition is shown as marked text after the text. No keyboard is drawn: the keyboard kind and traits
// are recorded as the phone's toolkit numbers them. The field draws itself (text, dots for secure entry,
// or its placeholder) over the node it is a child of; a text longer than the field shows its end, as the
// toolkit's views scroll to keep the caret in sight.
class TextFieldView : public Node {
public:
    enum class Kind { SINGLE_LINE, MULTI_LINE };

    // The toolkit's numbers for keyboard kinds, traits and return keys.
    enum KeyboardType { KEYBOARD_DEFAULT = 0, KEYBOARD_URL = 3, KEYBOARD_PHONE_PAD = 5, KEYBOARD_EMAIL = 7,
                        KEYBOARD_DECIMAL_PAD = 8 };
    enum AutocorrectionType { AUTOCORRECTION_DEFAULT = 0, AUTOCORRECTION_NO = 1 };
    enum AutocapitalizationType { AUTOCAPITALIZE_NONE = 0, AUTOCAPITALIZE_WORDS = 1, AUTOCAPITALIZE_SENTENCES = 2,
                                  AUTOCAPITALIZE_ALL = 3 };
    enum ReturnKeyType { RETURN_DEFAULT = 0, RETURN_GO = 1, RETURN_SEARCH = 6, RETURN_SEND = 7, RETURN_DONE = 9 };

    // A font by name and point size; the empty name is the system font.
    struct Font {
        std::string name;
        int size = 0;
        bool operator==(const Font& other) const { return name == other.name && size == other.size; }
    };
    // The font of that name (a bundle font file, or an installed family); false when there is none.
    static bool fontWithName(const std::string& name, int size, Font* font);
    static Font systemFontOfSize(int size) { return Font{"", size}; }

    // The field asks its delegate before each change of state or text, as the phone's toolkit does.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual bool textFieldShouldBeginEditing(TextFieldView* field) = 0;
        // Replacing `length` UTF-16 code units at `location` by the replacement.
        virtual bool textFieldShouldChangeCharacters(TextFieldView* field, size_t location, size_t length,
                                                     const std::string& replacement) = 0;
        // A change made by typing (never by setText), also of the marked text.
        virtual void textFieldDidChange(TextFieldView* field) = 0;
        // The return key of a single-line field; a multi-line field inserts a line break instead.
        virtual bool textFieldShouldReturn(TextFieldView* field) = 0;
        virtual bool textFieldShouldEndEditing(TextFieldView* field) = 0;
    };

    // Lengths count UTF-16 code units, as the phone's toolkit does; bytes that are not UTF-8 count one each.
    static size_t utf16Length(const std::string& utf8);
    // The longest prefix of at most `units` UTF-16 code units that ends on a character boundary.
    static std::string prefixWithinUtf16Units(const std::string& utf8, size_t units);

    // Frame in view points, origin top left. Autoreleased; hidden.
    static TextFieldView* create(Kind kind, const Rect& frame);

    bool isMultiLine() const { return _kind == Kind::MULTI_LINE; }
    void setDelegate(Delegate* delegate) { _delegate = delegate; }
    Delegate* getDelegate() const { return _delegate; }

    // The text with the marked text of a running composition at its end.
    std::string getText() const { return _text + _markedText; }
    void setText(const std::string& text);
    const std::string& getPlaceholder() const { return _placeholder; }
    void setPlaceholder(const std::string& placeholder);
    const Color4B& getTextColor() const { return _textColor; }
    void setTextColor(const Color4B& color);
    const Font& getFont() const { return _font; }
    void setFont(const Font& font);
    bool isSecureTextEntry() const { return _secureTextEntry; }
    void setSecureTextEntry(bool secure);
    bool hasMarkedText() const { return !_markedText.empty(); }

    int getKeyboardType() const { return _keyboardType; }
    void setKeyboardType(int type) { _keyboardType = type; }
    int getAutocorrectionType() const { return _autocorrectionType; }
    void setAutocorrectionType(int type) { _autocorrectionType = type; }
    int getAutocapitalizationType() const { return _autocapitalizationType; }
    void setAutocapitalizationType(int type) { _autocapitalizationType = type; }
    int getReturnKeyType() const { return _returnKeyType; }
    void setReturnKeyType(int type) { _returnKeyType = type; }

    bool isHidden() const { return !isVisible(); }
    void setHidden(bool hidden) { setVisible(!hidden); }
    const Rect& getFrame() const { return _frame; }
    void setFrame(const Rect& frame);
    void setContentSize(const Size& size) override;

    GLSurfaceView* getSuperview() const { return _superview; }
    void removeFromSuperview();
    bool isFirstResponder() const;
    // Asks the delegate, takes the keyboard from any other field (which ends its editing) and shows it.
    bool becomeFirstResponder();
    // Asks the delegate and gives the keyboard up; it hides unless another field takes it over.
    bool resignFirstResponder();

    // Input from the surface view.
    void insertText(const std::string& utf8);
    void deleteBackward();
    void setMarkedText(const std::string& utf8);

protected:
    friend class GLSurfaceView;

    TextFieldView() = default;
    ~TextFieldView() override;
    bool initWithKind(Kind kind, const Rect& frame);

    bool resign(bool keepKeyboard);
    // Replaces the text's last `length` code units by the replacement when the delegate agrees.
    void replaceAtEnd(size_t length, size_t byteCount, const std::string& replacement);
    void didChange();
    void refreshLabels();
    void showEndOfLine(const std::string& shown);
    size_t endOfLineStart(const std::string& shown) const;
    void showLastLines(const std::string& shown, float wrapWidth);
    int labelPixelSize() const;
    void fadePlaceholder(bool show);
    void updateCaret();

    Kind _kind = Kind::SINGLE_LINE;
    Delegate* _delegate = nullptr;
    GLSurfaceView* _superview = nullptr;
    std::string _text;
    std::string _markedText;
    std::string _placeholder;
    Color4B _textColor = Color4B::WHITE;
    Font _font;
    bool _secureTextEntry = false;
    int _keyboardType = KEYBOARD_DEFAULT;
    int _autocorrectionType = AUTOCORRECTION_DEFAULT;
    int _autocapitalizationType = AUTOCAPITALIZE_NONE;
    int _returnKeyType = RETURN_DEFAULT;
    Rect _frame;
    Label* _textLabel = nullptr;
    Label* _placeholderLabel = nullptr;
    LayerColor* _caret = nullptr;
    // The lines of a multi-line view's text, kept between keys.
    WrappedLines _wrappedLines;
    // While the delegate is asked whether the edit may end.
    bool _resigning = false;
    // The opacity the placeholder of a multi-line view is on its way to.
    uint8_t _placeholderTarget = 255;
};

NS_CC_END
