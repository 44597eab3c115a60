/*
 * Joins the widget to an EditBoxImpl, which holds the live text and the platform field. Setters
 * keep a copy where the box has a field for it and then forward the value, while getText asks the
 * implementation. The implementation exists only between initialisation and destruction, so the
 * forwarding methods check for null and otherwise do just the widget's part. A released touch
 * opens the keyboard, leaving the scene closes it, and the keyboard notices are turned into a
 * distance for the implementation to move by.
 */
#include "ui/EditBox.h"

#include <new>

#include "ui/EditBoxImpl.h"
#include "ui/Scale9Sprite.h"

NS_CC_BEGIN

namespace ui {

namespace {

// The box's rectangle is lowered by this margin before it is checked against the keyboard, so that
// the text does not sit flush on the keys.
constexpr float kKeyboardMargin = 4.0f;
// How often the platform field may follow the box.
constexpr float kUpdatePositionInterval = 0.1f;

}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* normalSprite, Scale9Sprite* pressedSprite,
                         Scale9Sprite* disabledSprite) {
    (void)pressedSprite;
    (void)disabledSprite;
    // With nothrow a failed allocation gives null, which skips initialisation and reaches the
    // harmless delete of a null pointer below.
    auto* box = new (std::nothrow) EditBox();
    if (box && box->initWithSizeAndBackgroundSprite(size, normalSprite)) {
        box->autorelease();
        return box;
    }
    delete box;
    return nullptr;
}

EditBox::~EditBox() {
    // The field may give up the keyboard on its way out; the hide notice must not reach a dying implementation.
    EditBoxImpl* impl = _editBoxImpl;
    _editBoxImpl = nullptr;
    delete impl;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalSprite) {
    if (!Widget::init()) return false;
    // Made after Widget::init, so an override called by the base during its setup finds null and
    // skips forwarding, and before the size and position calls below, so that those do reach it.
    _editBoxImpl = __createSystemEditBox(this);
    _editBoxImpl->initWithSize(size);
    // The platform field starts multi-line; the box's own copy of the mode keeps its default.
    _editBoxImpl->setInputMode(InputMode::ANY);
    _backgroundSprite = normalSprite;
    setContentSize(size);
    setPosition(Vec2(0, 0));
    if (_backgroundSprite) {
        // Places the sprite at the middle of the box: a box of 200 by 60 puts it at (100, 30).
        _backgroundSprite->setPosition(Vec2(size.width / 2, size.height / 2));
        _backgroundSprite->setContentSize(size);
        // A protected child is kept apart from the ordinary children, so removing all of the
        // user's children leaves the background in place.
        addProtectedChild(_backgroundSprite);
    }
    setTouchEnabled(true);
    addTouchEventListener([this](Ref* sender, TouchEventType type) { touchDownAction(sender, type); });
    return true;
}

void EditBox::touchDownAction(Ref* sender, TouchEventType controlEvent) {
    (void)sender;
    // Only a touch released on the box opens the keyboard; the began, moved and cancelled events
    // do nothing.
    if (controlEvent == TouchEventType::ENDED && _editBoxImpl) _editBoxImpl->openKeyboard();
}

void EditBox::setDelegate(EditBoxDelegate* delegate) {
    // The delegate is not owned or deleted by the box, so it must outlive the box or be replaced
    // with null first.
    _delegate = delegate;
    if (_editBoxImpl) _editBoxImpl->setDelegate(delegate);
}

void EditBox::setText(const char* text) {
    if (!text) return;
    _text = text;
    if (_editBoxImpl) _editBoxImpl->setText(text);
}

const char* EditBox::getText() const {
    // Text typed by the user reaches the implementation but not _text, which holds only what
    // setText last stored.
    const char* text = _editBoxImpl ? _editBoxImpl->getText() : nullptr;
    return text ? text : "";
}

void EditBox::setFontSize(int fontSize) {
    _fontSize = fontSize;
    if (_editBoxImpl) _editBoxImpl->setFont(_fontName.c_str(), fontSize);
}

void EditBox::setPlaceholderFontSize(int fontSize) {
    _placeholderFontSize = fontSize;
    if (_editBoxImpl) _editBoxImpl->setPlaceholderFont(_placeholderFontName.c_str(), fontSize);
}

void EditBox::setFontColor(const Color3B& color) {
    // Color3B has no alpha, so the text is made fully opaque.
    _colText = Color4B(color.r, color.g, color.b, 255);
    if (_editBoxImpl) _editBoxImpl->setFontColor(_colText);
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    setPlaceholderFontColor(Color4B(color.r, color.g, color.b, 255));
}

void EditBox::setPlaceholderFontColor(const Color4B& color) {
    _colPlaceHolder = color;
    if (_editBoxImpl) _editBoxImpl->setPlaceholderFontColor(color);
}

void EditBox::setPlaceHolder(const char* text) {
    if (!text) return;
    _placeHolder = text;
    if (_editBoxImpl) _editBoxImpl->setPlaceHolder(text);
}

void EditBox::setInputMode(InputMode inputMode) {
    _editBoxInputMode = inputMode;
    if (_editBoxImpl) _editBoxImpl->setInputMode(inputMode);
}

void EditBox::setInputFlag(InputFlag inputFlag) {
    _editBoxInputFlag = inputFlag;
    if (_editBoxImpl) _editBoxImpl->setInputFlag(inputFlag);
}

void EditBox::setMaxLength(int maxLength) {
    _maxLength = maxLength;
    if (_editBoxImpl) _editBoxImpl->setMaxLength(maxLength);
}

void EditBox::setReturnType(KeyboardReturnType returnType) {
    // Unlike the other settings, the return type is not remembered in the box, only passed on.
    if (_editBoxImpl) _editBoxImpl->setReturnType(returnType);
}

std::string EditBox::getDescription() const {
    return "EditBox";
}

void EditBox::setPosition(const Vec2& position) {
    Widget::setPosition(position);
    if (_editBoxImpl) _editBoxImpl->setPosition(position);
}

void EditBox::setAnchorPoint(const Vec2& anchorPoint) {
    Widget::setAnchorPoint(anchorPoint);
    if (_editBoxImpl) _editBoxImpl->setAnchorPoint(anchorPoint);
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (_editBoxImpl) _editBoxImpl->setContentSize(size);
}

void EditBox::setVisible(bool visible) {
    Widget::setVisible(visible);
    if (_editBoxImpl) _editBoxImpl->setVisible(visible);
}

void EditBox::adaptRenderers() {
    if (!_contentSizeDirty || !_backgroundSprite) return;
    _backgroundSprite->setContentSize(_contentSize);
    _backgroundSprite->setPosition(Vec2(_contentSize.width / 2, _contentSize.height / 2));
}

void EditBox::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    Widget::draw(renderer, transform, flags);
    // The mask drops every flag except the transform one, so the implementation sees a non-zero
    // value only when the box's transform has changed.
    if (_editBoxImpl) _editBoxImpl->draw(renderer, transform, flags & FLAGS_TRANSFORM_DIRTY);
}

void EditBox::onEnter() {
    Widget::onEnter();
    if (_editBoxImpl) _editBoxImpl->onEnter();
    schedule(CC_SCHEDULE_SELECTOR(EditBox::updatePosition), kUpdatePositionInterval);
}

void EditBox::updatePosition(float dt) {
    if (_editBoxImpl) _editBoxImpl->updatePosition(dt);
}

void EditBox::onExit() {
    Widget::onExit();
    // A box that is being edited ends its edit with the usual reports.
    if (_editBoxImpl) _editBoxImpl->closeKeyboard();
}

void EditBox::keyboardWillShow(IMEKeyboardNotificationInfo& info) {
    const Rect local(0, 0, _contentSize.width, _contentSize.height);
    // The box is converted to world space before it is compared with the keyboard's end rectangle;
    // its local rectangle always starts at (0, 0).
    Rect rectTracked = RectApplyAffineTransform(local, getNodeToWorldAffineTransform());
    rectTracked.origin.y -= kKeyboardMargin;
    if (!rectTracked.intersectsRect(info.end)) return;
    // Measures from the keyboard's top edge down to the lowered bottom of the box. With the
    // keyboard top at 300 and the box bottom at 250, the tracked bottom is 246 and the distance
    // 54, which is the overlap of 50 plus the margin of 4.
    _adjustHeight = info.end.getMaxY() - rectTracked.getMinY();
    if (_editBoxImpl) _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, _adjustHeight);
}

void EditBox::keyboardDidShow(IMEKeyboardNotificationInfo& info) {
    (void)info;
}

void EditBox::keyboardWillHide(IMEKeyboardNotificationInfo& info) {
    // The opposite sign asks for the way back: a stored 54 is sent as -54.
    if (_editBoxImpl) _editBoxImpl->doAnimationWhenKeyboardMove(info.duration, -_adjustHeight);
}

void EditBox::keyboardDidHide(IMEKeyboardNotificationInfo& info) {
    (void)info;
}

}  // namespace ui

NS_CC_END
