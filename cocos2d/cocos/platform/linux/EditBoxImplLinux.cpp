/*
 * Backs an EditBox with a TextFieldView that is added to the box as a child. The setNative methods
 * push state down to the field; the field answers through the textField methods, which enforce the
 * length limit and pass begin, change and end on to the shared base code. The field can be swapped
 * when the input mode changes, so setTextInput carries its state over, and the last input flag and
 * return type are remembered to be applied again. One reference to the current field is held until
 * the next swap or the destructor.
 */
#include "platform/linux/EditBoxImplLinux.h"

#include "base/Director.h"
#include "base/RefHold.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "platform/linux/GLSurfaceView.h"

NS_CC_BEGIN

namespace ui {

namespace {

// The field lies over the box's labels and anything the user added to the box.
constexpr int kFieldZOrder = 10000;
const std::string kObjectReplacement = "\xEF\xBF\xBC";

GLView* glView() {
    return Director::getInstance()->getOpenGLView();
}

GLSurfaceView* surfaceView() {
    // The cast is unchecked: the view's EAGL view has to be a GLSurfaceView. Null, when there is
    // no view, is for the callers to handle.
    GLView* view = glView();
    return view ? static_cast<GLSurfaceView*>(view->getEAGLView()) : nullptr;
}

float surfaceScaleFactor() {
    GLSurfaceView* surface = surfaceView();
    // Without a surface the factor is 1, so callers can divide by it and leave sizes unchanged.
    return surface ? surface->getContentScaleFactor() : 1.0f;
}

std::string withoutObjectReplacements(std::string text) {
    // The search goes on from the place just erased, because another marker may have moved up into
    // it.
    for (size_t at = text.find(kObjectReplacement); at != std::string::npos; at = text.find(kObjectReplacement, at)) {
        text.erase(at, kObjectReplacement.size());
    }
    return text;
}

int keyboardTypeFor(EditBox::InputMode mode) {
    switch (mode) {
        case EditBox::InputMode::EMAIL_ADDRESS: return TextFieldView::KEYBOARD_EMAIL;
        case EditBox::InputMode::NUMERIC:
        case EditBox::InputMode::DECIMAL: return TextFieldView::KEYBOARD_DECIMAL_PAD;
        case EditBox::InputMode::PHONE_NUMBER: return TextFieldView::KEYBOARD_PHONE_PAD;
        case EditBox::InputMode::URL: return TextFieldView::KEYBOARD_URL;
        default: return TextFieldView::KEYBOARD_DEFAULT;
    }
}

}  // namespace

EditBoxImpl* __createSystemEditBox(EditBox* editBox) {
    return new EditBoxImplLinux(editBox);
}

EditBoxImplLinux::EditBoxImplLinux(EditBox* editBox) : EditBoxImplCommon(editBox) {}

EditBoxImplLinux::~EditBoxImplLinux() {
    if (!_textInput) return;
    // The delegate goes first, so nothing the removals set off can call back into an object that
    // is being destroyed. The release at the end matches the retain in setTextInput.
    _textInput->setDelegate(nullptr);
    _textInput->removeFromSuperview();
    _textInput->removeFromParent();
    _textInput->release();
}

// Only the size is used; updateNativeFrame gives the position later. A 300 wide frame with view
// scale 2 and content scale 1.5 becomes 400. The field starts out multi-line, and
// setNativeInputMode swaps it if the mode wants a single line.
void EditBoxImplLinux::createNativeControl(const Rect& frame) {
    GLView* view = glView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    const float contentScale = Director::getInstance()->getContentScaleFactor();
    _frameRect = Rect(0, 0, frame.size.width * scaleX / contentScale, frame.size.height * scaleY / contentScale);
    setTextInput(TextFieldView::create(TextFieldView::Kind::MULTI_LINE, _frameRect));
}

void EditBoxImplLinux::setTextInput(TextFieldView* input) {
    // A null field leaves the old one in place, and the current field must not go through the
    // swap, which would release the very object being installed.
    if (!input || input == _textInput) return;
    input->setHidden(true);
    input->setReturnKeyType(TextFieldView::RETURN_DEFAULT);
    input->setDelegate(this);
    if (_textInput) {
        // The old field's look and text are read before it is released below, since that may be
        // its last reference.
        input->setTextColor(_textInput->getTextColor());
        input->setText(_textInput->getText());
        input->setPlaceholder(_textInput->getPlaceholder());
        input->setFont(_textInput->getFont());
    } else {
        input->setTextColor(Color4B::WHITE);
        // The first field has nothing to inherit, so its font is two thirds of the frame height:
        // 60 gives 40.
        input->setFont(TextFieldView::systemFontOfSize(static_cast<int>(_frameRect.size.height * 2 / 3)));
    }
    if (_textInput) {
        // Focus is given up while the delegate is still set, so an edit in progress can still
        // report its end here.
        _textInput->resignFirstResponder();
        _textInput->setDelegate(nullptr);
        _textInput->removeFromSuperview();
        _textInput->removeFromParent();
        _textInput->release();
    }
    // This reference is separate from the one the box takes for its child, so _textInput stays
    // valid even if the field is taken out of the box.
    input->retain();
    _textInput = input;
    _textInput->setContentSize(_editBox->getContentSize());
    _editBox->addChild(_textInput, kFieldZOrder);
    // The new field knows neither setting, so the remembered ones are applied. Just the last flag
    // is kept: traits set by earlier flags stay behind with the old field.
    applyInputFlag(_dataInputMode);
    applyReturnType(_keyboardReturnType);
}

// The pointer belongs to _textCopy and holds until the next call or the end of this object; copy
// the text to keep it. With no field the result is "".
const char* EditBoxImplLinux::getText() {
    _textCopy = _textInput ? withoutObjectReplacements(_textInput->getText()) : std::string();
    return _textCopy.c_str();
}

void EditBoxImplLinux::doAnimationWhenKeyboardMove(float duration, float distance) {
    // A distance of 0 or more moves the view only while this box is being edited. A negative one
    // is passed on even after editing ended.
    if (!_editState && distance >= 0) return;
    if (GLSurfaceView* surface = surfaceView()) surface->doAnimationWhenKeyboardMoveWithDuration(duration, distance);
}

void EditBoxImplLinux::setContentSize(const Size& size) {
    EditBoxImplCommon::setContentSize(size);
    if (_textInput) _textInput->setContentSize(size);
}

// A size of -1 asks for two thirds of the frame height. Any other size is scaled to the surface
// and truncated: 20 with view scale 1.5 and content scale 2 gives 15. A null name or one that is
// not found falls back to the system font at the same size.
TextFieldView::Font EditBoxImplLinux::constructFont(const char* fontName, int fontSize) {
    const float contentScale = surfaceScaleFactor();
    GLView* view = glView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const int points = fontSize == -1 ? static_cast<int>((_frameRect.size.height + _frameRect.size.height) / 3)
                                      : static_cast<int>(static_cast<float>(fontSize) * scaleX / contentScale);
    TextFieldView::Font font;
    if (fontName && TextFieldView::fontWithName(fontName, points, &font)) return font;
    return TextFieldView::systemFontOfSize(points);
}

void EditBoxImplLinux::setNativeFont(const char* fontName, int fontSize) {
    if (_textInput) _textInput->setFont(constructFont(fontName, fontSize));
}

void EditBoxImplLinux::setNativeFontColor(const Color4B& color) {
    if (_textInput) _textInput->setTextColor(color);
}

// The field's placeholder keeps the toolkit's own look.
void EditBoxImplLinux::setNativePlaceholderFont(const char* fontName, int fontSize) {
    (void)fontName;
    (void)fontSize;
}

void EditBoxImplLinux::setNativePlaceholderFontColor(const Color4B& color) {
    (void)color;
}

void EditBoxImplLinux::setNativeInputMode(EditBox::InputMode inputMode) {
    const auto kind = inputMode == EditBox::InputMode::ANY ? TextFieldView::Kind::MULTI_LINE
                                                           : TextFieldView::Kind::SINGLE_LINE;
    const bool multiLine = kind == TextFieldView::Kind::MULTI_LINE;
    // The field is replaced only when it has to change between single and multi-line; going from
    // e-mail to URL input keeps the same field and changes just its keyboard.
    if (!_textInput || _textInput->isMultiLine() != multiLine) setTextInput(TextFieldView::create(kind, _frameRect));
    // Set after the swap, because setTextInput does not carry the keyboard type over.
    if (_textInput) _textInput->setKeyboardType(keyboardTypeFor(inputMode));
    // A move there and back marks the box's transform as changed, so the next frame places the new field.
    const Vec2 position = _editBox->getPosition();
    _editBox->setPosition(position + Vec2(10, 10));
    _editBox->setPosition(position);
}

void EditBoxImplLinux::setNativeInputFlag(EditBox::InputFlag inputFlag) {
    applyInputFlag(static_cast<int>(inputFlag));
}

// A flag changes only its own trait: a later flag leaves the secure entry or autocorrection of an
// earlier one in place on the same field.
void EditBoxImplLinux::applyInputFlag(int flag) {
    // Stored before the null check, so a flag given while there is no field still reaches the
    // first one through setTextInput.
    _dataInputMode = flag;
    if (!_textInput) return;
    switch (static_cast<EditBox::InputFlag>(flag)) {
        case EditBox::InputFlag::PASSWORD: _textInput->setSecureTextEntry(true); break;
        case EditBox::InputFlag::SENSITIVE: _textInput->setAutocorrectionType(TextFieldView::AUTOCORRECTION_NO); break;
        case EditBox::InputFlag::CAPITALIZE_WORDS:
            _textInput->setAutocapitalizationType(TextFieldView::AUTOCAPITALIZE_WORDS);
            break;
        case EditBox::InputFlag::CAPITALIZE_SENTENCES:
            _textInput->setAutocapitalizationType(TextFieldView::AUTOCAPITALIZE_SENTENCES);
            break;
        case EditBox::InputFlag::ALL_CAPITALS:
            _textInput->setAutocapitalizationType(TextFieldView::AUTOCAPITALIZE_ALL);
            break;
        case EditBox::InputFlag::NO_CAPITALS:
            _textInput->setAutocapitalizationType(TextFieldView::AUTOCAPITALIZE_NONE);
            break;
        default: break;
    }
}

void EditBoxImplLinux::setNativeReturnType(EditBox::KeyboardReturnType returnType) {
    applyReturnType(static_cast<int>(returnType));
}

// Unlike the input flag, this always sets its trait: a type without a case of its own puts the
// default key back. As there, the value is stored even when there is no field yet.
void EditBoxImplLinux::applyReturnType(int type) {
    _keyboardReturnType = type;
    if (!_textInput) return;
    int key = TextFieldView::RETURN_DEFAULT;
    switch (static_cast<EditBox::KeyboardReturnType>(type)) {
        case EditBox::KeyboardReturnType::DONE: key = TextFieldView::RETURN_DONE; break;
        case EditBox::KeyboardReturnType::SEND: key = TextFieldView::RETURN_SEND; break;
        case EditBox::KeyboardReturnType::SEARCH: key = TextFieldView::RETURN_SEARCH; break;
        case EditBox::KeyboardReturnType::GO: key = TextFieldView::RETURN_GO; break;
        default: break;
    }
    _textInput->setReturnKeyType(key);
}

void EditBoxImplLinux::setNativeText(const char* text) {
    // Text the field already holds is not set again.
    if (_textInput && _textInput->getText() != text) _textInput->setText(text);
}

void EditBoxImplLinux::setNativePlaceHolder(const char* placeHolder) {
    if (_textInput) _textInput->setPlaceholder(placeHolder);
}

void EditBoxImplLinux::setNativeVisible(bool visible) {
    if (_textInput) _textInput->setHidden(!visible);
}

void EditBoxImplLinux::updateNativeFrame(const Rect& rect) {
    if (!_textInput) return;
    const float scale = surfaceScaleFactor();
    // The frame is in surface units: a 200 wide rectangle at scale 2 becomes 100. The content size
    // below comes from the box itself and is not divided.
    _textInput->setFrame(Rect(rect.origin.x / scale, rect.origin.y / scale, rect.size.width / scale,
                              rect.size.height / scale));
    _textInput->setContentSize(_editBox->getContentSize());
}

const char* EditBoxImplLinux::getNativeDefaultFontName() {
    // The name is copied into a member so the returned pointer outlives this call; the next call
    // overwrites it.
    _defaultFontName = _textInput ? _textInput->getFont().name : std::string();
    return _defaultFontName.c_str();
}

void EditBoxImplLinux::nativeOpenKeyboard() {
    if (!_textInput) return;
    _textInput->setHidden(false);
    // The field is shown and put on the surface before it asks for focus; nativeCloseKeyboard
    // undoes the last two steps in reverse order and leaves the hidden state alone.
    if (GLSurfaceView* surface = surfaceView()) surface->addSubview(_textInput);
    _textInput->becomeFirstResponder();
}

void EditBoxImplLinux::nativeCloseKeyboard() {
    if (!_textInput) return;
    _textInput->resignFirstResponder();
    _textInput->removeFromSuperview();
}

bool EditBoxImplLinux::textFieldShouldBeginEditing(TextFieldView* field) {
    // Taken before anything else, since the notification below may run game code that lets go of
    // the box while this method still needs it.
    RefHold hold(_editBox);
    (void)field;
    // Set before the keyboard moves, because doAnimationWhenKeyboardMove ignores distances of 0 or
    // more without it.
    _editState = true;
    GLSurfaceView* surface = surfaceView();
    if (surface && surface->isKeyboardShown()) {
        // The keyboard is up for another box already: it is announced again, so the view moves for this one.
        Director::getInstance()->getScheduler()->performFunctionInCocosThread([] {
            // This runs later, from the scheduler, so the surface is looked up again instead of
            // being captured; it may be gone by then.
            if (GLSurfaceView* current = surfaceView()) current->doAnimationWhenAnotherEditBeClicked();
        });
    }
    editBoxEditingDidBegin();
    return true;
}

// Lengths and positions count UTF-16 units, and a negative limit means none. With a limit of 10
// and 9 units present, replacing 2 units by 3 gives 10 and is allowed; replacing them by 4 gives
// 11 and is refused.
bool EditBoxImplLinux::textFieldShouldChangeCharacters(TextFieldView* field, size_t location, size_t length,
                                                       const std::string& replacement) {
    const int maxLength = getMaxLength();
    if (maxLength < 0) return true;
    const size_t current = TextFieldView::utf16Length(field->getText());
    // Refusing a range past the end also keeps the unsigned subtraction below from wrapping
    // around.
    if (location + length > current) return false;
    return current - length + TextFieldView::utf16Length(replacement) <= static_cast<size_t>(maxLength);
}

void EditBoxImplLinux::textFieldDidChange(TextFieldView* field) {
    RefHold hold(_editBox);
    // Nothing is cut or reported while an input method is composing.
    if (field->hasMarkedText()) return;
    std::string text = field->getText();
    const int maxLength = getMaxLength();
    // The whole text is checked again, since composed text can end up over the limit. With a limit
    // of 3, "ab" plus a character that needs a surrogate pair counts 4 and is cut to "ab".
    if (maxLength >= 0 && TextFieldView::utf16Length(text) > static_cast<size_t>(maxLength)) {
        // Cut at a character boundary: a surrogate pair or a UTF-8 sequence is never split.
        text = TextFieldView::prefixWithinUtf16Units(text, static_cast<size_t>(maxLength));
        field->setText(text);
    }
    editBoxEditingChanged(text);
}

bool EditBoxImplLinux::textFieldShouldReturn(TextFieldView* field) {
    RefHold hold(_editBox);
    // A field that has since been replaced is left alone; for the current one, return ends the
    // editing.
    if (field == _textInput) field->resignFirstResponder();
    return false;
}

bool EditBoxImplLinux::textFieldShouldEndEditing(TextFieldView* field) {
    RefHold hold(_editBox);
    // Cleared before the end is reported, so handlers already find the box out of its editing
    // state.
    _editState = false;
    editBoxEditingDidEnd(field->getText());
    return true;
}

}  // namespace ui

NS_CC_END
