#include "platform/linux/TextFieldView.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <algorithm>
#include <new>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/RefHold.h"
#include "platform/FileUtils.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/LineWrap.h"
#include "platform/linux/SystemFontFace.h"
#include "platform/linux/SystemFontResolver.h"

NS_CC_BEGIN

namespace {

// Both kinds lay their text out this far inside their frame.
constexpr float kTextInset = 5.0f;
// The toolkit's light grey of placeholders.
const Color3B kPlaceholderColor(170, 170, 170);
const char* const kSecureDot = "\u25CF";
// A multi-line view fades its placeholder in and out over this time.
constexpr float kPlaceholderFadeSeconds = 0.25f;
// Tags the fade, so that a newer one replaces it.
constexpr int kPlaceholderFadeTag = 1;
// What a font without a size is drawn at.
constexpr float kFallbackFontSize = 12.0f;

// Bytes of the UTF-8 sequence that starts with this byte; a stray byte stands alone.
size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0 && lead < 0xF0) return 3;
    if (lead >= 0xC0 && lead < 0xE0) return 2;
    return 1;
}

// Walks the characters of a UTF-8 text: byte length and UTF-16 length of each.
template <typename Visit>
void forEachCharacter(const std::string& utf8, Visit visit) {
    size_t offset = 0;
    while (offset < utf8.size()) {
        size_t bytes = sequenceLength(static_cast<unsigned char>(utf8[offset]));
        if (offset + bytes > utf8.size()) bytes = 1;
        // Characters beyond the basic plane take a surrogate pair.
        const size_t units = bytes == 4 ? 2 : 1;
        if (!visit(offset, bytes, units)) return;
        offset += bytes;
    }
}

// Decodes the UTF-8 sequence at the offset; a malformed one reads as U+FFFD.
char32_t codePointAt(const std::string& utf8, size_t offset, size_t bytes) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(utf8[offset + i]); };
    switch (bytes) {
        case 1: return byte(0) < 0x80 ? byte(0) : 0xFFFD;
        case 2: return ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
        case 3: return ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        default:
            return ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
    }
}

// Characters a one-line field never holds: the C0 and C1 controls (line breaks and tabs among them),
// DEL and the line and paragraph separators. A NUL is never held by any field: the text is handed on
// as a C string.
bool isRefused(char32_t c, bool multiLine) {
    if (c == 0) return true;
    if (multiLine) return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

std::string withoutRefused(const std::string& utf8, bool multiLine) {
    std::string kept;
    kept.reserve(utf8.size());
    forEachCharacter(utf8, [&](size_t offset, size_t bytes, size_t) {
        if (!isRefused(codePointAt(utf8, offset, bytes), multiLine)) kept.append(utf8, offset, bytes);
        return true;
    });
    return kept;
}

// Byte offset where the last user-perceived character (grapheme cluster) of the text begins: a flag,
// an emoji sequence or a letter with its combining accents goes as one.
size_t lastCharacterStart(const std::string& utf8) {
    if (utf8.empty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    UText* text = utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status);
    UBreakIterator* breaks = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
    int32_t start = -1;
    if (U_SUCCESS(status)) {
        ubrk_setUText(breaks, text, &status);
        if (U_SUCCESS(status)) start = ubrk_preceding(breaks, static_cast<int32_t>(utf8.size()));
    }
    ubrk_close(breaks);
    utext_close(text);
    if (start != UBRK_DONE && start >= 0) return static_cast<size_t>(start);
    // Without the break rules, the last code point goes.
    size_t last = 0;
    forEachCharacter(utf8, [&last](size_t offset, size_t, size_t) {
        last = offset;
        return true;
    });
    return last;
}

}  // namespace

size_t TextFieldView::utf16Length(const std::string& utf8) {
    size_t length = 0;
    forEachCharacter(utf8, [&length](size_t, size_t, size_t units) {
        length += units;
        return true;
    });
    return length;
}

std::string TextFieldView::prefixWithinUtf16Units(const std::string& utf8, size_t units) {
    size_t used = 0;
    size_t end = 0;
    forEachCharacter(utf8, [&](size_t offset, size_t bytes, size_t characterUnits) {
        if (used + characterUnits > units) return false;
        used += characterUnits;
        end = offset + bytes;
        return true;
    });
    return utf8.substr(0, end);
}

bool TextFieldView::fontWithName(const std::string& name, int size, Font* font) {
    if (name.empty()) return false;
    FileUtils* files = FileUtils::getInstance();
    if (files && files->isFileExist(name)) {
        *font = Font{name, size};
        return true;
    }
    const size_t slash = name.find_last_of('/');
    std::string family = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = family.find_last_of('.');
    if (dot != std::string::npos && dot > 0) family.erase(dot);
    if (!SystemFontResolver::hasFamily(family)) return false;
    *font = Font{family, size};
    return true;
}

TextFieldView* TextFieldView::create(Kind kind, const Rect& frame) {
    auto* view = new (std::nothrow) TextFieldView();
    if (view && view->initWithKind(kind, frame)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

bool TextFieldView::initWithKind(Kind kind, const Rect& frame) {
    if (!Node::init()) return false;
    _kind = kind;
    _frame = frame;
    _textLabel = Label::create();
    _placeholderLabel = Label::create();
    _placeholderLabel->setColor(kPlaceholderColor);
    const Vec2 anchor = isMultiLine() ? Vec2(0, 1) : Vec2(0, 0.5f);
    _textLabel->setAnchorPoint(anchor);
    _placeholderLabel->setAnchorPoint(anchor);
    _caret = LayerColor::create(Color4B::WHITE, 1, kFallbackFontSize);
    addChild(_textLabel);
    addChild(_placeholderLabel);
    addChild(_caret);
    setContentSize(frame.size);
    // Laid out once whatever the size: a view made with no size is not resized by the line above.
    refreshLabels();
    setHidden(true);
    return true;
}

TextFieldView::~TextFieldView() {
    removeFromSuperview();
}

void TextFieldView::setText(const std::string& text) {
    _text = text;
    _markedText.clear();
    refreshLabels();
}

void TextFieldView::setPlaceholder(const std::string& placeholder) {
    _placeholder = placeholder;
    refreshLabels();
}

void TextFieldView::setTextColor(const Color4B& color) {
    _textColor = color;
    _textLabel->setTextColor(color);
    updateCaret();
}

void TextFieldView::setFont(const Font& font) {
    _font = font;
    refreshLabels();
}

void TextFieldView::setSecureTextEntry(bool secure) {
    _secureTextEntry = secure;
    refreshLabels();
}

// The box hands its frame over on every frame in which it moved (a scrolling list moves it on each
// one); only a new size bears on the labels, so a frame that merely moves lays nothing out again.
void TextFieldView::setFrame(const Rect& frame) {
    const bool resized = !frame.size.equals(_frame.size);
    _frame = frame;
    if (resized) refreshLabels();
}

void TextFieldView::setContentSize(const Size& size) {
    const bool resized = !size.equals(_contentSize);
    Node::setContentSize(size);
    if (!_textLabel) return;
    const Vec2 origin = isMultiLine() ? Vec2(kTextInset, size.height - kTextInset) : Vec2(kTextInset, size.height / 2);
    _textLabel->setPosition(origin);
    _placeholderLabel->setPosition(origin);
    if (resized) refreshLabels();
}

void TextFieldView::refreshLabels() {
    if (!_textLabel) return;
    // The font is in view points; the field is drawn in the units of the node it lies on.
    const float pointsToNode = _frame.size.width > 0 ? _contentSize.width / _frame.size.width : 1.0f;
    const float fontSize = _font.size > 0 ? static_cast<float>(_font.size) * pointsToNode : kFallbackFontSize;
    const float wrapWidth = isMultiLine() ? std::max(_contentSize.width - 2 * kTextInset, 0.0f) : 0.0f;
    for (Label* label : {_textLabel, _placeholderLabel}) {
        label->setSystemFontName(_font.name);
        label->setSystemFontSize(fontSize);
    }
    // The text label is given lines that are wrapped already.
    _placeholderLabel->setDimensions(wrapWidth, 0);
    std::string shown = getText();
    if (_secureTextEntry) {
        std::string dots;
        forEachCharacter(shown, [&dots](size_t, size_t, size_t) {
            dots += kSecureDot;
            return true;
        });
        shown = dots;
    }
    if (isMultiLine()) {
        showLastLines(shown, wrapWidth);
    } else {
        showEndOfLine(shown);
    }
    _placeholderLabel->setString(_placeholder);
    _textLabel->setVisible(!shown.empty());
    if (isMultiLine()) {
        fadePlaceholder(shown.empty());
    } else {
        _placeholderLabel->setVisible(shown.empty() && !_placeholder.empty());
    }
    updateCaret();
}

// The placeholder of a multi-line view shows only while the text is empty, fading in or out.
void TextFieldView::fadePlaceholder(bool show) {
    if (_placeholder.empty()) return;
    const uint8_t target = show ? 255 : 0;
    if (_placeholderTarget == target) return;
    _placeholderTarget = target;
    _placeholderLabel->stopActionByTag(kPlaceholderFadeTag);
    if (!isRunning()) {
        _placeholderLabel->setOpacity(target);
        return;
    }
    Action* fade = FadeTo::create(kPlaceholderFadeSeconds, target);
    fade->setTag(kPlaceholderFadeTag);
    _placeholderLabel->runAction(fade);
}

// The size the text label's picture is drawn at: whole points, then pixels.
int TextFieldView::labelPixelSize() const {
    const auto points = static_cast<float>(static_cast<int>(_textLabel->getSystemFontSize()));
    return static_cast<int>(points * Director::getInstance()->getContentScaleFactor());
}

// The lines that fit the box, the last ones of a longer text, as the view scrolls to keep the caret at
// the end of the text in sight. Only those lines are drawn, and only the lines an edit touched are
// wrapped again, so a key costs the same however long the text is. They are wrapped in the pixels the
// label is drawn in.
void TextFieldView::showLastLines(const std::string& shown, float wrapWidth) {
    const float scale = Director::getInstance()->getContentScaleFactor();
    WrappedLines::Style style;
    style.fontName = _textLabel->getSystemFontName();
    style.pixelSize = labelPixelSize();
    style.wrapWidth = std::max(0, static_cast<int>(wrapWidth * scale));
    _wrappedLines.update(shown, style);
    const size_t count = _wrappedLines.lineCount();
    const float lineHeight = static_cast<float>(_wrappedLines.lineHeight()) / scale;
    const float room = _contentSize.height - 2 * kTextInset;
    size_t fitting = count;
    if (lineHeight > 0 && room < lineHeight * static_cast<float>(count)) {
        // At least the caret's line, however low the box.
        fitting = std::max<size_t>(static_cast<size_t>(std::max(room, 0.0f) / lineHeight), 1);
    }
    _textLabel->setString(_wrappedLines.lines(count - fitting, fitting));
}

// A line wider than the field shows its end, as a one-line field scrolls to keep the caret in view.
void TextFieldView::showEndOfLine(const std::string& shown) {
    _textLabel->setString(shown.substr(endOfLineStart(shown)));
}

// Byte offset of the longest end of the line that fits between the insets; the last character alone
// when none does. Trailing spaces are not drawn and take no room. Only the end is read: pieces of the
// line, each twice as long as the last, until one holds more than fits. A keystroke therefore costs
// what the visible part costs, however long the line is.
size_t TextFieldView::endOfLineStart(const std::string& shown) const {
    const float room = _contentSize.width - 2 * kTextInset;
    SystemFontFace face;
    if (room <= 0 || shown.empty() || !face.open(_textLabel->getSystemFontName(), labelPixelSize())) return 0;
    const float scale = Director::getInstance()->getContentScaleFactor();
    for (size_t piece = 256;; piece *= 2) {
        size_t from = shown.size() > piece ? shown.size() - piece : 0;
        // A piece starts on a character.
        while (from > 0 && from < shown.size() && (static_cast<unsigned char>(shown[from]) & 0xC0) == 0x80) ++from;
        std::u32string characters;
        std::vector<size_t> offsets;
        SystemFontFace::decode(shown, from, &characters, &offsets);
        size_t start = characters.size();
        while (start > 0 && LineWrap::isSpace(characters[start - 1])) --start;
        int width = 0;
        while (start > 0) {
            width += face.advance(characters[start - 1]);
            if (static_cast<float>(width) / scale > room) break;
            --start;
        }
        if (from == 0 || start > 0) return offsets[std::min(start, characters.size() - 1)];
    }
}

// A one-line field being edited shows a caret after its text.
void TextFieldView::updateCaret() {
    if (!_caret) return;
    const bool shown = !isMultiLine() && isFirstResponder();
    _caret->setVisible(shown);
    if (!shown) return;
    const float height = _textLabel->getSystemFontSize();
    const float textWidth = _textLabel->isVisible() ? _textLabel->getContentSize().width : 0.0f;
    _caret->setContentSize(Size(1, height));
    _caret->setColor(Color3B(_textColor.r, _textColor.g, _textColor.b));
    _caret->setOpacity(_textColor.a);
    _caret->setPosition(Vec2(kTextInset + textWidth, (_contentSize.height - height) / 2));
}

void TextFieldView::removeFromSuperview() {
    if (!_superview) return;
    GLSurfaceView* superview = _superview;
    _superview = nullptr;
    superview->removeSubview(this);
    updateCaret();
}

bool TextFieldView::isFirstResponder() const {
    return _superview && _superview->getTextFieldResponder() == this;
}

bool TextFieldView::becomeFirstResponder() {
    if (!_superview) return false;
    RefHold alive(this);
    if (isFirstResponder()) return true;
    // The field that has the keyboard ends its editing first; the keyboard stays up for this one.
    if (TextFieldView* current = _superview->getTextFieldResponder()) {
        if (!current->resign(true)) return false;
    }
    if (_delegate && !_delegate->textFieldShouldBeginEditing(this)) return false;
    if (!_superview) return false;
    _superview->textFieldDidBecomeFirstResponder(this);
    updateCaret();
    return true;
}

bool TextFieldView::resignFirstResponder() {
    return resign(false);
}

bool TextFieldView::resign(bool keepKeyboard) {
    // A delegate that takes the field away while its edit ends (a popup closing on return) asks
    // again from inside the end report; the edit ends once.
    if (!isFirstResponder() || _resigning) return true;
    RefHold alive(this);
    _resigning = true;
    const bool agreed = !_delegate || _delegate->textFieldShouldEndEditing(this);
    _resigning = false;
    if (!agreed) return false;
    if (_superview) _superview->textFieldDidResignFirstResponder(this, keepKeyboard);
    updateCaret();
    return true;
}

void TextFieldView::insertText(const std::string& utf8) {
    RefHold alive(this);
    const bool composing = hasMarkedText();
    _markedText.clear();
    if (utf8 == "\n" && !isMultiLine()) {
        // A one-line field never takes a line break: the return key is its delegate's to handle.
        refreshLabels();
        if (_delegate) _delegate->textFieldShouldReturn(this);
        return;
    }
    const std::string kept = withoutRefused(utf8, isMultiLine());
    if (composing) {
        // The composition already stood in the text: its result takes its place without being asked
        // for again, as the phone's toolkit commits marked text. A length limit applies afterwards.
        _text += kept;
        didChange();
        return;
    }
    if (kept.empty()) {
        refreshLabels();
        return;
    }
    replaceAtEnd(0, 0, kept);
}

void TextFieldView::deleteBackward() {
    RefHold alive(this);
    if (hasMarkedText()) {
        // During a composition the key edits the composition alone.
        _markedText.erase(lastCharacterStart(_markedText));
        didChange();
        return;
    }
    if (_text.empty()) {
        refreshLabels();
        return;
    }
    const size_t start = lastCharacterStart(_text);
    const std::string removed = _text.substr(start);
    replaceAtEnd(utf16Length(removed), removed.size(), "");
}

void TextFieldView::replaceAtEnd(size_t length, size_t byteCount, const std::string& replacement) {
    const size_t location = utf16Length(_text) - length;
    if (_delegate && !_delegate->textFieldShouldChangeCharacters(this, location, length, replacement)) {
        refreshLabels();
        return;
    }
    _text.erase(_text.size() - byteCount);
    _text += replacement;
    didChange();
}

void TextFieldView::setMarkedText(const std::string& utf8) {
    const std::string kept = withoutRefused(utf8, isMultiLine());
    if (kept == _markedText) return;
    RefHold alive(this);
    _markedText = kept;
    didChange();
}

void TextFieldView::didChange() {
    refreshLabels();
    if (_delegate) _delegate->textFieldDidChange(this);
}

NS_CC_END
