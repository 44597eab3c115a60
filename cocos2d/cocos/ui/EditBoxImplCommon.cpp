/*
 * Shows an edit box's text on two engine labels while it is idle and swaps in a native field while
 * it is edited. Setters record a value and pass it to the matching native hook. Editing reports
 * store the text in _text and tell the delegate; the end report then hides the field and picks the
 * label to show from _text. initWithSize has to run first, because most methods use the labels
 * without checking them.
 */
#include "ui/EditBoxImplCommon.h"

#include "2d/Label.h"
#include "ui/EditBoxDelegate.h"
#include "ui/Helper.h"

NS_CC_BEGIN

namespace ui {

namespace {

// The inactive labels stand above anything the user adds to the box.
constexpr int kLabelZOrder = 9999;
// The hidden text of a password box: one dot per byte of the text.
const char* const kPasswordDot = "\u25CF";

Label* makeInactiveLabel(EditBox* editBox, const Color3B& color) {
    Label* label = Label::create();
    // Anchored at the middle of the left edge, so text grows to the right from a fixed start and
    // stays vertically centred.
    label->setAnchorPoint(Vec2(0, 0.5f));
    label->setColor(color);
    editBox->addChild(label, kLabelZOrder);
    return label;
}

}  // namespace

EditBoxImplCommon::EditBoxImplCommon(EditBox* editBox) : _editBox(editBox) {}

bool EditBoxImplCommon::initWithSize(const Size& size) {
    // The order matters: setting up the labels already sends fonts to the native control, and
    // setContentSize positions labels that must exist by then.
    createNativeControl(Rect(0, 0, size.width, size.height));
    initInactiveLabels(size);
    setContentSize(size);
    return true;
}

void EditBoxImplCommon::initInactiveLabels(const Size& size) {
    const std::string fontName = getNativeDefaultFontName();
    _label = makeInactiveLabel(_editBox, Color3B::WHITE);
    // There is no text yet, so only the placeholder label starts out visible.
    _label->setVisible(false);
    _labelPlaceHolder = makeInactiveLabel(_editBox, Color3B::GRAY);
    // Two thirds of the box height, rounded down: a height of 50 gives 33.
    const int fontSize = static_cast<int>((size.height + size.height) / 3);
    setFont(fontName.c_str(), fontSize);
    setPlaceholderFont(fontName.c_str(), fontSize);
}

void EditBoxImplCommon::applyFont(Label* label, const char* fontName, int fontSize, bool placeholder) {
    // For an unrotated label this is its horizontal scale in the world. The native field lies
    // outside the scene's scaling and needs the scaled size, while the label is scaled by its
    // parents: size 20 under a scale of 1.5 gives 30 for the field and stays 20 for the label.
    const float scale = label->getNodeToWorldAffineTransform().a;
    const int nativeSize = static_cast<int>(static_cast<float>(fontSize) * scale);
    if (placeholder) {
        setNativePlaceholderFont(fontName, nativeSize);
    } else {
        setNativeFont(fontName, nativeSize);
    }
    // A null or empty name keeps the label's current font, and a size of zero or less keeps its
    // current size.
    if (fontName && *fontName) label->setSystemFontName(fontName);
    if (fontSize > 0) label->setSystemFontSize(static_cast<float>(fontSize));
}

void EditBoxImplCommon::setFont(const char* fontName, int fontSize) {
    applyFont(_label, fontName, fontSize, false);
}

void EditBoxImplCommon::setPlaceholderFont(const char* fontName, int fontSize) {
    applyFont(_labelPlaceHolder, fontName, fontSize, true);
}

void EditBoxImplCommon::setFontColor(const Color4B& color) {
    setNativeFontColor(color);
    _label->setTextColor(color);
}

void EditBoxImplCommon::setPlaceholderFontColor(const Color4B& color) {
    setNativePlaceholderFontColor(color);
    _labelPlaceHolder->setTextColor(color);
}

void EditBoxImplCommon::setInputMode(EditBox::InputMode inputMode) {
    _editBoxInputMode = inputMode;
    setNativeInputMode(inputMode);
}

void EditBoxImplCommon::setInputFlag(EditBox::InputFlag inputFlag) {
    _editBoxInputFlag = inputFlag;
    setNativeInputFlag(inputFlag);
    // A text set before the box became a password box must not stay on show in clear.
    if (_label) setInactiveText(_text.c_str());
}

void EditBoxImplCommon::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    setNativeMaxLength(maxLength);
}

void EditBoxImplCommon::setReturnType(EditBox::KeyboardReturnType returnType) {
    _keyboardReturnType = returnType;
    setNativeReturnType(returnType);
}

void EditBoxImplCommon::setText(const char* text) {
    // Null changes nothing, whereas an empty string clears the text and brings the placeholder
    // back.
    if (!text) return;
    setNativeText(text);
    _text = text;
    refreshInactiveText();
}

void EditBoxImplCommon::setPlaceHolder(const char* placeHolder) {
    if (!placeHolder) return;
    _placeHolder = placeHolder;
    _labelPlaceHolder->setString(_placeHolder);
    setNativePlaceHolder(placeHolder);
}

// Moves nothing by default; the method is virtual, so a platform class can override it to shift
// its view.
void EditBoxImplCommon::doAnimationWhenKeyboardMove(float duration, float distance) {
    (void)duration;
    (void)distance;
}

void EditBoxImplCommon::openKeyboard() {
    // Both labels go before the field appears, so that the text is not drawn twice.
    _label->setVisible(false);
    _labelPlaceHolder->setVisible(false);
    setNativeVisible(true);
    nativeOpenKeyboard();
}

void EditBoxImplCommon::closeKeyboard() {
    // The labels are not restored here; that happens in onEndEditing, once the end of the edit is
    // reported.
    nativeCloseKeyboard();
}

void EditBoxImplCommon::setVisible(bool visible) {
    if (visible) {
        // Showing the box brings back one of the labels, not the native field, which appears only
        // through openKeyboard.
        refreshInactiveText();
        return;
    }
    setNativeVisible(false);
    _label->setVisible(false);
    _labelPlaceHolder->setVisible(false);
}

void EditBoxImplCommon::setContentSize(const Size& size) {
    _contentSize = size;
    const Vec2 labelPosition(5, size.height / 2);
    _label->setPosition(labelPosition);
    _labelPlaceHolder->setPosition(labelPosition);
}

void EditBoxImplCommon::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    (void)renderer;
    (void)transform;
    // Converting to screen coordinates is skipped while the flags are zero, which is what the box
    // passes when its transform has not changed.
    if (flags) updateNativeFrame(Helper::convertBoundingBoxToScreen(_editBox));
}

void EditBoxImplCommon::onEnter() {
    const char* text = getText();
    // Updates the label's string only; which label is visible stays as it was.
    if (text) setInactiveText(text);
}

void EditBoxImplCommon::setInactiveText(const char* text) {
    if (_editBoxInputFlag == EditBox::InputFlag::PASSWORD) {
        std::string dots;
        for (const char* byte = text; *byte; ++byte) dots += kPasswordDot;
        _label->setString(dots);
    } else {
        _label->setString(text);
    }
    // A text larger than the box wraps and is clipped inside it; one that fits keeps its natural size.
    const Size& boxSize = _editBox->getContentSize();
    const Size labelSize = _label->getContentSize();
    // Measured after the new string is set. In a box of 200 by 40, a label measuring 260 by 30 is
    // too wide and is confined to 200 by 40.
    if (labelSize.width > boxSize.width || labelSize.height > boxSize.height) {
        _label->setDimensions(boxSize.width, boxSize.height);
    }
}

void EditBoxImplCommon::refreshInactiveText() {
    setInactiveText(_text.c_str());
    // Exactly one of the two labels is visible afterwards.
    const bool hasText = !_text.empty();
    _label->setVisible(hasText);
    _labelPlaceHolder->setVisible(!hasText);
}

void EditBoxImplCommon::editBoxEditingDidBegin() {
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) delegate->editBoxEditingDidBegin(_editBox);
}

void EditBoxImplCommon::editBoxEditingChanged(const std::string& text) {
    // The label is left alone because it is hidden during editing; onEndEditing refreshes it.
    _text = text;
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) delegate->editBoxTextChanged(_editBox, text);
}

void EditBoxImplCommon::editBoxEditingDidEnd(const std::string& text) {
    _text = text;
    // Read once, so both reports go to the same delegate even if the first one sets another on the
    // box.
    if (EditBoxDelegate* delegate = _editBox->getDelegate()) {
        delegate->editBoxEditingDidEnd(_editBox);
        delegate->editBoxReturn(_editBox);
    }
    // Comes after the delegate calls, so a text set from inside them is what the labels show.
    onEndEditing(text);
}

void EditBoxImplCommon::onEndEditing(const std::string& text) {
    (void)text;
    setNativeVisible(false);
    // Draws on _text rather than the argument: if the delegate cleared the box in editBoxReturn,
    // the placeholder appears and not the text just typed.
    refreshInactiveText();
}

}  // namespace ui

NS_CC_END
