/*
 * Implements a push button that keeps a title, title colour, label node and background per state
 * and shows the set that fits the current one. The per-state setters fill the tables and hold
 * references to the nodes; needsLayout looks up the entries for _state, falling back to NORMAL,
 * makes them _titleLabel and _backgroundSprite and sizes the button round them. Touch handlers
 * move the highlight, which changes _state and so the layout, and then send the matching control
 * event. The nodes of all states are children at the same time, so visibility decides which pair
 * is seen.
 */
#include "extensions/ControlButton.h"

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LabelProtocol.h"
#include "base/Macros.h"
#include "extensions/ControlUtils.h"
#include "ui/Scale9Sprite.h"

NS_CC_BEGIN

namespace extension {

namespace {

// A null entry counts as missing, so a state set to null shows NORMAL's node. The result is null
// when NORMAL has none either.
template <typename T>
T* lookupWithFallback(const std::map<Control::State, T*>& table, Control::State state) {
    auto it = table.find(state);
    if (it != table.end() && it->second != nullptr) return it->second;
    auto normal = table.find(Control::State::NORMAL);
    return normal != table.end() ? normal->second : nullptr;
}

Rect boundingBoxOrEmpty(const Node* node) { return node != nullptr ? node->getBoundingBox() : Rect(); }

// Getters return this by reference, so it has to outlive the call; a temporary string would
// dangle.
const std::string kNoName;

}  // namespace

// --- Creation ---

ControlButton* ControlButton::create() {
    // The new object starts with one reference: a failed init deletes it directly, and a
    // successful one leaves that reference to the autorelease pool, so a caller that keeps the
    // button must retain it or add it to a parent.
    auto* button = new ControlButton();
    if (!button->init()) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

ControlButton* ControlButton::create(Node* label, ui::Scale9Sprite* backgroundSprite) {
    auto* button = new ControlButton();
    if (!button->initWithLabelAndBackgroundSprite(label, backgroundSprite, true)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

ControlButton* ControlButton::create(ui::Scale9Sprite* backgroundSprite) {
    auto* button = new ControlButton();
    if (!button->initWithBackgroundSprite(backgroundSprite)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

ControlButton::~ControlButton() {
    // A node can be both shown and in a table; each place took its own reference, so each gives
    // one back.
    CC_SAFE_RELEASE(_titleLabel);
    CC_SAFE_RELEASE(_backgroundSprite);
    for (auto& entry : _titleLabelDispatchTable) CC_SAFE_RELEASE(entry.second);
    for (auto& entry : _backgroundSpriteDispatchTable) CC_SAFE_RELEASE(entry.second);
}

bool ControlButton::init() {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Helvetica", 12), ui::Scale9Sprite::create(),
                                            true);
}

bool ControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                        float fontSize) {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont(title, fontName, fontSize),
                                            ui::Scale9Sprite::create(), true);
}

bool ControlButton::initWithBackgroundSprite(ui::Scale9Sprite* sprite) {
    return initWithLabelAndBackgroundSprite(Label::createWithSystemFont("", "Arial", 30), sprite, false);
}

bool ControlButton::initWithLabelAndBackgroundSprite(Node* node, ui::Scale9Sprite* backgroundSprite,
                                                     bool adjustBackGroundSize) {
    // The title is read through the label protocol; a button without a label or background has
    // nothing to lay out.
    auto* label = dynamic_cast<LabelProtocol*>(node);
    // Tested before Control::init, so a refused button has registered no touch listener. A null
    // node gives a null cast and ends here too.
    if (label == nullptr || backgroundSprite == nullptr) {
        CCLOGERROR("ControlButton: a text label and a background sprite are required");
        return false;
    }
    if (!Control::init()) return false;

    // needsLayout does nothing while this flag is false; from here on, a setter that calls it lays
    // the button out at once.
    _parentInited = true;
    _isPushed = false;
    setPreferredSize(Size::ZERO);
    // setPreferredSize with a zero size has just turned adjusting on, so the caller's choice must
    // be written after it.
    _doesAdjustBackgroundImage = adjustBackGroundSize;
    needsLayout();
    _zoomOnTouchDown = true;
    _scaleRatio = 1.1f;
    // A Layer ignores its anchor point for positioning by default; with that off and the anchor in
    // the middle, the button's position means its centre.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    setTitleLabel(node);
    setBackgroundSprite(backgroundSprite);
    setColor(Color3B::WHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);

    // The label's own text and colour are stored before the label itself. Each of these setters
    // lays out the NORMAL state at once, and a layout with the label in place but no stored colour
    // would paint it white before getColor could read it.
    setTitleForState(label->getString(), State::NORMAL);
    setTitleColorForState(node->getColor(), State::NORMAL);
    setTitleLabelForState(node, State::NORMAL);
    setBackgroundSpriteForState(backgroundSprite, State::NORMAL);
    setLabelAnchorPoint(Vec2(0.5f, 0.5f));
    needsLayout();
    return true;
}

// --- Configuration ---

void ControlButton::setMargins(int marginH, int marginV) {
    _marginV = marginV;
    _marginH = marginH;
    needsLayout();
}

void ControlButton::setAdjustBackgroundImage(bool adjust) {
    _doesAdjustBackgroundImage = adjust;
    needsLayout();
}

void ControlButton::setPreferredSize(const Size& size) {
    // A zero size means fitting the background to the title. With one dimension zero, as in (100,
    // 0), the size counts as set, and needsLayout fills a height that the sprite reports as zero
    // from the title.
    if (size.width == 0 && size.height == 0) {
        _doesAdjustBackgroundImage = true;
    } else {
        _doesAdjustBackgroundImage = false;
        for (auto& entry : _backgroundSpriteDispatchTable) {
            if (entry.second != nullptr) entry.second->setPreferredSize(size);
        }
    }
    _preferredSize = size;
    needsLayout();
}

void ControlButton::setLabelAnchorPoint(const Vec2& point) {
    _labelAnchorPoint = point;
    if (_titleLabel != nullptr) _titleLabel->setAnchorPoint(point);
}

void ControlButton::setTitleLabel(Node* label) {
    if (label == _titleLabel) return;
    CC_SAFE_RETAIN(label);
    CC_SAFE_RELEASE(_titleLabel);
    _titleLabel = label;
}

void ControlButton::setBackgroundSprite(ui::Scale9Sprite* sprite) {
    if (sprite == _backgroundSprite) return;
    CC_SAFE_RETAIN(sprite);
    CC_SAFE_RELEASE(_backgroundSprite);
    _backgroundSprite = sprite;
}

// --- State ---

void ControlButton::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    needsLayout();
}

void ControlButton::setSelected(bool selected) {
    Control::setSelected(selected);
    needsLayout();
}

void ControlButton::setHighlighted(bool highlighted) {
    // _state goes first, because Control::setHighlighted calls needsLayout, which picks its
    // entries by _state.
    _state = highlighted ? State::HIGH_LIGHTED : State::NORMAL;
    Control::setHighlighted(highlighted);
    // A zoom still running from the last change would pull the scale towards its own target,
    // against the new one.
    if (getActionByTag(kZoomActionTag) != nullptr) stopActionByTag(kZoomActionTag);
    needsLayout();
    if (!_zoomOnTouchDown) return;
    // A highlighted, enabled and unselected button grows to _scaleRatio, 1.1 after init; in the
    // other cases the same action eases the scale back to 1.
    float scale = (isHighlighted() && isEnabled() && !isSelected()) ? _scaleRatio : 1.0f;
    Action* zoom = ScaleTo::create(kZoomDuration, scale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

// --- Per-state tables ---

std::string ControlButton::getTitleForState(State state) {
    auto it = _titleDispatchTable.find(state);
    if (it != _titleDispatchTable.end()) return it->second;
    auto normal = _titleDispatchTable.find(State::NORMAL);
    return normal != _titleDispatchTable.end() ? normal->second : std::string();
}

void ControlButton::setTitleForState(const std::string& title, State state) {
    // An empty title removes the entry, so the state falls back to NORMAL's title.
    _titleDispatchTable.erase(state);
    if (!title.empty()) _titleDispatchTable[state] = title;
    if (getState() == state) needsLayout();
}

Color3B ControlButton::getTitleColorForState(State state) const {
    auto it = _titleColorDispatchTable.find(state);
    if (it != _titleColorDispatchTable.end()) return it->second;
    auto normal = _titleColorDispatchTable.find(State::NORMAL);
    return normal != _titleColorDispatchTable.end() ? normal->second : Color3B::WHITE;
}

void ControlButton::setTitleColorForState(const Color3B& color, State state) {
    _titleColorDispatchTable[state] = color;
    if (getState() == state) needsLayout();
}

Node* ControlButton::getTitleLabelForState(State state) { return lookupWithFallback(_titleLabelDispatchTable, state); }

void ControlButton::setTitleLabelForState(Node* label, State state) {
    // Held first, so setting a state's own label again does not free it.
    CC_SAFE_RETAIN(label);
    auto it = _titleLabelDispatchTable.find(state);
    if (it != _titleLabelDispatchTable.end()) {
        Node* previous = it->second;
        _titleLabelDispatchTable.erase(it);
        if (previous != nullptr) {
            // The label leaves the tree before the table's reference is given up, so previous is
            // still valid during the removal.
            removeChild(previous, true);
            previous->release();
        }
    }
    _titleLabelDispatchTable[state] = label;
    if (label != nullptr) {
        // Hidden until needsLayout picks it; otherwise labels of several states would be drawn
        // over each other.
        label->setVisible(false);
        label->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Order 1 draws titles above the backgrounds, which are added without an explicit order.
        addChild(label, 1);
    }
    if (getState() == state) needsLayout();
}

Label* ControlButton::getTitleTTFLabelForState(State state) {
    return dynamic_cast<Label*>(getTitleLabelForState(state));
}

void ControlButton::setTitleTTFForState(const std::string& fontName, State state) {
    // Replaces the state's label with a new one at size 12, so a wanted size has to be set after
    // the font.
    setTitleLabelForState(Label::createWithSystemFont(getTitleForState(state), fontName, 12), state);
}

const std::string& ControlButton::getTitleTTFForState(State state) {
    Label* label = getTitleTTFLabelForState(state);
    return label != nullptr ? label->getSystemFontName() : kNoName;
}

void ControlButton::setTitleTTFSizeForState(float size, State state) {
    // The fallback applies here too: for a state without a label of its own, NORMAL's label is
    // resized.
    if (Label* label = getTitleTTFLabelForState(state)) label->setSystemFontSize(size);
}

float ControlButton::getTitleTTFSizeForState(State state) {
    Label* label = getTitleTTFLabelForState(state);
    return label != nullptr ? label->getSystemFontSize() : 0;
}

void ControlButton::setTitleBMFontForState(const std::string& fntFile, State state) {
    setTitleLabelForState(
        Label::createWithBMFont(fntFile, getTitleForState(state), TextHAlignment::LEFT, 0, Vec2::ZERO), state);
}

const std::string& ControlButton::getTitleBMFontForState(State state) {
    // System font and bitmap font titles are both Label nodes, so one accessor serves either kind;
    // a title of another class gives kNoName.
    Label* label = getTitleTTFLabelForState(state);
    return label != nullptr ? label->getBMFontFilePath() : kNoName;
}

ui::Scale9Sprite* ControlButton::getBackgroundSpriteForState(State state) {
    return lookupWithFallback(_backgroundSpriteDispatchTable, state);
}

void ControlButton::setBackgroundSpriteForState(ui::Scale9Sprite* sprite, State state) {
    // As with labels, the new reference is taken before the old one goes, since both may be the
    // same sprite.
    CC_SAFE_RETAIN(sprite);
    auto it = _backgroundSpriteDispatchTable.find(state);
    if (it != _backgroundSpriteDispatchTable.end()) {
        ui::Scale9Sprite* previous = it->second;
        _backgroundSpriteDispatchTable.erase(it);
        if (previous != nullptr) {
            removeChild(previous, true);
            previous->release();
        }
    }
    _backgroundSpriteDispatchTable[state] = sprite;
    if (sprite != nullptr) {
        sprite->setVisible(false);
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(sprite);
        // Sprites added after setPreferredSize pick the size up here; that method reaches just the
        // sprites already in the table.
        if (_preferredSize.width != 0 || _preferredSize.height != 0) {
            // A different size first, so the sprite rebuilds even when it already had this one.
            sprite->setPreferredSize(Size(_preferredSize.width + 1, _preferredSize.height + 1));
            sprite->setPreferredSize(_preferredSize);
        }
    }
    if (getState() == state) needsLayout();
}

void ControlButton::setBackgroundSpriteFrameForState(SpriteFrame* spriteFrame, State state) {
    setBackgroundSpriteForState(ui::Scale9Sprite::createWithSpriteFrame(spriteFrame), state);
}

// --- Colour and opacity reach every state's title and background, shown or not ---

void ControlButton::setOpacity(uint8_t opacity) {
    Control::setOpacity(opacity);
    // Entries can be null, because the per-state setters store a null node as it is.
    for (auto& entry : _backgroundSpriteDispatchTable) {
        if (entry.second != nullptr) entry.second->setOpacity(opacity);
    }
    for (auto& entry : _titleLabelDispatchTable) {
        if (entry.second != nullptr) entry.second->setOpacity(opacity);
    }
}

void ControlButton::updateDisplayedOpacity(uint8_t parentOpacity) {
    Control::updateDisplayedOpacity(parentOpacity);
    for (auto& entry : _backgroundSpriteDispatchTable) {
        if (entry.second != nullptr) entry.second->updateDisplayedOpacity(parentOpacity);
    }
    for (auto& entry : _titleLabelDispatchTable) {
        if (entry.second != nullptr) entry.second->updateDisplayedOpacity(parentOpacity);
    }
}

void ControlButton::setColor(const Color3B& color) {
    Control::setColor(color);
    for (auto& entry : _backgroundSpriteDispatchTable) {
        if (entry.second != nullptr) entry.second->setColor(color);
    }
    // A colour set here lasts on the shown title until the next needsLayout, which paints it with
    // the colour stored for the state.
    for (auto& entry : _titleLabelDispatchTable) {
        if (entry.second != nullptr) entry.second->setColor(color);
    }
}

void ControlButton::updateDisplayedColor(const Color3B& parentColor) {
    Control::updateDisplayedColor(parentColor);
    for (auto& entry : _backgroundSpriteDispatchTable) {
        if (entry.second != nullptr) entry.second->updateDisplayedColor(parentColor);
    }
    for (auto& entry : _titleLabelDispatchTable) {
        if (entry.second != nullptr) entry.second->updateDisplayedColor(parentColor);
    }
}

// --- Layout ---

void ControlButton::placeCurrentTitleAndBackground() {
    // The centre is in the button's own space, so it depends on _contentSize and must be worked
    // out again when that changes.
    Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
    if (_titleLabel != nullptr) _titleLabel->setPosition(centre);
    if (_backgroundSprite != nullptr) _backgroundSprite->setPosition(centre);
}

void ControlButton::needsLayout() {
    if (!_parentInited) return;
    // Hides the outgoing pair before the pointers move to the new state's nodes; after that,
    // nothing in this method would reach the old ones.
    if (_titleLabel != nullptr) _titleLabel->setVisible(false);
    if (_backgroundSprite != nullptr) _backgroundSprite->setVisible(false);

    setLabelAnchorPoint(_labelAnchorPoint);
    _currentTitle = getTitleForState(_state);
    _currentTitleColor = getTitleColorForState(_state);
    setTitleLabel(getTitleLabelForState(_state));

    auto* label = dynamic_cast<LabelProtocol*>(_titleLabel);
    // An empty title leaves the label's own text alone.
    if (label != nullptr && !_currentTitle.empty()) label->setString(_currentTitle);
    if (_titleLabel != nullptr) _titleLabel->setColor(_currentTitleColor);
    setBackgroundSprite(getBackgroundSpriteForState(_state));
    placeCurrentTitleAndBackground();

    // Measured after the text is set, since the text changes the size that the background has to
    // fit.
    Size titleSize = boundingBoxOrEmpty(_titleLabel).size;
    if (_backgroundSprite != nullptr) {
        if (_doesAdjustBackgroundImage) {
            // A 40 x 12 title with margins 8 and 4 gives a background of 56 x 20.
            _backgroundSprite->setContentSize(
                Size(titleSize.width + 2.0f * _marginH, titleSize.height + 2.0f * _marginV));
        } else {
            Size preferred = _backgroundSprite->getPreferredSize();
            if (preferred.width <= 0) preferred.width = titleSize.width;
            if (preferred.height <= 0) preferred.height = titleSize.height;
            _backgroundSprite->setPreferredSize(preferred);
        }
    }

    // Both nodes were just placed at the same point, so their union is the room the pair needs. It
    // becomes the content size, and with it the area that isTouchInside tests.
    Rect bounds = ControlUtils::RectUnion(boundingBoxOrEmpty(_titleLabel), boundingBoxOrEmpty(_backgroundSprite));
    setContentSize(bounds.size);
    // The new content size may have moved the centre, so both nodes are placed a second time.
    placeCurrentTitleAndBackground();
    if (_titleLabel != nullptr) _titleLabel->setVisible(true);
    if (_backgroundSprite != nullptr) _backgroundSprite->setVisible(true);
}

// --- Touches ---

bool ControlButton::onTouchBegan(Touch* touch, Event*) {
    // Refusing here means that the later callbacks for this touch do not come. Ancestors are
    // checked because a node's own visible flag stays true under a hidden parent.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible() || !hasVisibleParents()) return false;
    _isPushed = true;
    setHighlighted(true);
    sendEvent(EventType::TOUCH_DOWN);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch, Event*) {
    // A button disabled or selected during a drag loses its highlight and sends no drag events
    // while it stays so.
    if (!isEnabled() || !_isPushed || isSelected()) {
        if (isHighlighted()) setHighlighted(false);
        return;
    }
    // The highlight doubles as a record of where the last move was: a change of side sends
    // DRAG_ENTER or DRAG_EXIT, and staying on one side sends DRAG_INSIDE or DRAG_OUTSIDE.
    bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendEvent(EventType::DRAG_ENTER);
    } else if (inside) {
        sendEvent(EventType::DRAG_INSIDE);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendEvent(EventType::DRAG_EXIT);
    } else {
        sendEvent(EventType::DRAG_OUTSIDE);
    }
}

void ControlButton::onTouchEnded(Touch* touch, Event*) {
    // Pushed flag and highlight are cleared before the event goes out, so an action finds the
    // button at rest, and a state it sets, such as disabled, is not overwritten here.
    _isPushed = false;
    setHighlighted(false);
    sendEvent(isTouchInside(touch) ? EventType::TOUCH_UP_INSIDE : EventType::TOUCH_UP_OUTSIDE);
}

void ControlButton::onTouchCancelled(Touch*, Event*) {
    _isPushed = false;
    setHighlighted(false);
    // No position is tested: a cancelled touch counts as a release neither inside nor outside.
    sendEvent(EventType::TOUCH_CANCEL);
}

}  // namespace extension

NS_CC_END
