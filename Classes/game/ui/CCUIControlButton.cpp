/*
 * Runs a button made of a title label or an icon over a stretchable sprite or a colour layer.
 * Titles, colours, offsets, icons and opacities sit in tables keyed by state; the getters look
 * them up through one shared fallback rule, resolve. The setters and finished touches change
 * _state or a table and then lead to needsLayout, which picks the parts for _state, measures them,
 * resizes the button and places them. Since initialisation already triggers layouts, the members
 * that needsLayout reads must be set before the step that triggers one.
 */
#include "game/ui/CCUIControlButton.h"

#include <new>

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LabelProtocol.h"
#include "2d/LabelTTF.h"
#include "2d/LayerColor.h"
#include "SoundManager.h"
#include "base/Macros.h"
#include "extensions/ControlUtils.h"
#include "ui/Scale9Sprite.h"

using cocos2d::Vec2;
using cocos2d::ui::Scale9Sprite;
using State = CCUIControlButton::State;

namespace {

// Serves as the empty value of the colour lookups, and for title colours it also means that none
// is registered.
const cocos2d::Color3B kBlack(0, 0, 0);

// Looks only for the key, so an entry that holds null or zero still counts as present.
template <typename T>
bool has(const std::map<State, T>& table, State state) {
    return table.find(state) != table.end();
}

// Uses find because operator[] would insert an entry for a state that was merely asked about, and
// the fallback rule would then take it as registered. A stored null is returned as it is; the
// empty value is only for a missing key.
template <typename T>
T valueOr(const std::map<State, T>& table, State state, T empty) {
    auto it = table.find(state);
    return it != table.end() ? it->second : empty;
}

cocos2d::Rect boxOf(const cocos2d::Node* node) { return node != nullptr ? node->getBoundingBox() : cocos2d::Rect(); }

void show(cocos2d::Node* node, bool visible) {
    if (node != nullptr) node->setVisible(visible);
}

}  // namespace

// --- Creation ---

// A button whose initialiser failed (a missing label or background) is not handed out half made.
CCUIControlButton* CCUIControlButton::finish(CCUIControlButton* button, bool initialised) {
    if (!initialised) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    return button;
}

CCUIControlButton* CCUIControlButton::create(cocos2d::Node* label, Scale9Sprite* background) {
    auto* button = new (std::nothrow) CCUIControlButton();
    if (button == nullptr) return nullptr;
    return finish(button, button->initWithLabelAndBackgroundSprite(label, background));
}

CCUIControlButton* CCUIControlButton::create(Scale9Sprite* background) {
    auto* button = new (std::nothrow) CCUIControlButton();
    if (button == nullptr) return nullptr;
    const bool initialised = button->initWithBackgroundSprite(background);
    if (initialised) button->setAdjustBackgroundImage(false);
    return finish(button, initialised);
}

CCUIControlButton* CCUIControlButton::create(Scale9Sprite* icon, cocos2d::LayerColor* layer) {
    auto* button = new (std::nothrow) CCUIControlButton();
    if (button == nullptr) return nullptr;
    return finish(button, button->initWithIconAndBackgroundLayer(icon, layer));
}

// Must run before the base initialiser: storing the title there already causes a layout, which
// reads the state, the icon and the layer reset here.
void CCUIControlButton::prepareLabelButton() {
    _state = State::NORMAL;
    toggle = false;
    currentIcon = nullptr;
    backgroundLayer = nullptr;
    iconOffsetTable[State::NORMAL] = Vec2::ZERO;
    titleLabelOffsetTable[State::NORMAL] = Vec2::ZERO;
}

// The base initialisation stores the title before its colour, and the layout that the title triggers
// paints the label in the empty (black) colour before the colour is read from it. The label's own
// colour is taken first and given back, so a label keeps the colour it was made with.
bool CCUIControlButton::initLabelButton(cocos2d::Node* label, Scale9Sprite* background, bool adjust) {
    prepareLabelButton();
    // The null check lets a missing label get as far as the base initialiser, whose result decides
    // whether the button is made.
    const cocos2d::Color3B colour = label != nullptr ? label->getColor() : kBlack;
    if (!ControlButton::initWithLabelAndBackgroundSprite(label, background, adjust)) return false;
    setTitleColorForState(colour, State::NORMAL);
    return true;
}

bool CCUIControlButton::initWithLabelAndBackgroundSprite(cocos2d::Node* label, Scale9Sprite* background) {
    return initLabelButton(label, background, false);
}

// The base initialiser works on a label node, so an empty one is supplied for a button that has
// only a background.
bool CCUIControlButton::initWithBackgroundSprite(Scale9Sprite* background) {
    return initLabelButton(cocos2d::LabelTTF::create(), background, false);
}

bool CCUIControlButton::initWithTitleAndFontNameAndFontSize(const std::string& title, const std::string& fontName,
                                                            float fontSize) {
    if (!initLabelButton(cocos2d::Label::createWithSystemFont(title, fontName, fontSize), Scale9Sprite::create(), true))
        return false;
    // With the background adjusted to the title, a label of 100 by 20 gives a button of 116 by 24:
    // each margin is added on both sides.
    setMargins(8, 2);
    return true;
}

// The empty icon gives the shared icon path a foreground node without showing a picture.
bool CCUIControlButton::initWithBackgroundLayer(cocos2d::LayerColor* layer) {
    return initWithIconAndBackgroundLayer(Scale9Sprite::create(), layer);
}

bool CCUIControlButton::prepareIconButton(Scale9Sprite* icon, cocos2d::LayerColor* layer) {
    _isPushed = false;
    _zoomOnTouchDown = true;
    _state = State::NORMAL;
    _currentTitle.clear();
    // With no sprite and no label, needsLayout measures the icon instead of a title and uses the
    // layer, if there is one, as the background.
    setBackgroundSprite(nullptr);
    setTitleLabel(nullptr);
    toggle = false;
    if (layer != nullptr) {
        backgroundLayer = layer;
        // needsLayout later overwrites the layer's size, so the original is kept for targetSize to
        // use when the background is not adjusted.
        backgroundLayerSize = layer->getContentSize();
        // Read now: the layout that registering the icon runs paints the layer before it is stored.
        layerOwnColour = layer->getColor();
    }
    // Calls Control's initialiser directly, past those of ControlButton, because there is no title
    // label; the button's own members are therefore set by hand around this call.
    if (!cocos2d::extension::Control::init()) return false;
    _parentInited = true;
    setAdjustBackgroundImage(true);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setColor(cocos2d::Color3B::WHITE);
    setOpacity(255);
    setOpacityModifyRGB(true);
    setIconForState(icon, State::NORMAL);
    iconOffsetTable[State::NORMAL] = Vec2::ZERO;
    titleLabelOffsetTable[State::NORMAL] = Vec2::ZERO;
    return true;
}

void CCUIControlButton::finishIconButton() {
    _state = State::NORMAL;
    // Applies to the adjusted background chosen in prepareIconButton: an icon of 40 by 40 gives 88
    // by 64.
    setMargins(24, 12);
    iconAnchorPoint = Vec2(0.5f, 0.5f);
    needsLayout();
}

bool CCUIControlButton::initWithIconAndBackgroundSprite(Scale9Sprite* icon, Scale9Sprite* background) {
    CCASSERT(icon != nullptr || background != nullptr, "icon != NULL || backgroundSprite != NULL");
    // Repeats the assertion's condition, because CCASSERT can be compiled out and the failure must
    // then still reach the caller.
    if (icon == nullptr && background == nullptr) return false;
    if (!prepareIconButton(icon, nullptr)) return false;
    setBackgroundSpriteForState(background, State::NORMAL);
    finishIconButton();
    return true;
}

bool CCUIControlButton::initWithIconAndBackgroundLayer(Scale9Sprite* icon, cocos2d::LayerColor* layer) {
    CCASSERT(icon != nullptr || layer != nullptr, "icon != NULL || layer != NULL");
    if (icon == nullptr && layer == nullptr) return false;
    if (!prepareIconButton(icon, layer)) return false;
    if (layer != nullptr) {
        // The layout that finishIconButton runs reads this entry, which gives the layer its own
        // colour back.
        backgroundLayerColorTable[State::NORMAL] = layerOwnColour;
        layer->ignoreAnchorPointForPosition(false);
        layer->setAnchorPoint(Vec2(0.5f, 0.5f));
        // Added at the default order 0, while icons are added at order 1, so the icon is drawn
        // over the layer.
        addChild(layer);
    }
    finishIconButton();
    return true;
}

// --- The fallback rule ---

template <typename Usable>
State CCUIControlButton::resolve(State state, Usable usable) const {
    // A usable value for the asked state wins. Otherwise an unselected button goes straight to
    // NORMAL, while a selected one tries SELECTED, then HIGH_LIGHTED, then NORMAL. For example,
    // DISABLED without a value on a selected button takes the SELECTED value if there is one. The
    // NORMAL returned last may itself have no value, which is why the callers look it up with an
    // empty value at hand.
    if (usable(state)) return state;
    if (!isSelected()) return State::NORMAL;
    if (usable(State::SELECTED)) return State::SELECTED;
    if (usable(State::HIGH_LIGHTED)) return State::HIGH_LIGHTED;
    return State::NORMAL;
}

// An empty title counts as not registered, so storing "" for a state brings up the fallback title
// instead of a blank one.
std::string CCUIControlButton::getTitleForState(State state) {
    auto usable = [this](State s) {
        auto it = _titleDispatchTable.find(s);
        return it != _titleDispatchTable.end() && !it->second.empty();
    };
    return valueOr(_titleDispatchTable, resolve(state, usable), std::string());
}

cocos2d::Color3B CCUIControlButton::getTitleColorForState(State state) const {
    auto usable = [this](State s) { return containsTitleColorForState(s); };
    return valueOr(_titleColorDispatchTable, resolve(state, usable), kBlack);
}

// Black counts as no colour: black stored for DISABLED on an unselected button makes
// getTitleColorForState return the NORMAL colour.
bool CCUIControlButton::containsTitleColorForState(State state) const {
    return valueOr(_titleColorDispatchTable, state, kBlack) != kBlack;
}

// A null label counts as missing and falls back, as does a null background sprite; for icons the
// key alone decides.
cocos2d::Node* CCUIControlButton::getTitleLabelForState(State state) {
    auto usable = [this](State s) { return valueOr<cocos2d::Node*>(_titleLabelDispatchTable, s, nullptr) != nullptr; };
    return valueOr<cocos2d::Node*>(_titleLabelDispatchTable, resolve(state, usable), nullptr);
}

Scale9Sprite* CCUIControlButton::getBackgroundSpriteForState(State state) {
    auto usable = [this](State s) {
        return valueOr<Scale9Sprite*>(_backgroundSpriteDispatchTable, s, nullptr) != nullptr;
    };
    return valueOr<Scale9Sprite*>(_backgroundSpriteDispatchTable, resolve(state, usable), nullptr);
}

Vec2 CCUIControlButton::getTitleLabelOffsetForState(State state) const {
    auto usable = [this](State s) { return has(titleLabelOffsetTable, s); };
    return valueOr(titleLabelOffsetTable, resolve(state, usable), Vec2::ZERO);
}

// An icon registered as null is a valid answer and means no icon in that state, whereas
// removeIconForState erases the key and so brings the fallback back. Icon, opacity and offset are
// resolved separately, so a state can take its icon from NORMAL and still have its own offset.
Scale9Sprite* CCUIControlButton::getIconForState(State state) const {
    auto usable = [this](State s) { return has(iconTable, s); };
    return valueOr<Scale9Sprite*>(iconTable, resolve(state, usable), nullptr);
}

uint8_t CCUIControlButton::getIconOpacityForState(State state) const {
    auto usable = [this](State s) { return has(iconOpacityTable, s); };
    return valueOr<uint8_t>(iconOpacityTable, resolve(state, usable), 0);
}

Vec2 CCUIControlButton::getIconOffsetForState(State state) const {
    auto usable = [this](State s) { return has(iconOffsetTable, s); };
    return valueOr(iconOffsetTable, resolve(state, usable), Vec2::ZERO);
}

cocos2d::Color3B CCUIControlButton::getBackgroundLayerColorForState(State state) const {
    auto usable = [this](State s) { return has(backgroundLayerColorTable, s); };
    return valueOr(backgroundLayerColorTable, resolve(state, usable), kBlack);
}

// --- Per-state setters ---

void CCUIControlButton::layoutIfCurrent(State state) {
    // A value stored for another state waits in its table. That includes a value the current state
    // falls back to: a new NORMAL offset shows on a DISABLED button at the next layout.
    if (getState() == state) needsLayout();
}

void CCUIControlButton::setTitleLabelOffsetForState(const Vec2& offset, State state) {
    titleLabelOffsetTable[state] = offset;
    layoutIfCurrent(state);
}

void CCUIControlButton::setIconOffsetForState(const Vec2& offset, State state) {
    iconOffsetTable[state] = offset;
    layoutIfCurrent(state);
}

void CCUIControlButton::setIconOpacityForState(uint8_t value, State state) {
    iconOpacityTable[state] = value;
    layoutIfCurrent(state);
}

void CCUIControlButton::setBackgroundLayerColorForState(const cocos2d::Color3B& colour, State state) {
    backgroundLayerColorTable[state] = colour;
    layoutIfCurrent(state);
}

void CCUIControlButton::setIconForState(Scale9Sprite* icon, State state) {
    // Held across the swap, so registering a state's own icon again does not free it.
    CC_SAFE_RETAIN(icon);
    auto it = iconTable.find(state);
    if (it != iconTable.end() && it->second != nullptr) {
        Scale9Sprite* previous = it->second;
        // Cleared before the child is removed, since removal may free the icon and needsLayout
        // begins by hiding currentIcon.
        if (currentIcon == previous) currentIcon = nullptr;
        iconTable.erase(it);
        removeChild(previous, true);
    }
    iconTable[state] = icon;
    if (icon != nullptr) {
        // Icons of several states are children at the same time; each stays hidden until a layout
        // picks it as currentIcon.
        icon->setVisible(false);
        icon->setAnchorPoint(Vec2(0.5f, 0.5f));
        icon->setTag(kIconTag);
        // addChild takes only a node without a parent, so one sprite cannot serve two states at
        // once.
        addChild(icon, 1);
        // Balances the retain at the top; from here on the child list keeps the icon alive, and
        // the table holds a plain pointer.
        icon->release();
    }
    layoutIfCurrent(state);
}

void CCUIControlButton::removeIconForState(State state) {
    auto it = iconTable.find(state);
    if (it == iconTable.end()) return;
    if (Scale9Sprite* icon = it->second) {
        icon->setVisible(false);
        if (currentIcon == icon) currentIcon = nullptr;
        // Passing false leaves the icon's running actions and callbacks in place, unlike the
        // replacement in setIconForState, which cleans them up.
        removeChild(icon, false);
    }
    iconTable.erase(it);
    layoutIfCurrent(state);
}

// --- Other operations ---

void CCUIControlButton::setIconAnchorPoint(const Vec2& point) {
    iconAnchorPoint = point;
    if (currentIcon != nullptr) currentIcon->setAnchorPoint(point);
}

void CCUIControlButton::setBackgroundLayerAnchorPoint(const Vec2& point) {
    backgroundLayerAnchorPoint = point;
    if (backgroundLayer != nullptr) backgroundLayer->setAnchorPoint(point);
}

void CCUIControlButton::setOpacity(uint8_t value) {
    opacity = value;
    // Icons are children too, but placeItems sets the current icon's opacity from its table again
    // at the next layout.
    for (cocos2d::Node* child : getChildren()) child->setOpacity(value);
    for (auto& entry : _backgroundSpriteDispatchTable) {
        if (entry.second != nullptr) entry.second->setOpacity(value);
    }
}

// The state set here stays: only the initialisers, these two and a finished touch change it.
void CCUIControlButton::setEnabled(bool enabled) {
    // Disabling takes precedence over a selection here, and the selection itself is kept, so
    // enabling the button again returns it to SELECTED.
    _state = !enabled ? State::DISABLED : (isSelected() ? State::SELECTED : State::NORMAL);
    _enabled = enabled;
    needsLayout();
}

void CCUIControlButton::setSelected(bool selected) {
    // Selecting takes precedence over being disabled here, so of setEnabled(false) and
    // setSelected(true) the later call decides which state is drawn.
    _state = selected ? State::SELECTED : (isEnabled() ? State::NORMAL : State::DISABLED);
    _selected = selected;
    needsLayout();
}

void CCUIControlButton::setHighlighted(bool highlighted) {
    // Calls Control's version, bypassing ControlButton's. The state is left alone, so a highlight
    // shows through the zoom and not through other table values.
    cocos2d::extension::Control::setHighlighted(highlighted);
    // An earlier zoom still running would compete with the new one for the scale.
    if (getActionByTag(kZoomActionTag) != nullptr) stopActionByTag(kZoomActionTag);
    needsLayout();
    if (!getZoomOnTouchDown()) return;
    const float scale = isHighlighted() && isEnabled() ? kZoomScale : 1.0f;
    cocos2d::Action* zoom = cocos2d::ScaleTo::create(kZoomDuration, scale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

// --- Touches ---

bool CCUIControlButton::onTouchBegan(cocos2d::Touch* touch, cocos2d::Event*) {
    // Returning false leaves the touch to other listeners, and this button then gets no move or
    // end for it.
    if (!isTouchInside(touch)) return false;
    // A disabled button still takes the touch, so nothing under it reacts either.
    if (!isEnabled()) return true;
    if (!isVisible()) return false;
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
    return true;
}

void CCUIControlButton::onTouchEnded(cocos2d::Touch* touch, cocos2d::Event*) {
    if (!isEnabled()) return;
    // A toggle flips wherever the finger is lifted, inside or outside, and before the events go
    // out, so their handlers see the new selection.
    if (toggle) setSelected(!isSelected());
    _state = toggle && isSelected() ? State::SELECTED : State::NORMAL;
    _isPushed = false;
    // Comes after _state is set, because the layout it runs draws that state.
    setHighlighted(false);
    if (isTouchInside(touch) && isVisible()) {
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
        sendActionsForControlEvents(EventType::TOUCH_UP_INSIDE);
        return;
    }
    sendActionsForControlEvents(EventType::TOUCH_UP_OUTSIDE);
}

// A cancelled touch sends no event and leaves the toggle, the selection and the state as they
// were.
void CCUIControlButton::onTouchCancelled(cocos2d::Touch*, cocos2d::Event*) {}

// --- Layout ---

cocos2d::Size CCUIControlButton::targetSize(const cocos2d::Size& measure) const {
    // An adjusted background wraps the measured title or icon plus its margins. Otherwise the
    // background keeps its own size, the sprite's before the layer's, and a side that is not
    // positive is taken from the measure: a preferred size of 120 by 0 with a title of 80 by 30
    // gives 120 by 30.
    if (doesAdjustBackgroundImage()) {
        return cocos2d::Size(measure.width + 2.0f * getHorizontalOrigin(), measure.height + 2.0f * getVerticalMargin());
    }
    cocos2d::Size size;
    if (_backgroundSprite != nullptr) {
        size = _backgroundSprite->getPreferredSize();
    } else if (backgroundLayer != nullptr) {
        size = backgroundLayerSize;
    }
    if (size.width <= 0) size.width = measure.width;
    if (size.height <= 0) size.height = measure.height;
    return size;
}

void CCUIControlButton::placeItems() {
    // Computed again because needsLayout has just changed the content size, and its earlier centre
    // belongs to the old one.
    const Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
    if (_titleLabel != nullptr) _titleLabel->setPosition(centre + getTitleLabelOffsetForState(_state));
    if (currentIcon != nullptr) {
        currentIcon->setPosition(centre + getIconOffsetForState(_state));
        currentIcon->setOpacity(getIconOpacityForState(_state));
    }
    if (_backgroundSprite != nullptr) _backgroundSprite->setPosition(centre);
    if (backgroundLayer != nullptr) backgroundLayer->setPosition(centre);
}

void CCUIControlButton::needsLayout() {
    // The parts are hidden before new ones are picked; otherwise the icon of the state just left
    // would stay visible once currentIcon points elsewhere.
    show(_titleLabel, false);
    show(_backgroundSprite, false);
    show(currentIcon, false);
    show(backgroundLayer, false);
    if (_titleLabel != nullptr) setLabelAnchorPoint(getLabelAnchorPoint());

    _currentTitle = getTitleForState(_state);
    // With an empty title the previous colour is kept.
    if (!_currentTitle.empty()) _currentTitleColor = getTitleColorForState(_state);
    currentIcon = getIconForState(_state);

    const Vec2 centre(_contentSize.width / 2, _contentSize.height / 2);
    if (_titleLabel != nullptr) {
        if (cocos2d::Node* label = getTitleLabelForState(_state)) setTitleLabel(label);
        // A title node that does not implement LabelProtocol keeps its own text and is only
        // coloured and placed.
        if (auto* text = dynamic_cast<cocos2d::LabelProtocol*>(_titleLabel)) text->setString(_currentTitle);
        _titleLabel->setColor(_currentTitleColor);
        _titleLabel->setPosition(centre + getTitleLabelOffsetForState(_state));
    }
    if (_backgroundSprite != nullptr) {
        if (Scale9Sprite* background = getBackgroundSpriteForState(_state)) setBackgroundSprite(background);
        _backgroundSprite->setPosition(centre);
    }
    if (backgroundLayer != nullptr) {
        backgroundLayer->setColor(getBackgroundLayerColorForState(_state));
        backgroundLayer->setPosition(centre);
    }

    cocos2d::Size measure;
    if (_titleLabel != nullptr) {
        // The bounding box includes the node's scale, so a scaled title is measured at the size it
        // is drawn. The title goes before the icon when both exist.
        measure = _titleLabel->getBoundingBox().size;
    } else if (currentIcon != nullptr) {
        measure = currentIcon->getBoundingBox().size;
    }
    const cocos2d::Size target = targetSize(measure);
    if (_backgroundSprite != nullptr) _backgroundSprite->setContentSize(target);
    if (backgroundLayer != nullptr) backgroundLayer->setContentSize(target);

    cocos2d::Node* foreground = _titleLabel != nullptr ? _titleLabel : currentIcon;
    cocos2d::Node* background =
        _backgroundSprite != nullptr ? static_cast<cocos2d::Node*>(_backgroundSprite) : backgroundLayer;
    if (background != nullptr) {
        const cocos2d::Rect box = foreground != nullptr
                                      ? cocos2d::extension::ControlUtils::RectUnion(boxOf(foreground), boxOf(background))
                                      : boxOf(background);
        // The button covers both boxes, so an offset can widen it: with both centre-anchored, a
        // title 100 wide moved 10 to the right over a background 116 wide reaches from -58 to 60,
        // which makes 118. Without a background the old size stays.
        setContentSize(box.size);
    }
    placeItems();

    show(_titleLabel, true);
    show(currentIcon, true);
    show(_backgroundSprite, true);
    show(backgroundLayer, true);
}
