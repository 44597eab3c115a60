/*
 * Builds a question popup out of a header row and a row with two buttons, and reports the choice
 * to its callback. The Add methods assemble rows and return a tag, or -1 on failure; CreatePopup
 * then turns the collected items into a menu and starts listening for touches. A press greys its
 * target, a move off the buttons restores the colours, and a release on a target sends one report
 * and ends the listening. The button and icon pointers saved while building rows are what the
 * touch handlers test, so the rows must come first.
 */
#include "game/ui/YesNoPopup.h"

#include <cstdint>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "DisplaySettings.h"
#include "SoundManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/UIClipper.h"

using namespace cocos2d;

namespace {

// Row kinds, stored as user data on the row's sprite; the menu item around it carries the row's
// tag instead.
constexpr int kHeaderKind = 1;
constexpr int kButtonRowKind = 8;
const Color4B kNoShadow(172, 187, 188, 255);
const Color4B kYesShadow(55, 164, 0, 255);

// Carries a small integer in the user data pointer. Readers must cast it back and never
// dereference it.
void* yesNoUserData(intptr_t value) {
    return reinterpret_cast<void*>(value);
}

// The point must be in the space of the node's parent, because that is where its bounding box is
// expressed. A null node contains nothing.
bool contains(const Node* node, const Vec2& point) {
    return node && node->getBoundingBox().containsPoint(point);
}

Label* headerLine(const std::string& text, const _textProperties& style) {
    Label* label = PopupRowPieces::MakeLabel(text, style.fontName, style.fontSize, Size::ZERO, 0);
    if (!label) return nullptr;
    label->setTextColor(Color4B(style.color.r, style.color.g, style.color.b, 255));
    return label;
}

}  // namespace

YesNoPopup::YesNoPopup(Layer* owner, IMenuCallback* callback, Vec2) : Popup(owner, callback) {
    // Lowers the inherited top position by a quarter of the visible height, dropping any fraction:
    // 480 with a height of 480 becomes 360.
    m_topPos = static_cast<int>(m_topPos - m_visibleSize.height * 0.25f);
}

YesNoPopup::~YesNoPopup() = default;

// Left empty because this popup resolves taps itself in onTouchEnded and passes them to
// m_callback.
void YesNoPopup::OnClickHandler(int, _typeofSubMenuItemAction, Touch*, Event*) {}

// Builds the header row and returns its tag. Each exit with -1 lies before the header icons are
// saved, a tag is taken or the row is added, so a failed call leaves the popup's rows and icons as
// they were. Keep new checks that can fail above that point.
int YesNoPopup::AddHeaderWithMultilineTextAndIcons(const std::string& background, const std::string& edge,
                                                   const std::string& leftIcon, const std::string& rightIcon,
                                                   _multiLineItemText texts, const Vec2& leftIconPosition,
                                                   const Vec2& rightIconPosition, _typeClip clip,
                                                   const Color3B& color) {
    const std::string* lines[3] = {&texts.line1, &texts.line2, &texts.line3};
    const _textProperties* styles[3] = {&texts.line1Style, &texts.line2Style, &texts.line3Style};
    Label* labels[3] = {nullptr, nullptr, nullptr};
    float textHeight = 0;
    for (int i = 0; i < 3; ++i) {
        // An empty line gets no label and adds no height, so the remaining lines close up; later
        // steps skip its null entry.
        if (lines[i]->empty()) continue;
        labels[i] = headerLine(*lines[i], *styles[i]);
        if (!labels[i]) return -1;
        textHeight += labels[i]->getContentSize().height;
    }
    if (labels[0] && texts.line1Style.shadowEnabled)
        labels[0]->enableShadow(texts.line1Style.shadowColor, Size(0, 0.01f), 0);
    if (labels[2] && texts.line3Style.shadowEnabled)
        labels[2]->enableShadow(texts.line3Style.shadowColor, Size(0, m_shadowOffset), 0);

    Sprite* sprite = PopupRowPieces::LoadImage(background);
    Sprite* leftEdge = PopupRowPieces::LoadImage(edge);
    Sprite* rightEdge = PopupRowPieces::LoadImage(edge);
    if (!sprite || !leftEdge || !rightEdge) return -1;
    Sprite* icons[2] = {nullptr, nullptr};
    const std::string* names[2] = {&leftIcon, &rightIcon};
    for (int i = 0; i < 2; ++i) {
        if (!names[i]->empty() && !(icons[i] = PopupRowPieces::LoadImage(*names[i]))) return -1;
    }
    const float W = static_cast<float>(m_popupWidth);
    // One margin above and one below the text, cut to a whole number: 40.5 of text with margins of
    // 10 gives 60.
    const int H = static_cast<int>(textHeight + 2 * DisplaySettings::DefaultMarginY);
    const float edgeWidth = leftEdge->getContentSize().width;
    // The background fills the space between the two edge pieces. With W 300 and edges 10 wide it
    // is stretched to 280 and starts at x 10.
    sprite->setScaleX((W - 2 * edgeWidth) / sprite->getContentSize().width);
    sprite->setScaleY(H / sprite->getContentSize().height);
    sprite->setPositionX(edgeWidth);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setColor(color);
    sprite->setUserData(yesNoUserData(kHeaderKind));
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(sprite, clip);
    if (!item) return -1;

    Sprite* edges[2] = {leftEdge, rightEdge};
    for (int i = 0; i < 2; ++i) {
        edges[i]->setScaleY(H / edges[i]->getContentSize().height);
        edges[i]->setAnchorPoint(Vec2::ZERO);
        edges[i]->setColor(color);
        // Both ends use the same image, mirrored for the right side.
        edges[i]->setFlippedX(i == 1);
        edges[i]->setPosition(i == 0 ? 0 : W - edges[i]->getContentSize().width, 0);
        // Edges go on the item, not on the sprite, whose stretch would distort its children too.
        item->addChild(edges[i]);
    }
    const Vec2* positions[2] = {&leftIconPosition, &rightIconPosition};
    const int tags[2] = {kActionIconArea, kActionOptionButton};
    for (int i = 0; i < 2; ++i) {
        if (icons[i])
            PopupRowPieces::PlaceHeaderIcon(sprite, icons[i], W, static_cast<float>(H), *positions[i],
                                            tags[i]);
    }
    // A header without an icon on one side keeps the icon saved by an earlier header, so that one
    // still answers touches.
    leftHeaderIcon = icons[0] ? icons[0] : leftHeaderIcon;
    rightHeaderIcon = icons[1] ? icons[1] : rightHeaderIcon;

    // The lines stack centred from the top of the text block; the third goes under the second.
    float y = textHeight + (H - textHeight) / 2;
    for (Label* label : labels) {
        if (!label) continue;
        label->setPosition(W / 2, y - label->getContentSize().height / 2);
        y -= label->getContentSize().height;
        item->addChild(label);
    }
    item->setAnchorPoint(Vec2::ZERO);
    const int tag = NextTag();
    item->setUserData(yesNoUserData(tag));
    AddRow(sprite, item);
    return tag;
}

int YesNoPopup::AddItemWithButtonsLeftRight(std::string background, std::string noText, std::string yesText,
                                            _textProperties& noStyle, _textProperties& yesStyle,
                                            _typeClip clip) {
    return AddButtonRow(background, noText, yesText, noStyle, yesStyle, clip, "no_but_bg.png",
                        "yes_but_bg.png", false);
}

// Differs from the plain version in two ways: each button may take the share image, and the custom
// flag selects the tablet shadow style on phones as well.
int YesNoPopup::AddCustomItemWithButtonsLeftRight(std::string background, std::string noText,
                                                  std::string yesText, _textProperties& noStyle,
                                                  _textProperties& yesStyle, _typeClip clip,
                                                  _buttonProperties noLook, _buttonProperties yesLook) {
    return AddButtonRow(background, noText, yesText, noStyle, yesStyle, clip,
                        noLook == kButtonLookShare ? "fbshare2.png" : "no_but_bg.png",
                        yesLook == kButtonLookShare ? "fbshare2.png" : "yes_but_bg.png", true);
}

// Shared builder for both kinds of button row. It returns the row's tag, or -1 before the row is
// added or the saved button pointers change.
int YesNoPopup::AddButtonRow(const std::string& background, const std::string& noText,
                             const std::string& yesText, const _textProperties& noStyle,
                             const _textProperties& yesStyle, _typeClip clip, const std::string& noImage,
                             const std::string& yesImage, bool custom) {
    Sprite* no = PopupRowPieces::LoadImage(noImage);
    Sprite* yes = PopupRowPieces::LoadImage(yesImage);
    Sprite* sprite = PopupRowPieces::LoadImage(background);
    Label* noLabel = PopupRowPieces::MakeLabel(noText, noStyle.fontName, noStyle.fontSize, Size::ZERO, 0);
    Label* yesLabel = PopupRowPieces::MakeLabel(yesText, yesStyle.fontName, yesStyle.fontSize, Size::ZERO, 0);
    if (!no || !yes || !sprite || !noLabel || !yesLabel) return -1;
    // The row is twice the height of the unscaled button image. An image 30 high gives a row of
    // 60; drawn at 1.2 the button is 36 high, with 12 free above and below.
    const int H = static_cast<int>(2 * no->getContentSize().height);
    no->setScale(1.2f);
    yes->setScale(1.2f);
    const bool tablet = DisplaySettings::isIPad;
    // Custom rows and tablets get the small offset and a green shadow under the yes text. A plain
    // row on a phone uses 0.5 and the same grey shadow for both texts.
    const float offset = custom || tablet ? 0.1f : 0.5f;
    const Color4B yesShadow = custom || tablet ? kYesShadow : kNoShadow;
    Sprite* buttons[2] = {no, yes};
    Label* labels[2] = {noLabel, yesLabel};
    const _textProperties* styles[2] = {&noStyle, &yesStyle};
    for (int i = 0; i < 2; ++i) {
        labels[i]->setTextColor(Color4B(styles[i]->color.r, styles[i]->color.g, styles[i]->color.b, 255));
        labels[i]->enableShadow(i == 0 ? kNoShadow : yesShadow, Size(0, offset), 0);
        // Centred in the button's own unscaled space; as a child, the label is enlarged together
        // with the button.
        labels[i]->setPosition(buttons[i]->getContentSize().width / 2,
                               buttons[i]->getContentSize().height / 2);
        buttons[i]->addChild(labels[i], 2);
    }
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setUserData(yesNoUserData(kButtonRowKind));
    // Only the popup's last row, marked by the bottom clip, needs corner pieces; if they cannot be
    // added, the whole row is given up.
    if (clip == kClipBottom && PopupRowPieces::AddBottomCornerSet(sprite, static_cast<float>(m_popupWidth),
                                                                  static_cast<float>(H)) < 0) {
        return -1;
    }
    const float width = sprite->getContentSize().width;
    // The button centres sit at one and three quarters of the background width: 75 and 225 for
    // 300. H / 2 is an integer division, so 61 gives 30.
    no->setPosition(width * 0.25f, static_cast<float>(H / 2));
    yes->setPosition(width * 0.75f, static_cast<float>(H / 2));
    // Both buttons must share this parent, since the touch handlers convert a touch once, through
    // the no button's parent, and test both against the result.
    sprite->addChild(no);
    sprite->addChild(yes);
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(sprite, clip);
    if (!item) return -1;
    item->setAnchorPoint(Vec2::ZERO);
    const int tag = NextTag();
    item->setUserData(yesNoUserData(tag));
    AddRow(sprite, item);
    // A later button row takes over these pointers, so touches answer to the newest row.
    m_noButton = no;
    m_yesButton = yes;
    m_noLabel = noLabel;
    m_yesLabel = yesLabel;
    return tag;
}

// Call after the rows are added, a button row among them: the menu is made from the items
// collected so far, and the touch handlers reach the row through m_noButton.
void YesNoPopup::CreatePopup() {
    m_menu = Menu::createWithArray(m_rowItems);
    m_menu->setPosition(Vec2::ZERO);
    m_menu->setPositionX(m_menu->getPositionX() + 0.5f);
    Popup::PlaceChildObjects();
    m_listener = EventListenerTouchOneByOne::create();
    // Together with onTouchBegan, which claims each touch, this keeps taps away from whatever lies
    // below the popup.
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    m_listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    m_listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    // Tied to the menu, so the listener's priority follows the menu's place in the scene. The
    // pointer is kept because onTouchEnded removes it by hand.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener, m_menu);
    RegisterForForeground();
}

// Greys the target under the finger and plays the press sound. The buttons are tested in their
// row's space, the header icon in that of its own parent, as the two live under different nodes.
bool YesNoPopup::onTouchBegan(Touch* touch, Event*) {
    const Vec2 inRow = m_noButton->getParent()->convertTouchToNodeSpace(touch);
    Sprite* pressed = nullptr;
    if (contains(m_noButton, inRow))
        pressed = m_noButton;
    else if (contains(m_yesButton, inRow))
        pressed = m_yesButton;
    else if (rightHeaderIcon &&
             contains(rightHeaderIcon, rightHeaderIcon->getParent()->convertTouchToNodeSpace(touch)))
        pressed = rightHeaderIcon;
    if (pressed) {
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
        pressed->setColor(Color3B::GRAY);
    }
    // Claimed even when nothing was hit: without it the move and release would not arrive, and the
    // touch would pass to nodes below.
    return true;
}

void YesNoPopup::onTouchMoved(Touch* touch, Event*) {
    // Reports without any movement are ignored, so a finger at rest does not clear the grey.
    if (touch->getLocation() == touch->getPreviousLocation()) return;
    const Vec2 inRow = m_noButton->getParent()->convertTouchToNodeSpace(touch);
    if (contains(m_noButton, inRow) || contains(m_yesButton, inRow)) return;
    // Clears the tint but does not cancel the touch. Coming back to a button does not grey it
    // again, yet a release there still counts.
    Whiten();
}

// The release point alone decides the action, not where the press began: pressing No and lifting
// on Yes reports Yes.
void YesNoPopup::onTouchEnded(Touch* touch, Event* event) {
    const Vec2 inRow = m_noButton->getParent()->convertTouchToNodeSpace(touch);
    int action = 0;
    if (contains(m_noButton, inRow))
        action = kActionNo;
    else if (contains(m_yesButton, inRow))
        action = kActionYes;
    else if (leftHeaderIcon &&
             contains(leftHeaderIcon, leftHeaderIcon->getParent()->convertTouchToNodeSpace(touch)))
        action = kActionOptionButton;
    else if (rightHeaderIcon &&
             contains(rightHeaderIcon, rightHeaderIcon->getParent()->convertTouchToNodeSpace(touch)))
        action = kActionOptionButton;
    // 0 means no target was hit, so the action codes must differ from 0. The listener stays in
    // place and the popup waits for the next touch.
    if (action == 0) return;
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    // One report per popup. The listener goes before the report: the owner may delete this popup in
    // its handler, and nothing of it is read after the call.
    Director::getInstance()->getEventDispatcher()->removeEventListener(m_listener);
    m_listener = nullptr;
    // The first argument is -1 whichever target was hit, so the handler has to tell the choices
    // apart by the action. Both header icons send the same one.
    if (m_callback)
        m_callback->OnClickHandler(-1, static_cast<_typeofSubMenuItemAction>(action), touch, event);
}

// White is the neutral tint and shows the images in their own colours. Each pointer is tested
// because the icons are optional.
void YesNoPopup::Whiten() {
    if (m_noButton) m_noButton->setColor(Color3B::WHITE);
    if (m_yesButton) m_yesButton->setColor(Color3B::WHITE);
    if (leftHeaderIcon) leftHeaderIcon->setColor(Color3B::WHITE);
    if (rightHeaderIcon) rightHeaderIcon->setColor(Color3B::WHITE);
}

// Returning to the app clears any grey left by an earlier press, so the buttons do not look held
// down.
void YesNoPopup::callbackfunc(AppWillEnterForegroundEvent*) {
    Whiten();
}
