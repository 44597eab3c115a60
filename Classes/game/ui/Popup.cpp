/*
 * Builds a vertical list of rows as a menu and turns touches on it into calls of one callback.
 * Each adding method makes a row sprite and a menu item, takes a number from a shared counter and
 * stores the pair at the same index of two lists. CreatePopup then makes the menu from the items,
 * stacks them downward and starts listening, so the rows must be added before it. The touch
 * handlers find a row by index, read its type from the sprite's user data and its tag from the
 * item's, and choose the action from the tagged children.
 */
#include "game/ui/Popup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "AppWillEnterForegroundEvent.h"
#include "BundleFrame.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "OnlineImageSprite.h"
#include "SoundManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "game/ui/CustomButton.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/UIClipper.h"
#include "ui/Scale9Sprite.h"
#include "ui/Text.h"

using namespace cocos2d;

namespace {

const Color3B kPressedTint(211, 211, 211);
// A child with this tag on the row sprite keeps the second option visible even when HideRowOptions
// is asked to hide it.
constexpr int kNoSecondOptionMarker = 9123;

// Row types, kept in the row sprite's user data.
enum RowTypes : int {
    // The values 2 and 8 are taken as well, by kRowMultiLine and kRowOptions further down. The
    // order counts: the touch code tints a pressed row only from type 2 upward, so both header
    // types keep their colour.
    kRowHeader = 0,
    kRowHeaderWithOptions = 1,
    kRowSeparator = 3,
    kRowItem = 4,
    kRowRadio = 5,
    kRowToggle = 6,
    kRowEdit = 7,
    kRowNode = 9,
    kRowButtons = 10,
};

// The number itself is stored in the pointer, so nothing is allocated or freed and the pointer
// must never be followed. A node whose user data was never set reads back as 0, which is the same
// as kRowHeader.
void* asUserData(intptr_t value) {
    return reinterpret_cast<void*>(value);
}
int fromUserData(const Node* node) {
    return static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
}

void playTrack(SoundTrack track) {
    SoundManager::GetInstance()->PlaySound(track);
}

// These are the row types whose tagged children can answer a tap with an action of their own. For
// a row of another type, such as a multi-line, edit or node row, ChooseAction reports the row body
// wherever the finger was, whatever children it holds.
bool answersOptionAreas(int type) {
    return type == 1 || type == 4 || type == 5 || type == 6 || type == 8;
}

// The option button's box grows by a tenth of its size to the left and downward only.
Rect enlargedBox(const Node* option) {
    const Rect box = option->getBoundingBox();
    // A button at (100, 20) sized 40 by 20 gives dx 4 and dy 2, so the box becomes (96, 18) sized
    // 44 by 22. The right edge stays at 140 and the top at 40.
    const double dx = box.size.width * 0.2 * 0.5;
    const double dy = box.size.height * 0.2 * 0.5;
    return Rect(static_cast<float>(box.origin.x - dx), static_cast<float>(box.origin.y - dy),
                static_cast<float>(box.size.width + dx), static_cast<float>(box.size.height + dy));
}

// Bounding boxes of children lie in the parent's own space, so the point must be converted to that
// space first. A missing child simply counts as not hit.
bool childContains(const Node* parent, int tag, const Vec2& point) {
    const Node* child = parent->getChildByTag(tag);
    return child && child->getBoundingBox().containsPoint(point);
}

Color4B opaque(const Color3B& colour) {
    return Color4B(colour.r, colour.g, colour.b, 255);
}
Color3B rgb(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

// Header labels always have a shadow: dark under white text, white under any other.
void headerShadow(Label* label, const Color3B& textColour, float offset) {
    const Color4B shadow =
        textColour == Color3B::WHITE ? DisplaySettings::FadeHalfBlack : DisplaySettings::ColorWhite;
    label->enableShadow(shadow, Size(0, offset), 0);
}

Label* headerLabel(const std::string& text, const _textProperties& style, float shadowOffset) {
    Label* label = PopupRowPieces::MakeLabel(text, style.fontName, style.fontSize, Size::ZERO, 0);
    if (!label) return nullptr;
    label->setTextColor(opaque(style.color));
    // The shadow colour is picked from the text colour alone; the style's own shadow settings play
    // no part in headers.
    headerShadow(label, style.color, shadowOffset);
    return label;
}

// An edge image on each end of the row, the right one mirrored; the row sprite fills the middle.
bool addHeaderEdgePair(Sprite* rowSprite, const std::string& edge, int width, int height,
                       const Color3B& colour) {
    Sprite* left = PopupRowPieces::LoadImage(edge);
    Sprite* right = PopupRowPieces::LoadImage(edge);
    if (!left || !right) return false;
    const float ew = left->getContentSize().width;
    // The edges are children of the row sprite, so their places are measured from the sprite's new
    // left end. With a width of 300 and edges of 10, the sprite is 280 wide and moves 10 to the
    // right, and the edges stand at -10 and 280: together they fill 0 to 300 of the item.
    PopupRowPieces::SetTextureRect(rowSprite, width - 2 * ew, static_cast<float>(height));
    rowSprite->setPositionX(rowSprite->getPositionX() + ew);
    Sprite* pieces[2] = {left, right};
    const float xs[2] = {-ew, width - 2 * ew};
    for (int i = 0; i < 2; ++i) {
        PopupRowPieces::SetTextureRect(pieces[i], ew, static_cast<float>(height));
        pieces[i]->setColor(colour);
        pieces[i]->setAnchorPoint(Vec2::ZERO);
        pieces[i]->setFlippedX(i == 1);
        pieces[i]->setPosition(xs[i], 0);
        rowSprite->addChild(pieces[i]);
    }
    return true;
}

Sprite* newRowSprite(const std::string& background, const Color3B& colour, int type) {
    Sprite* sprite = PopupRowPieces::LoadImage(background);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setColor(colour);
    // The touch code later reads the type from here to decide on tint, sound and option areas.
    // SetRowType can replace it afterwards.
    sprite->setUserData(asUserData(type));
    return sprite;
}

}  // namespace

// --- Construction ---

Popup::Popup(Layer* owner, IMenuCallback* callback) : m_callback(callback), m_owner(owner) {
    Director* director = Director::getInstance();
    m_visibleSize = director->getVisibleSize();
    m_visibleOrigin = director->getVisibleOrigin();
    const float w = m_visibleSize.width;
    const float h = m_visibleSize.height;
    // For a visible area of 320 by 480 at origin 0 the popup is 304 wide, starts at 8, which
    // centres it, and hangs from 400. The inner width is 288 and the edit box unit 304 / 9 = 33,
    // cut to a whole number.
    m_popupWidth = static_cast<int>(w - w / 20);
    m_leftPos = static_cast<int>(m_visibleOrigin.x + w / 40);
    m_topPos = static_cast<int>(m_visibleOrigin.y + h - h / 6);
    m_innerWidth = static_cast<int>(w - w / 10);
    m_editBoxUnit = m_popupWidth / 9;
}

Popup::~Popup() {
    m_rowSprites.clear();
    m_rowItems.clear();
    // CreatePopup is what registers for the event. The flag keeps a builder that never got that
    // far from removing a registration it does not have, and a registered one must be removed, or
    // the event would reach a deleted object.
    if (m_foregroundRegistered) EventManager::GetInstance()->UnRegisterForEvent(this, &Popup::callbackfunc);
}

void Popup::editBoxEditingDidBegin(ui::EditBox*) {
    Scene* scene = Director::getInstance()->getRunningScene();
    // The two sounds are timed by an action on the running scene, so without a scene none is
    // played.
    if (!scene) return;
    // The sequence outlives the call: it reaches the sound table, not this builder.
    scene->runAction(Sequence::create(
        CallFunc::create([] { playTrack(SoundTrackButtonPressed); }), DelayTime::create(0.1f),
        CallFunc::create([] { playTrack(SoundTrackButtonReleased); }), nullptr));
}

// The end, return and change calls need no work: nothing is cached while the user types, and
// GetEditText reads the box when it is asked.
void Popup::editBoxEditingDidEnd(ui::EditBox*) {}

void Popup::editBoxReturn(ui::EditBox*) {}

void Popup::editBoxTextChanged(ui::EditBox*, __String&) {}

void Popup::playSound(const std::string& name) {
    if (name == "ON_CLICK") playTrack(SoundTrackButtonPressed);
    if (name == "ON_RELEASE") playTrack(SoundTrackButtonReleased);
}

// --- Rows ---

void Popup::SetRowType(Node* rowSprite, int type) {
    // This overwrites the type that the adding method stored, so it changes how the row reacts
    // from the next touch on: its tint, its sounds and whether its children are tested as option
    // areas.
    rowSprite->setUserData(asUserData(type));
}

int Popup::RowType(Node* node) {
    return fromUserData(node);
}

void Popup::AddRow(Sprite* rowSprite, MenuItem* rowItem) {
    // Index i must mean the same row in both lists, since layout, hit tests and the option calls
    // pair them by index. The adding methods come here last, after each check that can fail, so a
    // row that answers -1 leaves neither list longer.
    m_rowSprites.pushBack(rowSprite);
    m_rowItems.pushBack(rowItem);
}

MenuItem* Popup::MakeRowItem(Sprite* rowSprite, _typeClip clip, bool plain) {
    // The clipper gives the row its rounded shape for the given clip. A plain item holds the
    // sprite directly, which suits rows whose ends are drawn by corner or edge pieces standing
    // outside the sprite's own rectangle.
    if (!plain) return UIClipper::GetInstance()->CreateRoundedMenuNode(rowSprite, clip);
    MenuItem* item = MenuItem::create();
    if (item) item->addChild(rowSprite);
    return item;
}

// A finished item: anchored at its lower-left corner, holding its tag.
static void finishItem(MenuItem* item, int tag, bool enabled) {
    item->setAnchorPoint(Vec2::ZERO);
    // Both touch handlers skip a disabled item, so such a row gets no tint, no sound and no
    // callback. The user data set next is the tag that the callback receives and that the lookups
    // by tag compare.
    item->setEnabled(enabled);
    item->setUserData(asUserData(tag));
}

// The usual background of an item row: the bottom corner set with clip 2, else the full width.
// Answers whether the row item must be a plain one, or false with ok cleared when a piece is missing.
static bool usualBackground(Sprite* rowSprite, _typeClip clip, int width, float height, bool* ok) {
    *ok = true;
    // A negative width from the corner set means that one of its images is missing. The answer is
    // then still true, so callers must test ok before they use it and give up the row when it is
    // false.
    if (clip == kClipBottom) {
        *ok = PopupRowPieces::AddBottomCornerSet(rowSprite, static_cast<float>(width), height) >= 0;
        return true;
    }
    PopupRowPieces::SetTextureRect(rowSprite, static_cast<float>(width), height);
    return false;
}

int Popup::AddHeaderWithText(const std::string& background, const std::string& text, _textProperties& style,
                             _typeClip clip, const Color3B& color) {
    Label* label = headerLabel(text, style, m_shadowOffset);
    Sprite* sprite = newRowSprite(background, color, kRowHeader);
    if (!label || !sprite) return -1;
    // The header is twice as high as its text: a label 20 high gives a row of 40 with the label's
    // middle at 20.
    const int h = static_cast<int>(2 * label->getContentSize().height);
    PopupRowPieces::SetTextureRect(sprite, static_cast<float>(m_popupWidth), static_cast<float>(h));
    MenuItem* item = MakeRowItem(sprite, clip, false);
    if (!item) return -1;
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    const int tag = NextTag();
    finishItem(item, tag, true);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddHeaderWithText2(const std::string& background, const std::string& edge, const std::string& text,
                              _textProperties& style, _typeClip, const Color3B& color) {
    Label* label = headerLabel(text, style, m_shadowOffset);
    Sprite* sprite = newRowSprite(background, color, kRowHeader);
    if (!label || !sprite) return -1;
    // The height comes from the menu height and not from the text, so a larger font does not make
    // this header grow. At a menu height of 50 it is 40.
    const int h = static_cast<int>(DisplaySettings::MenuHeight * 0.8f);
    if (!addHeaderEdgePair(sprite, edge, m_popupWidth, h, color)) return -1;
    MenuItem* item = MakeRowItem(sprite, kClipNone, true);
    if (!item) return -1;
    // The label hangs on the item, not on the row sprite, because the sprite starts one edge width
    // further right. Half the popup width is therefore the true middle of the whole header.
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    const int tag = NextTag();
    finishItem(item, tag, false);
    AddRow(sprite, item);
    return tag;
}

// The ends of a multi-line header: each in its own image and width, the row sprite between them.
static void addMultilineEdges(Sprite* sprite, Sprite* left, Sprite* right, float width, int h,
                              const Color3B& colour) {
    const float le = left->getContentSize().width;
    const float re = right->getContentSize().width;
    // For a width of 300, a left piece of 10 and a right piece of 12 the body is 280 wide and
    // starts at 10. The right piece is placed at 300 - 12 - 10 = 278 in the body's space, which is
    // 288 in the item, so it ends at exactly 300 even when the two pieces differ in width.
    PopupRowPieces::SetTextureRect(sprite, width - 2 * le, static_cast<float>(h));
    sprite->setPositionX(le);
    PopupRowPieces::SetTextureRect(left, le, static_cast<float>(h));
    left->setPosition(-le, 0);
    PopupRowPieces::SetTextureRect(right, re, static_cast<float>(h));
    right->setPosition(width - re - le, 0);
    for (Sprite* edge : {left, right}) {
        edge->setAnchorPoint(Vec2::ZERO);
        edge->setColor(colour);
        sprite->addChild(edge);
    }
}

// A timer text beside the subtitle with a clock above it. The clock stays inside the header, between the
// text's top and the header's top: drawn at its own size it stood half above the header, over whatever
// lies there.
static bool addTimer(Sprite* sprite, const std::string& text, float width, double subtitleY, float height) {
    Label* timer = PopupRowPieces::MakeLabel(text, Fonts::GOTHAMNARROW_MEDIUM, 5, Size::ZERO, 0);
    Sprite* clock = PopupRowPieces::LoadImage("Timer.png");
    if (!timer || !clock) return false;
    timer->setPosition(width - DisplaySettings::DoubleMarginX - timer->getContentSize().width / 2,
                       static_cast<float>(subtitleY + 0.5 * DisplaySettings::DoubleMarginY));
    clock->setColor(Color3B::WHITE);
    const float textTop = timer->getPositionY() + timer->getContentSize().height / 2;
    const float own = clock->getContentSize().height;
    const float room = height - textTop;
    // The clock is only ever made smaller. In a header 60 high with the text's top at 45 there is
    // room for 15: a clock 20 high is scaled by 0.75 and its middle goes to 45 + 7.5 = 52.5, so it
    // ends at the header's top.
    if (own > 0 && room > 0 && own > room) clock->setScale(room / own);
    clock->setPosition(timer->getPositionX(), textTop + own * clock->getScaleY() / 2);
    sprite->addChild(timer);
    sprite->addChild(clock);
    return true;
}

void Popup::StyleMultilineTitles(Label* title, Label* subtitle, const _multiLineItemText& texts) const {
    title->setTextColor(opaque(texts.line1Style.color));
    title->setAnchorPoint(Vec2::ZERO);
    if (texts.line1Style.shadowEnabled) {
        title->enableShadow(DisplaySettings::FadeHalfBlack, Size(0, m_shadowOffset), 0);
    }
    title->setMaxLineWidth(static_cast<float>(m_innerWidth));
    title->setVerticalAlignment(TextVAlignment::TOP);
    subtitle->setTextColor(opaque(texts.line2Style.color));
    subtitle->setAnchorPoint(Vec2::ZERO);
    // A subtitle that is too wide is squeezed sideways instead of wrapped, since the header's
    // height allows for one line. At 400 wide and an inner width of 288 the scale is 0.72, and the
    // content width is set to 288 so that the caller centres it by the width it is drawn at.
    if (subtitle->getContentSize().width > m_innerWidth) {
        subtitle->setScaleX(m_innerWidth / subtitle->getContentSize().width);
        subtitle->setContentSize(Size(static_cast<float>(m_innerWidth), subtitle->getContentSize().height));
    }
}

int Popup::AddHeaderWithMultilineText(const std::string& background, const std::string& leftEdge,
                                      const std::string& rightEdge, const std::string& optionIcon,
                                      _multiLineItemText texts, _typeClip clip, const Color3B& color,
                                      bool systemFont) {
    const _textProperties& s1 = texts.line1Style;
    const _textProperties& s2 = texts.line2Style;
    Label* title =
        PopupRowPieces::MakeLabel(texts.line1, s1.fontName, s1.fontSize, Size::ZERO, 0, systemFont);
    Label* subtitle = PopupRowPieces::MakeLabel(texts.line2, s2.fontName, s2.fontSize, Size::ZERO, 0);
    // The type decides whether taps on the option count: a plain header is not tested for option
    // areas, so the type must be the one with options as soon as there is an option icon.
    Sprite* sprite = newRowSprite(background, color, optionIcon.empty() ? kRowHeader : kRowHeaderWithOptions);
    Sprite* left = PopupRowPieces::LoadImage(leftEdge);
    Sprite* right = PopupRowPieces::LoadImage(rightEdge);
    if (!title || !subtitle || !sprite || !left || !right) return -1;
    Sprite* icon = nullptr;
    Sprite* option = nullptr;
    if (!texts.line2Icon.empty() && !(icon = PopupRowPieces::LoadImage(texts.line2Icon))) return -1;
    if (!optionIcon.empty() && !(option = PopupRowPieces::LoadImage(optionIcon))) return -1;
    StyleMultilineTitles(title, subtitle, texts);
    const double titleH = title->getContentSize().height;
    const double subH = subtitle->getContentSize().height;
    const int h = static_cast<int>(titleH + 2 * subH);
    const float W = static_cast<float>(m_popupWidth);
    addMultilineEdges(sprite, left, right, W, h, color);

    // Both texts are anchored at their lower-left corner. With a title 20 high and a subtitle 10
    // high, h is 40, the title stands at 14 and the subtitle at 14 - 12 = 2. A second line of one
    // space stands for no subtitle: the title then drops by half a subtitle, to 9, while the
    // subtitle's own place, worked out before, stays.
    double titleY = h - 1.3 * titleH;
    const double subY = titleY - 1.2 * subH;
    if (texts.line2 == " ") titleY -= subH / 2;
    title->setPosition(static_cast<float>(0.5 * W - 0.5 * title->getContentSize().width),
                       static_cast<float>(titleY));
    subtitle->setPosition(static_cast<float>(0.5 * W - 0.5 * subtitle->getContentSize().width),
                          static_cast<float>(subY));
    sprite->addChild(title);
    sprite->addChild(subtitle);
    if (icon) {
        // The subtitle's icon is as tall as the subtitle: at its own size it reached up over the title.
        const float iconHeight = icon->getContentSize().height;
        if (iconHeight > subH && iconHeight > 0) icon->setScale(static_cast<float>(subH) / iconHeight);
        icon->setAnchorPoint(Vec2::ZERO);
        icon->setPosition(subtitle->getBoundingBox().getMaxX() + DisplaySettings::DoubleMarginX / 3,
                          static_cast<float>(subY));
        sprite->addChild(icon);
    }
    // The timer ends a margin inside the body, before the right edge piece.
    if (!texts.line2Timer.empty() &&
        !addTimer(sprite, texts.line2Timer, W - left->getContentSize().width, subY, static_cast<float>(h)))
        return -1;
    if (option) {
        const Size size = option->getContentSize();
        option->setAnchorPoint(Vec2(0, 0.5f));
        // The button ends inside the body, before the right edge piece, however wide its picture: the
        // row's item, which takes the taps, covers the body alone.
        const float x = std::min(static_cast<float>(static_cast<int>(W - 0.6 * h * size.height / size.width) -
                                                    DisplaySettings::DoubleMarginX),
                                 W - left->getContentSize().width - size.width - DisplaySettings::DoubleMarginX / 2);
        // Two thirds up, as long as the button's top stays inside the header.
        const float y = std::min(static_cast<float>((2 * h) / 3), h - size.height / 2);
        option->setPosition(x, y);
        sprite->addChild(option, 0, kActionOptionButton);
    }
    // The body starts after the left edge piece: what is laid out across the whole header's width W
    // moves back by that piece, so that it is centred on the header and ends inside it.
    const float leftWidth = left->getContentSize().width;
    for (Node* child : sprite->getChildren()) {
        if (child != left && child != right) child->setPositionX(child->getPositionX() - leftWidth);
    }

    MenuItem* item = MakeRowItem(sprite, clip, clip == kClipTop || clip == kClipBottom);
    if (!item) return -1;
    const int tag = NextTag();
    // Whatever its place, this header reports tag 1: headers come first, so the two agree in use.
    finishItem(item, 1, true);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddHeaderWithMultilineTextAndIcons(const std::string& background, const std::string& edge,
                                              const std::string& iconA, const std::string& iconB,
                                              _multiLineItemText texts, const Vec2& positionA,
                                              const Vec2& positionB, _typeClip clip, const Color3B& color) {
    const std::string* lines[3] = {&texts.line1, &texts.line2, &texts.line3};
    const _textProperties* styles[3] = {&texts.line1Style, &texts.line2Style, &texts.line3Style};
    Label* labels[3] = {nullptr, nullptr, nullptr};
    float heights[3] = {0, 0, 0};
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        // An empty line gets no label and adds no height, so the remaining lines close up. A line
        // that has text but whose label cannot be made fails the whole header.
        if (lines[i]->empty()) continue;
        labels[i] = PopupRowPieces::RowLabel(*lines[i], *styles[i], Size::ZERO, 0, m_shadowOffset);
        if (!labels[i]) return -1;
        heights[i] = labels[i]->getContentSize().height;
        sum += heights[i];
    }
    Sprite* sprite = newRowSprite(background, color, kRowHeaderWithOptions);
    Sprite* leftEdge = PopupRowPieces::LoadImage(edge);
    Sprite* rightEdge = PopupRowPieces::LoadImage(edge);
    if (!sprite || !leftEdge || !rightEdge) return -1;
    Sprite* icons[2] = {nullptr, nullptr};
    const std::string* iconNames[2] = {&iconA, &iconB};
    for (int i = 0; i < 2; ++i) {
        if (!iconNames[i]->empty() && !(icons[i] = PopupRowPieces::LoadImage(*iconNames[i]))) return -1;
    }
    const float W = static_cast<float>(m_popupWidth);
    const int h = static_cast<int>(std::lround(sum + 2 * DisplaySettings::DefaultMarginY));
    const float e = leftEdge->getContentSize().width;
    PopupRowPieces::SetTextureRect(sprite, W - 2 * e, static_cast<float>(h));
    sprite->setPositionX(e);

    MenuItem* item = MakeRowItem(sprite, clip, false);
    if (!item) return -1;
    // The edges hang on the item here, not on the row sprite, so their places run from 0 to the
    // full width. They are stretched to the header's height by scale, and the right one is placed
    // by its drawn width.
    Sprite* edges[2] = {leftEdge, rightEdge};
    for (int i = 0; i < 2; ++i) {
        edges[i]->setScaleY(h / edges[i]->getContentSize().height);
        edges[i]->setAnchorPoint(Vec2::ZERO);
        edges[i]->setColor(color);
        edges[i]->setFlippedX(i == 1);
        edges[i]->setPosition(i == 0 ? 0 : W - edges[i]->getBoundingBox().size.width, 0);
        item->addChild(edges[i]);
    }
    // The lines are stacked around the middle. With heights 20, 10 and 10 and a margin of 4, h is
    // 48 and the stack starts at (48 + 40) / 2 = 44. The middles are then at 34, 19 and 9, and the
    // last line ends at 4, one margin above the bottom.
    const float top = (h + sum) / 2;
    float above = 0;
    for (int i = 0; i < 3; ++i) {
        if (labels[i]) {
            labels[i]->setPosition(0.5f * W, top - above - heights[i] / 2);
            item->addChild(labels[i]);
        }
        above += heights[i];
    }
    const Vec2* positions[2] = {&positionA, &positionB};
    // These are the tags that ChooseAction looks for on the row sprite: a tap on the first icon
    // answers as the icon area, one on the second as the option button.
    const int iconTags[2] = {kActionIconArea, kActionOptionButton};
    // The icons sit on the background, which starts after the left cap: they are placed within its width.
    for (int i = 0; i < 2; ++i) {
        if (icons[i])
            PopupRowPieces::PlaceHeaderIcon(sprite, icons[i], W - 2 * e, static_cast<float>(h), *positions[i],
                                            iconTags[i]);
    }
    const int tag = NextTag();
    finishItem(item, tag, true);
    AddRow(sprite, item);
    return tag;
}

// The options header and its image variant share everything but the left icon.
static void placeRightOption(Sprite* sprite, Sprite* option, int width, int height) {
    const Size size = option->getContentSize();
    option->setAnchorPoint(Vec2(0, 0.5f));
    const float x = static_cast<float>(static_cast<int>(width - 0.9 * height * size.height / size.width)) -
                    DisplaySettings::DoubleMarginX;
    // A header between edge pieces is narrower than the popup: a large option stays inside it, whole.
    const float inside = sprite->getContentSize().width - size.width - DisplaySettings::DefaultMarginX;
    // With a width of 300, a height of 50, a 40 by 40 picture, margins of 8 and 4 and a sprite 280
    // wide, x would be 255 - 8 = 247. The limit is 280 - 40 - 4 = 236, so the button stands there
    // and ends at 276, inside the body.
    option->setPosition(std::min(x, inside), static_cast<float>(height / 2));
    sprite->addChild(option, 0, kActionOptionButton);
}

static Label* squeezedHeaderLabel(const std::string& text, const _textProperties& style, float shadowOffset,
                                  int width) {
    Label* label = headerLabel(text, style, shadowOffset);
    // Only the width is scaled. The text keeps its height, from which the callers then take the
    // header's height.
    if (label && label->getContentSize().width > width)
        label->setScaleX(width / label->getContentSize().width);
    return label;
}

int Popup::AddHeaderWithTextAndOptions(const std::string& background, const std::string& edge,
                                       const std::string& text, _textProperties& style,
                                       const std::string& leftIcon, const std::string& rightIcon, _typeClip,
                                       const Color3B& color) {
    Label* label = squeezedHeaderLabel(text, style, m_shadowOffset, m_popupWidth);
    Sprite* sprite = newRowSprite(background, color, kRowHeaderWithOptions);
    if (!label || !sprite) return -1;
    Sprite* left = nullptr;
    Sprite* right = nullptr;
    if (!leftIcon.empty() && !(left = PopupRowPieces::LoadImage(leftIcon))) return -1;
    if (!rightIcon.empty() && !(right = PopupRowPieces::LoadImage(rightIcon))) return -1;
    const int h = static_cast<int>(1.8 * label->getContentSize().height);
    if (!addHeaderEdgePair(sprite, edge, m_popupWidth, h, color)) return -1;
    MenuItem* item = MakeRowItem(sprite, kClipNone, true);
    if (!item) return -1;
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    if (left) {
        const Size size = left->getContentSize();
        // A square icon is drawn half as high as the header: with h 60 and a picture of 40 by 40
        // both scales come to 0.75, which makes it 30 by 30.
        left->setScaleX(static_cast<float>(0.5 * h * size.height / size.width / size.width));
        left->setScaleY(static_cast<float>(0.5 * h / size.height));
        left->setAnchorPoint(Vec2(0, 0.5f));
        left->setPosition(10, static_cast<float>(h / 2));
        sprite->addChild(left, 0, kActionIconArea);
    }
    if (right) placeRightOption(sprite, right, m_popupWidth, h);
    const int tag = NextTag();
    // The item carries tag 1 and not the counter's value that is returned. Calls that look a row
    // up by its item's tag, such as RemoveSubMenuItemOptions, find this header under 1, and the
    // callback receives 1 too.
    finishItem(item, 1, true);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddHeaderWithTextAndImage(const std::string& background, const std::string& edge,
                                     const std::string& text, _textProperties& style,
                                     const std::string& image, const std::string& rightIcon, _typeClip,
                                     const Color3B& color, const Vec2& imagePosition) {
    Label* label = squeezedHeaderLabel(text, style, m_shadowOffset, m_popupWidth);
    Sprite* sprite = newRowSprite(background, color, kRowHeaderWithOptions);
    if (!label || !sprite) return -1;
    Sprite* picture = nullptr;
    Sprite* right = nullptr;
    if (!image.empty() && !(picture = PopupRowPieces::LoadImage(image))) return -1;
    if (!rightIcon.empty() && !(right = PopupRowPieces::LoadImage(rightIcon))) return -1;
    const int h = static_cast<int>(1.8 * label->getContentSize().height);
    if (!addHeaderEdgePair(sprite, edge, m_popupWidth, h, color)) return -1;
    MenuItem* item = MakeRowItem(sprite, kClipNone, true);
    if (!item) return -1;
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    if (picture) {
        // The position is a fraction of the popup's width and the header's height: (0.5, 0.5) in a
        // header of 300 by 60 gives (150, 30), measured from the row sprite's left end, which lies
        // one edge width inside the header. The picture keeps its own size.
        picture->setPosition(m_popupWidth * imagePosition.x, h * imagePosition.y);
        sprite->addChild(picture, 0, kActionIconArea);
    }
    if (right) placeRightOption(sprite, right, m_popupWidth, h);
    const int tag = NextTag();
    // As in the header with two icons, the callback gets tag 1 for this row, whatever the counter
    // says.
    finishItem(item, 1, true);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddHeaderWithImage(const std::string& background, const std::string& edge,
                              const std::string& image, const std::string& optionIcon, _typeClip clip,
                              const Color3B& color, _typeAlignImage align) {
    Sprite* sprite = newRowSprite(background, color, kRowHeaderWithOptions);
    Sprite* picture = PopupRowPieces::LoadImage(image);
    Sprite* edges[2] = {PopupRowPieces::LoadImage(edge), PopupRowPieces::LoadImage(edge)};
    if (!sprite || !picture || !edges[0] || !edges[1]) return -1;
    Sprite* option = nullptr;
    if (!optionIcon.empty() && !(option = PopupRowPieces::LoadImage(optionIcon))) return -1;
    const float W = static_cast<float>(m_popupWidth);
    const int h = static_cast<int>(1.5 * picture->getContentSize().height);
    // Unlike the other headers with edges, the sprite keeps the full width here and the edges lie
    // on top of it, at 0 and at the width less one edge. Places in the sprite and in the item are
    // therefore the same, and the option at the right is limited by the full width.
    PopupRowPieces::SetTextureRect(sprite, W, static_cast<float>(h));
    const float ew = edges[0]->getContentSize().width;
    for (int i = 0; i < 2; ++i) {
        PopupRowPieces::SetTextureRect(edges[i], ew, static_cast<float>(h));
        edges[i]->setAnchorPoint(Vec2::ZERO);
        edges[i]->setColor(color);
        edges[i]->setFlippedX(i == 1);
        edges[i]->setPosition(i == 0 ? 0 : W - ew, 0);
        sprite->addChild(edges[i]);
    }
    MenuItem* item = MakeRowItem(sprite, clip, false);
    if (!item) return -1;
    const float pictureWidth = picture->getContentSize().width;
    // The picture is centred unless the caller asks for a side. For the left side its middle goes
    // to half its own width, so a picture 80 wide stands at 40 and begins exactly at the row's
    // start.
    float x = static_cast<float>(m_popupWidth / 2);
    if (align == kAlignImageLeft) x = pictureWidth / 2;
    if (align == kAlignImageRight) x = W - 0.1f * pictureWidth;
    picture->setPosition(x, static_cast<float>(h / 2));
    item->addChild(picture);
    if (option) placeRightOption(sprite, option, m_popupWidth, h);
    const int tag = NextTag();
    finishItem(item, tag, true);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddHeaderItemSeperator(const std::string& line, const Color3B& color) {
    Sprite* sprite = newRowSprite(line, color, kRowSeparator);
    if (!sprite) return -1;
    PopupRowPieces::SetTextureRect(sprite, static_cast<float>(m_popupWidth),
                                   static_cast<float>(m_separatorThickness));
    MenuItem* item = MakeRowItem(sprite, kClipNone, false);
    if (!item) return -1;
    // The value returned is the counter as it stood before this row. The item itself keeps tag 0
    // and is disabled, so touches skip it, and the calls that take a single tag reject anything
    // below 1.
    const int before = m_rowCounter;
    NextTag();
    finishItem(item, 0, false);
    AddRow(sprite, item);
    return before;
}

int Popup::AddItemSeperator(const std::string& line, const Color3B&) {
    // The line takes the shared divider colour, so separators look alike whatever colour the
    // caller passes.
    Sprite* sprite = newRowSprite(line, rgb(DisplaySettings::ColorDividerShadow), kRowSeparator);
    if (!sprite) return -1;
    PopupRowPieces::SetTextureRect(sprite, static_cast<float>(m_popupWidth),
                                   static_cast<float>(m_separatorThickness));
    MenuItem* item = MakeRowItem(sprite, kClipNone, false);
    if (!item) return -1;
    // A separator between items moves the counter by two: from 4 it takes tag 5 and leaves the
    // counter at 6. Code that works out tags by counting rows must allow for that and should
    // rather keep the returned values.
    const int tag = m_rowCounter + 1;
    m_rowCounter += 2;
    finishItem(item, tag, false);
    AddRow(sprite, item);
    return tag;
}

// --- Single-line item rows ---

int Popup::AddItemWithText(const std::string& background, const std::string& text, _textProperties& style,
                           _typeClip clip, const Color3B& color, bool enabled) {
    // This row passes the style's own dimensions and alignment on to the label, where the other
    // text rows pass none.
    Label* label = PopupRowPieces::RowLabel(text, style, style.dimensions, style.alignment, m_shadowOffset);
    Sprite* sprite = newRowSprite(background, color, kRowItem);
    if (!label || !sprite) return -1;
    // The height follows the menu height and not the text: at 40 the row is 48 high. Text in a
    // larger font has to fit in that.
    const int h = static_cast<int>(1.2 * static_cast<double>(DisplaySettings::MenuHeight));
    bool ok = true;
    // The background comes before the item because it decides which kind of item is needed: a row
    // with its own bottom corners must not go through the clipper. The sprite's final size has to
    // be set by then too.
    const bool plain = usualBackground(sprite, clip, m_popupWidth, static_cast<float>(h), &ok);
    if (!ok) return -1;
    MenuItem* item = MakeRowItem(sprite, clip, plain);
    if (!item) return -1;
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddEmptyItem(const std::string& background, _typeClip clip, bool enabled) {
    Sprite* sprite = newRowSprite(background, Color3B::WHITE, kRowItem);
    if (!sprite) return -1;
    // With no text to measure, the row has a fixed height of 40 points. It is still an ordinary
    // item row: when enabled, it tints, sounds and reports taps.
    PopupRowPieces::SetTextureRect(sprite, static_cast<float>(m_popupWidth), 40);
    MenuItem* item = MakeRowItem(sprite, clip, false);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddText(const std::string& background, const std::string& text, _textProperties& style,
                   _typeClip clip, const Color3B& color, bool enabled, float heightFactor) {
    Label* label = PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset);
    Sprite* sprite = newRowSprite(background, color, kRowItem);
    if (!label || !sprite) return -1;
    // A factor of 0 or below means the usual 2. For a label 12 high the row is then 24 high; a
    // factor of 3 makes it 36.
    const float factor = heightFactor > 0 ? heightFactor : 2;
    const int h = static_cast<int>(factor * label->getContentSize().height);
    bool ok = true;
    const bool plain = usualBackground(sprite, clip, m_popupWidth, static_cast<float>(h), &ok);
    if (!ok) return -1;
    MenuItem* item = MakeRowItem(sprite, clip, plain);
    if (!item) return -1;
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddWrapText(const std::string& background, const std::string& text, _textProperties& style,
                       _typeClip clip, const Color3B& color, bool enabled, float heightFactor) {
    // This label is never shown. It only tells how high one line of the style is, and goes away
    // with the autorelease pool.
    Label* measure = PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset);
    Sprite* sprite = newRowSprite(background, color, kRowItem);
    if (!measure || !sprite) return -1;
    const float textHeight = 2 * measure->getContentSize().height;
    const float factor = heightFactor > 0 ? heightFactor : 2;
    const int h = static_cast<int>(factor * textHeight);
    ui::Text* wrapped = ui::Text::create(text, style.fontName, static_cast<float>(style.fontSize));
    if (!wrapped) return -1;
    // Without this the text widget would size itself to its string on one line and drop the size
    // set next. With it the width stays fixed and the text wraps inside it.
    wrapped->ignoreContentAdaptWithSize(false);
    wrapped->setContentSize(Size(m_popupWidth - 2 * DisplaySettings::MenuInfoBarMarginY, textHeight));
    wrapped->setTextHorizontalAlignment(TextHAlignment::CENTER);
    wrapped->setTextColor(opaque(style.color));
    if (style.shadowEnabled) wrapped->enableShadow(style.shadowColor, Size(0, m_shadowOffset), 0);
    bool ok = true;
    const bool plain = usualBackground(sprite, clip, m_popupWidth, static_cast<float>(h), &ok);
    if (!ok) return -1;
    MenuItem* item = MakeRowItem(sprite, clip, plain);
    if (!item) return -1;
    wrapped->setPosition(Vec2(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2)));
    item->addChild(wrapped);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddItemWithOnlineImage(const std::string& background, const std::string& url, _typeClip clip,
                                  const Color3B& color, bool) {
    Sprite* sprite = newRowSprite(background, color, kRowItem);
    OnlineImageSprite* image = OnlineImageSprite::create();
    if (!sprite || !image) return -1;
    // The row is a tenth higher than the picture: for a visible height of 480 the picture is 120
    // high and the row 132, which leaves 6 above and below.
    const float rowHeight = 0.25f * 1.1f * m_visibleSize.height;
    bool ok = true;
    const bool plain = usualBackground(sprite, clip, m_popupWidth, rowHeight, &ok);
    if (!ok) return -1;
    MenuItem* item = MakeRowItem(sprite, clip, plain);
    if (!item) return -1;
    // The size is set before loading starts and comes from the screen, not from the picture,
    // because the row's height has to be known now.
    image->setTextureRect(Rect(0, 0, m_visibleSize.width / 3 - 8, 0.25f * m_visibleSize.height));
    image->loadImage(url, false);
    image->setPosition(static_cast<float>(m_popupWidth / 2), rowHeight / 2);
    item->addChild(image);
    const int tag = NextTag();
    // Never reacts to touches, however it was asked for.
    finishItem(item, tag, false);
    AddRow(sprite, item);
    return tag;
}

// An icon at the row's left: a square of side (height ÷ width) × (h - double margin).
static void placeLeftIcon(Sprite* sprite, Sprite* icon, int h, const Color3B& colour) {
    const Size size = icon->getContentSize();
    const float side = size.height / size.width * (h - DisplaySettings::DoubleMarginX);
    // Each axis has its own scale, so the icon comes out as a square even when the picture is not
    // one. For h 40, a double margin of 8 and a 64 by 64 picture the side is 32 and both scales
    // are 0.5.
    icon->setScale(side / size.width, side / size.height);
    icon->setAnchorPoint(Vec2(0, 0.5f));
    icon->setPosition(static_cast<float>(static_cast<int>(DisplaySettings::DefaultMarginX)),
                      static_cast<float>(h / 2));
    icon->setColor(colour);
    sprite->addChild(icon);
}

// An arrow or icon at the row's right, 0.35 of a menu height tall.
static void scaleRightIcon(Sprite* icon) {
    const Size size = icon->getContentSize();
    const float mh = DisplaySettings::MenuHeight;
    icon->setScaleX(size.height / size.width * 0.35f * mh / size.width);
    icon->setScaleY(0.35f * mh / size.height);
}

static void rememberIconSize(const Sprite* icon) {
    // These are global values, shared by all popups. matchLastIconSize reads them later, so a row
    // with an icon that is added here sets the icon size of multi-line rows added after it. The
    // bounding box is used so that the icon's scale counts.
    DisplaySettings::GlobalIconWidth = icon->getBoundingBox().size.width;
    DisplaySettings::GlobalIconHeight = icon->getBoundingBox().size.height;
}

int Popup::AddSingleRoundedNode(const std::string& background, const std::string& text,
                                const std::string& edgeFrame, _textProperties& style, Sprite* icon,
                                const std::string& arrow, _typeClip clip, const Color3B& color,
                                bool enabled) {
    Label* label = PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset);
    Sprite* sprite = newRowSprite(background, color, kRowItem);
    Sprite* edges[2] = {PopupRowPieces::LoadImage(edgeFrame), PopupRowPieces::LoadImage(edgeFrame)};
    if (!label || !sprite || !edges[0] || !edges[1]) return -1;
    Sprite* arrowIcon = nullptr;
    if (!arrow.empty() && !(arrowIcon = PopupRowPieces::LoadImage(arrow))) return -1;
    const int h = static_cast<int>(DisplaySettings::MenuHeight);
    const float W = static_cast<float>(m_popupWidth);
    const float e = edges[0]->getContentSize().width;
    PopupRowPieces::SetTextureRect(sprite, W - 2 * e, static_cast<float>(h));
    sprite->setPositionX(e);
    // The edges stand outside the body, anchored at the middle of their lower side. With a width
    // of 300 and edges of 10 the body is 280 wide, and the middles at -5 and 285 make the edges
    // cover -10 to 0 and 280 to 290 in the body's space.
    const float xs[2] = {-e / 2, sprite->getContentSize().width + e / 2};
    for (int i = 0; i < 2; ++i) {
        // The frame is used as it is for the right end and mirrored for the left.
        edges[i]->setFlippedX(i == 0);
        edges[i]->setAnchorPoint(Vec2(0.5f, 0));
        edges[i]->setPosition(xs[i], 0);
        edges[i]->setScaleY(h / edges[i]->getContentSize().height);
        // The tag marks the pieces as part of the row: the tint helpers of the touch code are
        // given only the row sprite and colour such pieces along with it.
        sprite->addChild(edges[i], 0, PopupRowPieces::kEdgePiece);
    }
    if (icon) {
        placeLeftIcon(sprite, icon, h, color);
        rememberIconSize(icon);
    }
    if (arrowIcon) {
        scaleRightIcon(arrowIcon);
        arrowIcon->setAnchorPoint(Vec2(1, 0.5f));
        // The arrow is anchored at its right middle, so this x is where it ends.
        arrowIcon->setPosition(
            static_cast<float>(static_cast<int>(W - 1.4f * DisplaySettings::DoubleMarginX)),
            static_cast<float>(h / 2));
        arrowIcon->setColor(color);
        sprite->addChild(arrowIcon);
    }
    MenuItem* item = MakeRowItem(sprite, clip, clip == kClipBottom || clip == kClipAll);
    if (!item) return -1;
    if (icon) {
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(
            icon->getPositionX() + icon->getContentSize().width + 3 * DisplaySettings::DefaultMarginX,
            static_cast<float>(h / 2));
    } else {
        label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    }
    item->addChild(label);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

// The corner or edge pieces of clip 2 and 3; answers their width (0 without), negative when missing.
static float iconRowBackground(Sprite* sprite, _typeClip clip, const std::string& background, int width,
                               int h) {
    // Callers give up the row on a negative answer. A positive one also tells them how far the
    // sprite begins inside its item, which they need to place what must line up with the item's
    // right end.
    if (clip == kClipAll)
        return PopupRowPieces::AddSideEdgeSet(sprite, static_cast<float>(width), static_cast<float>(h),
                                              background);
    if (clip == kClipBottom)
        return PopupRowPieces::AddBottomCornerSet(sprite, static_cast<float>(width), static_cast<float>(h));
    PopupRowPieces::SetTextureRect(sprite, static_cast<float>(width), static_cast<float>(h));
    return 0;
}

// The text and its grey subtitle beside a left icon, or centred without one.
struct IconRowText {
    Label* label = nullptr;
    Label* subtitle = nullptr;
};

static void placeIconRowText(MenuItem* item, const IconRowText& text, bool hasSubtitle, bool hasIcon,
                             float textX, int width, int h) {
    // With a subtitle the two texts share the middle. For h 50, a subtitle 8 high and a double
    // margin of 6 the text goes to 25 + 0.25 * 14 = 28.5 and the subtitle 6 lower, to 22.5.
    // Without a subtitle the text stands at 25.
    const int mid = h / 2;
    const float subtitleHeight = text.subtitle->getContentSize().height;
    const float labelY = hasSubtitle ? mid + 0.25f * (subtitleHeight + DisplaySettings::DoubleMarginY)
                                     : static_cast<float>(mid);
    if (hasIcon) {
        text.label->setAnchorPoint(Vec2(0, 0.5f));
        text.label->setPosition(textX, labelY);
    } else {
        text.label->setPosition(static_cast<float>(width / 2), labelY);
    }
    text.subtitle->setAnchorPoint(Vec2(0, 0.5f));
    text.subtitle->setPosition(hasIcon ? textX : static_cast<float>(width / 2),
                               labelY - DisplaySettings::DoubleMarginY);
    item->addChild(text.label);
    item->addChild(text.subtitle);
}

static Label* subtitleLabel(const std::string& subtitle) {
    Label* label = PopupRowPieces::MakeLabel(subtitle, Fonts::GOTHAMNARROW_MEDIUM, 7, Size::ZERO, 0);
    if (!label) return nullptr;
    label->setTextColor(DisplaySettings::ColorLightGray);
    // An empty subtitle still yields a label, so a null answer means failure and nothing else. Its
    // size is set to zero so that it takes no room.
    if (subtitle.empty()) label->setContentSize(Size::ZERO);
    return label;
}

static void placeRightIcon(Sprite* sprite, Sprite* icon, int width, int h, float pieces,
                           const Color3B& colour) {
    scaleRightIcon(icon);
    icon->setAnchorPoint(Vec2(1, 0.5f));
    // The icon is a child of the row sprite, which the pieces have moved right, so the same
    // distance is taken off again. With a width of 300, a double margin of 8 and pieces of 10 the
    // icon ends at 286 in the sprite, which is 296 in the item, as in a row without pieces.
    const float x = pieces > 0 ? static_cast<int>(width - 0.5f * DisplaySettings::DoubleMarginX) - pieces
                               : width - 0.5f * DisplaySettings::DoubleMarginX;
    icon->setPosition(x, static_cast<float>(h / 2));
    icon->setColor(colour);
    sprite->addChild(icon);
}

int Popup::AddItemWithTextAndIcons(const std::string& background, const std::string& text,
                                   const std::string& subtitle, _textProperties& style,
                                   const std::string& leftIcon, const std::string& rightIcon, _typeClip clip,
                                   const Color3B& color, bool enabled) {
    IconRowText texts{PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset),
                      subtitleLabel(subtitle)};
    Sprite* sprite = newRowSprite(background, color, kRowItem);
    if (!texts.label || !texts.subtitle || !sprite) return -1;
    Sprite* left = nullptr;
    Sprite* right = nullptr;
    if (!leftIcon.empty() && !(left = PopupRowPieces::LoadImage(leftIcon))) return -1;
    if (!rightIcon.empty() && !(right = PopupRowPieces::LoadImage(rightIcon))) return -1;
    const int h = static_cast<int>(DisplaySettings::MenuHeight);
    const float pieces = iconRowBackground(sprite, clip, background, m_popupWidth, h);
    if (pieces < 0) return -1;
    float textX = 0;
    if (left) {
        placeLeftIcon(sprite, left, h, color);
        // Of the icons given by name here, only the add-game icon sets the size that later
        // multi-line rows copy. Add that row before the rows that should match it.
        if (leftIcon == "button_icon_addgame.png") rememberIconSize(left);
        textX = left->getPositionX() + left->getContentSize().width + DisplaySettings::DefaultMarginX;
    }
    if (right) placeRightIcon(sprite, right, m_popupWidth, h, pieces, color);
    // Rows with corner or side pieces already have their rounded shape, so they go into a plain
    // item; for the other clips the clipper shapes the row.
    MenuItem* item = MakeRowItem(sprite, clip, clip == kClipBottom || clip == kClipAll);
    if (!item) return -1;
    placeIconRowText(item, texts, !subtitle.empty(), left != nullptr, textX, m_popupWidth, h);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddItemWithTextAndIcons(const std::string& background, const std::string& text,
                                   const std::string& subtitle, _textProperties& style, Sprite* icon,
                                   const std::string& rightIcon, _typeClip clip, const Color3B& color,
                                   bool enabled) {
    IconRowText texts{PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset),
                      subtitleLabel(subtitle)};
    Sprite* sprite = newRowSprite(background, color, kRowItem);
    if (!texts.label || !texts.subtitle || !sprite) return -1;
    Sprite* right = nullptr;
    if (!rightIcon.empty() && !(right = PopupRowPieces::LoadImage(rightIcon))) return -1;
    const int h = static_cast<int>(DisplaySettings::MenuHeight);
    const float pieces = iconRowBackground(sprite, clip, background, m_popupWidth, h);
    if (pieces < 0) return -1;
    float textX = 0;
    if (icon) {
        // The icon fills a square as high as the row less one double margin: for h 50 and a margin
        // of 8 it is drawn 42 by 42.
        const float side = h - DisplaySettings::DoubleMarginX;
        icon->setScale(side / icon->getContentSize().width, side / icon->getContentSize().height);
        icon->setPosition(static_cast<float>(static_cast<int>(3.5f * DisplaySettings::DefaultMarginX)),
                          static_cast<float>(h / 2));
        icon->setColor(color);
        sprite->addChild(icon);
        // The bounding box counts the scale and anchor just set, so the text starts half a double
        // margin after the icon as it is drawn, whatever the picture's own size.
        textX = icon->getBoundingBox().getMaxX() + 0.5f * DisplaySettings::DoubleMarginX;
    }
    if (right) placeRightIcon(sprite, right, m_popupWidth, h, pieces, color);
    MenuItem* item = MakeRowItem(sprite, clip, clip == kClipBottom || clip == kClipAll);
    if (!item) return -1;
    // The texts hang on the item, the icon on the row picture, which the edge pieces move right inside
    // the item: measured from the picture alone, the text began on the icon.
    if (icon) textX += sprite->getPositionX();
    placeIconRowText(item, texts, !subtitle.empty(), icon != nullptr, textX, m_popupWidth, h);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddItemWithTextAndIcons(const std::string& background, const std::string& text,
                                   _textProperties& style, Sprite* icon, const std::string& rightIcon,
                                   _typeClip clip, const Color3B& color, bool enabled) {
    Label* label = PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset);
    Sprite* sprite = newRowSprite(background, color, kRowItem);
    if (!label || !sprite) return -1;
    Sprite* right = nullptr;
    if (!rightIcon.empty() && !(right = PopupRowPieces::LoadImage(rightIcon))) return -1;
    // In this variant the row's height follows its text, twice the label's height, and not the
    // menu height as in the other two. The icon sizes are derived from it, so a larger font makes
    // them larger too.
    const int h = static_cast<int>(2 * label->getContentSize().height);
    if (iconRowBackground(sprite, clip, background, m_popupWidth, h) < 0) return -1;
    const float u = 0.6f * h;
    Sprite* icons[2] = {icon, right};
    for (int i = 0; i < 2; ++i) {
        // Either icon may be absent; the row then simply has none on that side.
        if (!icons[i]) continue;
        const Size size = icons[i]->getContentSize();
        const float scaledWidth = u * size.height / size.width;
        icons[i]->setScale(scaledWidth / size.width, u / size.height);
        icons[i]->setAnchorPoint(Vec2(0, 0.5f));
        const float x = i == 0 ? static_cast<int>(0.25f * scaledWidth)
                               : static_cast<int>(m_popupWidth - 0.5f * DisplaySettings::DoubleMarginX);
        icons[i]->setPosition(x, static_cast<float>(h / 2));
        icons[i]->setColor(color);
        sprite->addChild(icons[i]);
    }
    MenuItem* item = MakeRowItem(sprite, clip, clip == kClipBottom);
    if (!item) return -1;
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

// --- Input and choice rows ---

int Popup::AddItemWithButtonsLeftRight(const std::string&, const std::string& leftText,
                                       const std::string& rightText, _typeClip clip, const Color4B& leftColor,
                                       const Color4B& rightColor, float leftFontSize, float rightFontSize,
                                       const std::string& leftFont, const std::string& rightFont,
                                       const Color3B&) {
    // The row sprite is the divider itself. The two cells cover it except for a gap of one point
    // between them, where its shadow colour shows through as a line.
    Sprite* sprite =
        newRowSprite("left_stretcher.png", rgb(DisplaySettings::ColorDividerShadow), kRowButtons);
    if (!sprite) return -1;
    const float h = 1.2f * DisplaySettings::MenuHeight;
    bool plain = false;
    if (clip == kClipBottom) {
        if (PopupRowPieces::AddBottomCornerSet(sprite, static_cast<float>(m_popupWidth), h) < 0) return -1;
        plain = true;
    } else {
        PopupRowPieces::SetTextureRect(sprite, static_cast<float>(m_popupWidth), h);
    }
    MenuItem* item = MakeRowItem(sprite, clip, plain);
    if (!item) return -1;
    CreateHorizontalItems(item, 2, static_cast<float>(m_popupWidth), h, clip, Color3B::WHITE);
    // The row picture is child 0 of the item and the cells follow as 1 and 2. More than two
    // children means that both cells were made; if a cell's background is missing, the labels are
    // left out and no index can run past the end. Nothing else may be added to the item before
    // this point, or the texts would land on the wrong children.
    if (item->getChildrenCount() > 2) {
        const std::string* texts[2] = {&leftText, &rightText};
        const std::string* fonts[2] = {&leftFont, &rightFont};
        const float sizes[2] = {leftFontSize, rightFontSize};
        const Color4B colours[2] = {leftColor, rightColor};
        for (int i = 0; i < 2; ++i) {
            Node* cell = item->getChildren().at(i + 1);
            Label* label = PopupRowPieces::MakeLabel(*texts[i], *fonts[i], static_cast<int>(sizes[i]),
                                                     cell->getContentSize(), 1, false, 1);
            // A label that cannot be made leaves its cell blank; the cell still answers taps.
            if (!label) continue;
            label->setTextColor(colours[i]);
            label->setAnchorPoint(Vec2::ZERO);
            label->setPosition(Vec2::ZERO);
            cell->addChild(label);
        }
    }
    const int tag = NextTag();
    finishItem(item, tag, true);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddItemWithTextAndRadioCheckIcon(const std::string& background, const std::string& text,
                                            _textProperties& style, const std::string& checkMark,
                                            bool selected, _typeClip clip, const Color3B& color, bool enabled,
                                            bool systemFont) {
    Label* label = PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset, systemFont);
    Sprite* sprite = newRowSprite(background, color, kRowRadio);
    if (!label || !sprite) return -1;
    Sprite* mark = nullptr;
    if (!checkMark.empty() && !(mark = PopupRowPieces::LoadImage(checkMark))) return -1;
    // The row is three times as high as its text. The mark takes 0.6 of that: with a label 20
    // high, h is 60 and a square mark is drawn 36 by 36.
    const int h = static_cast<int>(3 * label->getContentSize().height);
    bool ok = true;
    const bool plain = usualBackground(sprite, clip, m_popupWidth, static_cast<float>(h), &ok);
    if (!ok) return -1;
    if (mark) {
        const float u = 0.6f * h;
        const Size size = mark->getContentSize();
        const float markWidth = u * size.height / size.width;
        mark->setScale(markWidth / size.width, u / size.height);
        mark->setAnchorPoint(Vec2(0, 0.5f));
        mark->setPosition(static_cast<float>(static_cast<int>(m_popupWidth - markWidth)),
                          static_cast<float>(h / 2));
        // The mark is added even when it is hidden, because selecting the row later only switches
        // its visibility. A row without a mark image is never treated as a radio row by
        // ChooseAction.
        mark->setVisible(selected);
        sprite->addChild(mark, 0, kActionRadio);
    }
    MenuItem* item = MakeRowItem(sprite, clip, plain);
    if (!item) return -1;
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

// Both toggle icons at the row's right, one of them shown; none when a name is missing.
static bool addToggleIcons(Sprite* sprite, const std::string& offIcon, const std::string& onIcon, bool on,
                           int width, int h) {
    if (offIcon.empty() || onIcon.empty()) return true;
    Sprite* onSprite = PopupRowPieces::LoadImage(onIcon);
    Sprite* offSprite = PopupRowPieces::LoadImage(offIcon);
    if (!onSprite || !offSprite) return false;
    Sprite* icons[2] = {onSprite, offSprite};
    for (int i = 0; i < 2; ++i) {
        // The switch fits in its row whatever the size of its picture.
        const float iconHeight = icons[i]->getContentSize().height;
        // The icon is only shrunk, never enlarged: in a row 50 high a picture 80 high is scaled by
        // 0.5 to 40, and one 30 high keeps its size.
        if (iconHeight > 0.8f * h) icons[i]->setScale(0.8f * h / iconHeight);
        icons[i]->setAnchorPoint(Vec2(1, 0.5f));
        icons[i]->setPosition(width - 0.5f * DisplaySettings::DefaultMarginX, static_cast<float>(h / 2));
        // Exactly one of the two must be visible at the start. A tap flips both, so if they began
        // alike they would stay alike and the switch would show both states or none.
        icons[i]->setVisible(i == 0 ? on : !on);
        sprite->addChild(icons[i], 0, i == 0 ? kActionToggleOn : kActionToggleOff);
    }
    return true;
}

int Popup::AddItemWithTextAndToggleIcon(const std::string& background, const std::string& text,
                                        _textProperties& style, const std::string& offIcon,
                                        const std::string& onIcon, bool on, _typeClip clip,
                                        const Color3B& color, bool enabled) {
    Label* label = PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset);
    Sprite* sprite = newRowSprite(background, color, kRowToggle);
    if (!label || !sprite) return -1;
    // The row is twice the text's height, and the switch icons are limited by that, so the height
    // must be known before they are added.
    const int h = static_cast<int>(2 * label->getContentSize().height);
    PopupRowPieces::SetTextureRect(sprite, static_cast<float>(m_popupWidth), static_cast<float>(h));
    if (!addToggleIcons(sprite, offIcon, onIcon, on, m_popupWidth, h)) return -1;
    MenuItem* item = MakeRowItem(sprite, clip, false);
    if (!item) return -1;
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    item->addChild(label);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddItemWithMultilineTextAndToggleIcon(const std::string& background, _multiLineItemText texts,
                                                 const std::string& offIcon, const std::string& onIcon,
                                                 bool on, _typeClip clip, const Color3B& color,
                                                 bool enabled) {
    const std::string* lines[3] = {&texts.line1, &texts.line2, &texts.line3};
    const _textProperties* styles[3] = {&texts.line1Style, &texts.line2Style, &texts.line3Style};
    Label* labels[3] = {nullptr, nullptr, nullptr};
    float heights[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (lines[i]->empty()) continue;
        _textProperties style = *styles[i];
        // All three lines share the first line's shadow colour. The style is copied first so that
        // the caller's texts stay as they are.
        style.shadowColor = texts.line1Style.shadowColor;
        labels[i] = PopupRowPieces::RowLabel(*lines[i], style, Size::ZERO, 0, m_shadowOffset);
        if (!labels[i]) return -1;
        labels[i]->setAnchorPoint(Vec2(0, 1));
        heights[i] = labels[i]->getContentSize().height * labels[i]->getScaleY();
    }
    Sprite* sprite = newRowSprite(background, color, kRowToggle);
    if (!sprite) return -1;
    const int h = static_cast<int>(DisplaySettings::MenuActionButtonHeight);
    if (iconRowBackground(sprite, clip, background, m_popupWidth, h) < 0) return -1;
    if (!addToggleIcons(sprite, offIcon, onIcon, on, m_popupWidth, h)) return -1;
    // The lines hang from their tops and are centred as a block: in a row 60 high, three lines of
    // 12 leave 24, so the tops are at 48, 36 and 24. The distance from one line to the next is the
    // first line's height.
    float y = h - (h - (heights[0] + heights[1] + heights[2])) / 2;
    for (int i = 0; i < 3; ++i) {
        if (labels[i]) {
            labels[i]->setPosition(1.5f, y);
            sprite->addChild(labels[i]);
        }
        if (i < 2) y -= heights[0];
    }
    MenuItem* item = MakeRowItem(sprite, clip, clip == kClipBottom || clip == kClipAll);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddClickableText(const std::string& background, const std::string& text, _textProperties& style,
                            _typeClip clip, const Color3B& color, bool enabled, float heightFactor) {
    Label* label = PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset);
    // The row has the type of a header with options, so it is neither tinted nor given the press
    // sound of an item, yet its children are tested. That test is what lets a tap on the text be
    // told from one beside it.
    Sprite* sprite = newRowSprite(background, color, kRowHeaderWithOptions);
    if (!label || !sprite) return -1;
    const float factor = heightFactor > 0 ? heightFactor : 2;
    const int h = static_cast<int>(factor * label->getContentSize().height);
    PopupRowPieces::SetTextureRect(sprite, static_cast<float>(m_popupWidth), static_cast<float>(h));
    // The text ends one double margin before the row's right end: with a width of 300, a label of
    // 60 and a margin of 8 its middle is at 262 and its end at 292. It hangs on the sprite because
    // ChooseAction searches the sprite's children.
    label->setPosition(m_popupWidth - label->getContentSize().width / 2 - DisplaySettings::DoubleMarginX,
                       static_cast<float>(h / 2));
    sprite->addChild(label, 0, kActionClickableText);
    MenuItem* item = MakeRowItem(sprite, clip, false);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddEditControl(const std::string& background, const std::string&, const std::string& placeholder,
                          _textProperties& style, _typeClip clip, ui::EditBox::InputMode inputMode,
                          const Color3B& color, const Color3B&, bool password, float heightFactor,
                          _typePadding placement) {
    Sprite* sprite = newRowSprite(background, color, kRowEdit);
    ui::Scale9Sprite* frame = ui::Scale9Sprite::createWithSpriteFrameName("edit_box_sprite.png");
    if (!frame) log("Popup: no sprite frame named \"edit_box_sprite.png\"");
    if (!sprite || !frame) return -1;
    // The box is nine tenths of the popup wide and one unit high: for a popup of 304 it is 274 by
    // 33. The division is done in whole numbers.
    const Size boxSize(static_cast<float>(m_popupWidth - m_popupWidth / 10),
                       static_cast<float>(m_editBoxUnit));
    ui::EditBox* box = ui::EditBox::create(boxSize, frame);
    if (!box) return -1;
    box->setFontSize(style.fontSize);
    box->setDelegate(this);
    // With swallowing off, a touch on the box also goes on to the listeners after it.
    box->setSwallowTouches(false);
    box->setFontColor(Color3B(51, 51, 51));
    box->setPlaceholderFontSize(style.fontSize);
    box->setPlaceholderFontColor(style.color);
    box->setPlaceHolder(placeholder.c_str());
    box->setInputMode(inputMode);
    box->setInputFlag(ui::EditBox::InputFlag::CAPITALIZE_SENTENCES);
    box->setAnchorPoint(Vec2(0.5f, 0.5f));
    box->setMaxLength(100);
    box->setReturnType(ui::EditBox::KeyboardReturnType::DONE);
    // This has to follow the flag set above: the box keeps one input flag, and the later call
    // replaces the earlier. The other way round, a password would be shown as it is typed.
    if (password) box->setInputFlag(ui::EditBox::InputFlag::PASSWORD);

    // A factor of 0 or below would divide by zero: it counts as 1.
    const float factor = heightFactor > 0 ? heightFactor : 1;
    // This is the growth factor when the spare room is kept on one side only: half of what the
    // factor adds. A factor of 2 gives 1.5, and one of 1 or less gives 1, so the row is never
    // lower than the box.
    const float g = factor <= 1 ? 1 : (factor - 1) * 0.5f + 1;
    const float boxHeight = boxSize.height;
    int h = static_cast<int>(boxHeight * factor);
    float boxY = static_cast<float>(h / 2);
    if (placement == kPaddingNone) {
        // Without padding the row is just as high as the box, whatever the factor.
        h = static_cast<int>(boxHeight);
        boxY = static_cast<float>(h / 2);
    } else if (placement == kPaddingTop || placement == kPaddingBottom) {
        // For a box 33 high and a factor of 2 the row is 66 / 2 * 1.5 = 49 high. With top
        // placement the box's middle is at 49 - 16.5 = 32.5, so it touches the row's top; with
        // bottom placement it is at 16.5 and touches the bottom.
        h = static_cast<int>(static_cast<int>(boxHeight * factor) / factor * g);
        boxY = placement == kPaddingTop ? h - 0.5f * boxHeight : 0.5f * boxHeight;
    }
    bool ok = true;
    const bool plain = usualBackground(sprite, clip, m_popupWidth, static_cast<float>(h), &ok);
    if (!ok) return -1;
    MenuItem* item = MakeRowItem(sprite, clip, plain);
    if (!item) return -1;
    const int tag = NextTag();
    box->setPosition(Vec2(static_cast<float>(m_popupWidth / 2), boxY));
    // The box is given the row's tag as its child tag, and that is how GetEditText and SetEditText
    // find it from the value returned here.
    item->addChild(box, 0, tag);
    // The item is disabled so that the row itself takes no taps; the box handles its own touches.
    finishItem(item, tag, false);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddNodeItem(const std::string& background, Node* node, _typeClip clip,
                       const Vec2& relativePosition, const Color3B& color, bool enabled) {
    if (!node) return -1;
    // The bounding box counts the node's scale, so a scaled node gets a row that fits it as drawn:
    // 50 high with a margin of 4 gives 58. Scale the node before it is passed in, since the height
    // is fixed here.
    const float h = static_cast<float>(
        static_cast<int>(node->getBoundingBox().size.height + 2 * DisplaySettings::DefaultMarginY));
    return AddNodeItem(background, node, h, clip, relativePosition, color, enabled);
}

int Popup::AddNodeItem(const std::string& background, Node* node, float rowHeight, _typeClip clip,
                       const Vec2& relativePosition, const Color3B& color, bool enabled) {
    if (!node) return -1;
    Sprite* sprite = newRowSprite(background, color, kRowNode);
    if (!sprite) return -1;
    // The background is stretched by scale here instead of being cut to size. Code that measures
    // this row must therefore use the bounding box, as SetRelativePosition and PlaceChildObjects
    // do; the content size is still that of the picture.
    sprite->setScaleX(m_popupWidth / sprite->getContentSize().width);
    sprite->setScaleY(rowHeight / sprite->getContentSize().height);
    MenuItem* item = MakeRowItem(sprite, clip, false);
    if (!item) return -1;
    const int tag = NextTag();
    // The node also gets the row's tag as its child tag, so it can be fetched from the item with
    // the returned value.
    item->addChild(node, 0, tag);
    SetRelativePosition(sprite, node, relativePosition);
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

int Popup::AddItemWithCustomButton(const std::string& background, CustomButton* button, _typeClip clip,
                                   const Vec2& relativePosition, bool enabled) {
    if (!button) return -1;
    Sprite* sprite = newRowSprite(background, Color3B::WHITE, kRowItem);
    if (!sprite) return -1;
    // The button gets a double margin above and below: 30 high with a margin of 6 makes a row of
    // 42.
    const int h = static_cast<int>(button->getBoundingBox().size.height + 2 * DisplaySettings::DoubleMarginY);
    const float W = static_cast<float>(m_popupWidth);
    float pieces = 0;
    // The top and bottom clips each have a corner set, and a negative answer from either gives up
    // the row. Other clips keep 0 and the full width.
    if (clip == kClipBottom)
        pieces = PopupRowPieces::AddBottomCornerSet(sprite, W, static_cast<float>(h));
    else if (clip == kClipTop)
        pieces = PopupRowPieces::AddTopCornerSet(sprite, W, static_cast<float>(h));
    else
        PopupRowPieces::SetTextureRect(sprite, W, static_cast<float>(h));
    if (pieces < 0) return -1;
    MenuItem* item = MakeRowItem(sprite, clip, false);
    if (!item) return -1;
    item->addChild(button);
    SetRelativePosition(sprite, button, relativePosition);
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(sprite, item);
    return tag;
}

// --- Row queries ---

std::string Popup::GetEditText(int tag) {
    if (tag < 1) return "";
    std::string text;
    // The box is looked up by child tag in each item, and the cast skips items without such a
    // child as well as other nodes that carry the tag. When no box matches, the answer is an empty
    // string, the same as for an empty box.
    for (MenuItem* item : m_rowItems) {
        if (auto* box = dynamic_cast<ui::EditBox*>(item->getChildByTag(tag))) text = box->getText();
    }
    return text;
}

bool Popup::SetEditText(int tag, std::string text) {
    if (tag < 1) return false;
    // This tells the caller whether a box with the tag was found; the text itself may be empty.
    bool set = false;
    for (MenuItem* item : m_rowItems) {
        auto* box = dynamic_cast<ui::EditBox*>(item->getChildByTag(tag));
        if (!box) continue;
        box->setText(text.c_str());
        set = true;
    }
    return set;
}

bool Popup::CheckRadioIcon(int tag) {
    if (tag < 1) return false;
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        // This only shows the mark and hides no other. ChooseAction clears all marks first; a
        // caller that selects a row from code must do the same to keep a single one checked.
        if (fromUserData(m_rowItems.at(i)) != tag) continue;
        if (Node* mark = m_rowSprites.at(i)->getChildByTag(kActionRadio)) mark->setVisible(true);
    }
    return false;
}

void Popup::UncheckAllRadioIcons() {
    // All radio rows of a popup form one group, since this clears the mark in every row that has
    // one.
    for (Sprite* sprite : m_rowSprites) {
        if (Node* mark = sprite->getChildByTag(kActionRadio)) mark->setVisible(false);
    }
}

bool Popup::RemoveSubMenuItemOptions(int tag, bool hideSecondOption, bool hideOptionButton) {
    if (tag < 1) return false;
    // The loop does not stop at the first match, because several rows can carry the same tag: some
    // headers are always given tag 1.
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        if (fromUserData(m_rowItems.at(i)) == tag) HideRowOptions(i, hideSecondOption, hideOptionButton);
    }
    return false;
}

void Popup::RemoveSubMenuItemOptions(const std::unordered_set<int>& tags, bool hideSecondOption,
                                     bool hideOptionButton) {
    if (tags.empty()) return;
    // Each row is checked against the whole set, so one pass over the rows is enough for any
    // number of tags.
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        if (tags.count(fromUserData(m_rowItems.at(i))) != 0)
            HideRowOptions(i, hideSecondOption, hideOptionButton);
    }
}

void Popup::HideRowOptions(ssize_t row, bool hideSecondOption, bool hideOptionButton) {
    // Only visibility changes. The options stay children of the row, so its height and the places
    // of its texts do not move. Either option may be missing.
    Sprite* sprite = m_rowSprites.at(row);
    Node* second = sprite->getChildByTag(kActionSecondOption);
    if (hideSecondOption && second && !sprite->getChildByTag(kNoSecondOptionMarker))
        second->setVisible(false);
    Node* option = sprite->getChildByTag(kActionOptionButton);
    if (hideOptionButton && option) option->setVisible(false);
}

void Popup::SetModalEnabled(bool modal) {
    // The flag is read at each new touch, so it can be changed while the popup is open. A modal
    // popup claims touches beside its rows as well.
    m_modal = modal;
}

bool Popup::GetModalEnabled() {
    return m_modal;
}

Menu* Popup::GetPopup() {
    // The menu is made by CreatePopup, so this is of use only after that call. The builder adds
    // the menu to no parent; that is left to the caller.
    return m_menu;
}

int Popup::GetBeginTopPos() {
    return m_topPos;
}

void Popup::SetBeginTopPos(int top) {
    // The start position is read when the rows are laid out, so a change made after CreatePopup
    // moves nothing.
    m_topPos = top;
}

void Popup::SetBeginLeftPos(int left) {
    m_leftPos = left;
}

bool Popup::getIsSoundEnabled() {
    return m_soundEnabled;
}

void Popup::setIsSoundEnabled(bool enabled) {
    m_soundEnabled = enabled;
}

Size Popup::GetPopupSize() {
    // The height is added up while CreatePopup lays out the rows and is not known before. The
    // width is fixed from construction on.
    return Size(static_cast<float>(m_popupWidth), m_totalHeight);
}

void Popup::SetRelativePosition(Node* frame, Node* node, const Vec2& relative) {
    // The relative position runs from 0 to 1 between the margins. In a frame of 300 by 60 with
    // margins of 4, (0, 0) gives (4, 4), (0.5, 0.5) gives (150, 30) and (1, 1) gives (296, 56).
    // The node's own anchor point decides which part of it lands there.
    const Size size = frame->getBoundingBox().size;
    const float mx = DisplaySettings::DefaultMarginX;
    const float my = DisplaySettings::DefaultMarginY;
    node->setPosition((size.width - 2 * mx) * relative.x + mx, (size.height - 2 * my) * relative.y + my);
}

// --- Cells and rounded backgrounds ---

ui::Scale9Sprite* Popup::CreateClippedBg(bool bottomLeft, bool topLeft, bool topRight, bool bottomRight) {
    SpriteFrame* whole = SpriteFrameCache::getInstance()->getSpriteFrameByName("bg_round_white.png");
    if (!whole) {
        log("Popup: no sprite frame named \"bg_round_white.png\"");
        return nullptr;
    }
    const Rect image = whole->getRectInPixels();
    const float hw = image.size.width / 2;
    const float hh = image.size.height / 2;
    // The image is treated as four quarters with one round corner each, and only the halves that
    // hold an asked-for corner are kept. For an image of 40 by 40 and the bottom-left corner
    // alone, the cut is 20 by 20 and starts 20 down, since texture rows are counted from the top.
    const bool left = bottomLeft || topLeft;
    const bool right = topRight || bottomRight;
    const bool top = topLeft || topRight;
    const bool bottom = bottomLeft || bottomRight;
    float width = (left ? hw : 0) + (right ? hw : 0);
    float height = (top ? hh : 0) + (bottom ? hh : 0);
    // Without any corner on an axis, one pixel from the image's middle is enough: the sprite is
    // stretched to the cell's size anyway.
    if (width == 0) width = 1;
    if (height == 0) height = 1;
    // A frame of its own: the cached one keeps the whole image for the next call.
    const Rect cut(image.origin.x + (left ? 0 : hw), image.origin.y + (top ? 0 : hh), width, height);
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(whole->getTexture(), cut, false, Vec2::ZERO, Size(width, height));
    ui::Scale9Sprite* sprite = frame ? ui::Scale9Sprite::createWithSpriteFrame(frame) : nullptr;
    if (!sprite) return nullptr;
    // The cut was measured in pixels, while the cap insets are given in points, so they are
    // divided by the scale factor. The stretched part is a single pixel; for one corner it lies at
    // the side away from the rounding, so that the corner itself keeps its shape.
    const float scale = Director::getInstance()->getContentScaleFactor();
    sprite->setCapInsets(
        Rect((left ? width - 1 : 0) / scale, (top ? height - 1 : 0) / scale, 1 / scale, 1 / scale));
    return sprite;
}

void Popup::CreateHorizontalItems(Node* parent, int count, float width, float height, _typeClip clip,
                                  const Color3B&) {
    if (!parent || count < 1) return;
    // One point is left free between neighbours. Two cells in a width of 301 are 150 wide each and
    // start at 0 and 151, so the last one ends at 301.
    const float cellWidth = (width - (count - 1)) / count;
    const bool roundTop = clip == kClipTop || clip == kClipAll;
    const bool roundBottom = clip == kClipBottom || clip == kClipAll;
    for (int i = 0; i < count; ++i) {
        // Only the outer corners are rounded: the first cell gets the left ones, the last the
        // right ones, and a single cell counts as both.
        const bool first = i == 0;
        const bool last = i == count - 1;
        ui::Scale9Sprite* cell =
            CreateClippedBg(first && roundBottom, first && roundTop, last && roundTop, last && roundBottom);
        // A cell whose background is missing is skipped without a word to the caller, so code that
        // goes on to use the cells must check how many were made.
        if (!cell) continue;
        cell->setAnchorPoint(Vec2::ZERO);
        cell->setScale9Enabled(true);
        cell->setContentSize(Size(cellWidth, height));
        // The touch code recognises cells by this value in their user data. It sits where rows
        // keep their type, because a pressed cell takes the row's place as the pressed node.
        cell->setUserData(asUserData(kActionButtonCell));
        const Vec2 anchor = cell->getAnchorPoint();
        cell->setPosition(i + cellWidth * i + cellWidth * anchor.x, anchor.y * height);
        parent->addChild(cell);
    }
}

// --- Building the menu ---

void Popup::CreatePopup() {
    // The rows must be complete by now: a row added later would get neither a place nor a parent,
    // yet the touch loops would still visit it. The menu is autoreleased, so the caller has to add
    // it to a parent before the frame ends, or it is gone.
    m_menu = Menu::createWithArray(m_rowItems);
    m_menu->setPosition(Vec2::ZERO);
    PlaceChildObjects();
    auto* listener = EventListenerTouchOneByOne::create();
    // A touch that onTouchBegan claims is kept from the listeners after this one, and so from what
    // lies behind the popup.
    listener->setSwallowTouches(true);
    // The three handlers hold a bare pointer to the builder, which must therefore live as long as
    // the menu can receive touches.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    // The listener is tied to the menu: it works while the menu is in the running scene, takes its
    // order from the menu's place there and is removed together with it.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, m_menu);
    RegisterForForeground();
}

void Popup::RegisterForForeground() {
    EventManager::GetInstance()->RegisterForEvent(this, &Popup::callbackfunc);
    m_foregroundRegistered = true;
}

// A strip of shadow across the popup's top or bottom edge.
static void addShadowStrip(Menu* menu, int innerWidth, float x, float y, bool flipped) {
    Sprite* strip = PopupRowPieces::LoadImage("main_shadow_stretcher.png");
    // The shadow is decoration only, so without its image the popup is built all the same.
    if (!strip) return;
    strip->setAnchorPoint(Vec2(0, 0.5f));
    strip->setScaleX(innerWidth / strip->getContentSize().width);
    if (flipped) strip->setScaleY(-1);
    strip->setPosition(x, y);
    // The z-order of -1 puts the strip behind the rows.
    menu->addChild(strip, -1);
}

void Popup::PlaceChildObjects() {
    Sprite* corner = PopupRowPieces::LoadImage("main_shadow_corner.png");
    // The corner image is never shown here; only half of its width is used, to start the strips a
    // little inside the popup's left end.
    const float shadowX = m_leftPos + (corner ? corner->getContentSize().width / 2 : 0);
    addShadowStrip(m_menu, m_innerWidth, shadowX, static_cast<float>(m_topPos - 1), false);
    m_totalHeight = 0;
    float y = static_cast<float>(m_topPos);
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        // The sprite's bounding box is the row's height as drawn, so node rows, whose background
        // is stretched by scale, count in full.
        const float h = m_rowSprites.at(i)->getBoundingBox().size.height;
        // The item is anchored at its lower-left corner, so y goes down by the row's height before
        // the item is placed. From a top of 400, rows of 40 and 30 stand at 360 and 330, and the
        // total height is 70.
        y -= h;
        m_rowItems.at(i)->setPosition(static_cast<float>(m_leftPos), y);
        m_totalHeight += h;
    }
    // By now y is the bottom of the last row. The strip reaches one point into the popup, as the
    // top one does, so no gap can show between them.
    addShadowStrip(m_menu, m_innerWidth, shadowX, y + 1, true);
}

// --- Touches ---

// Where the row sprite is drawn: rows with corner or edge pieces move it right inside its item.
Rect Popup::HitBox(ssize_t row) const {
    // The box is in the item's space, so its origin is added to the item's place in the menu
    // before it is converted. An item at (8, 360) whose sprite starts 10 further right gives (18,
    // 360). The size is copied as it is, which holds while the menu and its parents are not
    // scaled.
    const Rect box = m_rowSprites.at(row)->getBoundingBox();
    const Vec2 origin = m_menu->convertToWorldSpace(m_rowItems.at(row)->getPosition() + box.origin);
    return Rect(origin, box.size);
}

Node* Popup::CellUnder(MenuItem* item, const Vec2& pointInItem) const {
    for (Node* child : item->getChildren()) {
        // The cells are children of the item and not of the row sprite, so the point must be in
        // the item's space. In the gap between two cells the answer is null, and the row itself
        // stays the pressed node.
        if (fromUserData(child) == kActionButtonCell && child->getBoundingBox().containsPoint(pointInItem)) {
            return child;
        }
    }
    return nullptr;
}

bool Popup::onTouchBegan(Touch* touch, Event*) {
    // Each touch starts afresh: pointers left from the last one must not be tinted or reported
    // when this touch misses all rows.
    m_touchHit = false;
    m_pressedNode = nullptr;
    m_pressedItem = nullptr;
    const Vec2 location = touch->getLocation();
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        MenuItem* item = m_rowItems.at(i);
        if (!item->isEnabled() || !HitBox(i).containsPoint(location)) continue;
        Sprite* sprite = m_rowSprites.at(i);
        m_pressedItem = item;
        m_pressedNode = sprite;
        // The row sprite's box lies in the item's space, its children's boxes in its own.
        const Vec2 inSprite = sprite->convertToNodeSpace(location);
        if (sprite->getBoundingBox().containsPoint(item->convertToNodeSpace(location)) && m_callback) {
            const int type = RowType(sprite);
            bool option = false;
            if (answersOptionAreas(type)) {
                const Node* button = sprite->getChildByTag(kActionOptionButton);
                option = button && enlargedBox(button).containsPoint(inSprite);
            }
            // In a button row the cell takes the place of the row as the pressed node, so only the
            // half under the finger is tinted.
            if (type == kRowButtons) {
                if (Node* cell = CellUnder(item, item->convertToNodeSpace(location))) m_pressedNode = cell;
            }
            // Headers make no press sound unless the finger is on their option button. All other
            // enabled rows do.
            if ((type != kRowHeader && type != kRowHeaderWithOptions) || option)
                playTrack(SoundTrackButtonPressed);
        }
        // The colour has to be saved before the tint goes on, since moving, releasing and coming
        // back to the foreground all restore from it. It belongs to the node chosen above, which
        // may be a cell.
        m_savedColour = m_pressedNode->getColor();
        if (RowType(m_pressedNode) >= 2) PopupRowPieces::TintWithEdgePieces(m_pressedNode, kPressedTint);
        m_touchHit = true;
        m_touchMoved = false;
    }
    // A claimed touch is swallowed and followed to its end. An unclaimed one, beside the rows of a
    // popup that is not modal, goes on to what lies behind and brings no further calls here.
    return m_modal || m_touchHit;
}

void Popup::onTouchMoved(Touch* touch, Event*) {
    // Some platforms report moves that go nowhere. Only a real change of place takes the tint off
    // the row.
    if (touch->getLocation() == touch->getPreviousLocation()) return;
    if (m_pressedNode) {
        m_pressedNode->setColor(m_savedColour);
        PopupRowPieces::TintEdgePieces(m_pressedNode, Color3B::WHITE);
    }
    if (m_touchHit) m_touchMoved = true;
    // With the pointer cleared, the colours are restored only once per touch, and a release
    // outside the enabled rows finds nothing to report.
    m_pressedNode = nullptr;
}

_typeofSubMenuItemAction Popup::ChooseAction(int tag, const Vec2& inItem, const Vec2& point) {
    Node* row = m_pressedNode;
    const int type = RowType(row);
    // The pressed node is a button cell, whose user data is this marker and no row type. The row
    // picture is child 0 of the item, so i - 1 gives 0 for the left button and 1 for the right
    // one.
    if (type == kActionButtonCell) {
        const auto& children = m_pressedItem->getChildren();
        for (ssize_t i = 0; i < children.size(); ++i) {
            Node* child = children.at(i);
            if (fromUserData(child) == kActionButtonCell && child->getBoundingBox().containsPoint(inItem)) {
                return static_cast<_typeofSubMenuItemAction>(i - 1);
            }
        }
        return kActionRowBody;
    }
    if (!answersOptionAreas(type)) return kActionRowBody;
    // The areas can overlap, so the order of the tests ranks them: the second option wins over the
    // clickable text, and the option button and then the icon area are tried only when nothing has
    // matched so far.
    _typeofSubMenuItemAction action =
        childContains(row, kActionClickableText, point) ? kActionClickableText : kActionRowBody;
    if (childContains(row, kActionSecondOption, point)) action = kActionSecondOption;
    const Node* button = row->getChildByTag(kActionOptionButton);
    if (action == kActionRowBody && button && enlargedBox(button).containsPoint(point))
        action = kActionOptionButton;
    if (action == kActionRowBody && childContains(row, kActionIconArea, point)) action = kActionIconArea;
    // A tap anywhere in a radio row selects it, so this overrides the areas found above. All marks
    // are cleared first and this one shown after; in the other order it would be hidden again. The
    // callback runs later and so finds the new selection.
    if (row->getChildByTag(kActionRadio)) {
        UncheckAllRadioIcons();
        CheckRadioIcon(tag);
        action = kActionRadio;
    }
    Node* on = row->getChildByTag(kActionToggleOn);
    Node* off = row->getChildByTag(kActionToggleOff);
    // A toggle row switches wherever it is tapped. Flipping both icons keeps exactly one visible.
    // The handler is told only that the row toggled, so it has to know or look up the new state
    // itself.
    if (on && off) {
        on->setVisible(!on->isVisible());
        off->setVisible(!off->isVisible());
        action = kActionToggle;
    }
    return action;
}

void Popup::onTouchEnded(Touch* touch, Event* event) {
    const Vec2 location = touch->getLocation();
    // The row is looked up anew because the release decides: the enabled row under the finger now
    // is the one reported, even if the touch began on another.
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        MenuItem* item = m_rowItems.at(i);
        if (!item->isEnabled() || !HitBox(i).containsPoint(location)) continue;
        Sprite* sprite = m_rowSprites.at(i);
        m_pressedItem = item;
        m_pressedNode = sprite;
        item->setColor(Color3B::WHITE);
        const int type = RowType(sprite);
        if (type == kRowButtons) {
            if (Node* cell = CellUnder(item, item->convertToNodeSpace(location))) m_pressedNode = cell;
        } else if (type >= 2) {
            PopupRowPieces::TintWithEdgePieces(sprite, Color3B::WHITE);
        }
        m_touchHit = true;
        // A release over an enabled row counts as a tap although the finger moved on the way. The
        // flag therefore blocks only a release outside the rows after a move.
        m_touchMoved = false;
    }
    if (m_pressedNode) PopupRowPieces::TintWithEdgePieces(m_pressedNode, m_savedColour);
    // Without a callback nothing is reported, and neither the toggles nor the radio marks change,
    // since ChooseAction is not reached.
    if (!m_touchHit || m_touchMoved || !m_pressedItem || !m_pressedNode || !m_callback) return;
    const int tag = fromUserData(m_pressedItem);
    const Vec2 point = m_pressedItem->convertToNodeSpace(location);
    // The pressed node, be it a row sprite or a cell, has its box in the item's space, so the
    // point is converted to that space for this test.
    if (!m_pressedNode->getBoundingBox().containsPoint(point)) return;
    // The row's option areas are its children: they are tested in its own space.
    const _typeofSubMenuItemAction action =
        ChooseAction(tag, point, m_pressedNode->convertToNodeSpace(location));
    // The type must be read before the callback runs, as the node may be gone afterwards. The rule
    // matches the press: headers stay silent unless their option button was hit.
    const int type = RowType(m_pressedNode);
    const bool releaseSound =
        (type != kRowHeader && type != kRowHeaderWithOptions) || action == kActionOptionButton;
    // The owner may close the popup and delete this builder in its handler: nothing of the builder is
    // read after the call.
    m_callback->OnClickHandler(tag, action, touch, event);
    if (releaseSound) playTrack(SoundTrackButtonReleased);
}

void Popup::callbackfunc(AppWillEnterForegroundEvent*) {
    // No handler for cancelled touches is set on the listener, so a press that is cut off when the
    // user leaves the app would keep its tint. On the way back the saved colour is restored here.
    if (!m_pressedNode) return;
    m_pressedNode->setColor(m_savedColour);
    PopupRowPieces::TintEdgePieces(m_pressedNode, Color3B::WHITE);
}

// --- Multi-line item rows ---

namespace {

// As its value is 2, this type is tinted when pressed. It is not among the types with option
// areas, so a tap on such a row answers as the row body, whichever icon was hit.
constexpr int kRowMultiLine = 2;
// The least side, in points, of a row's small option button.
constexpr float kMinOptionTapSide = 16;
// This type does have option areas: its two buttons are found by their tags on the row sprite.
constexpr int kRowOptions = 8;

// The height is the one drawn, with the scale counted, and a missing node counts as 0 so that sums
// need no extra check.
float heightOf(const Node* node) { return node != nullptr ? node->getContentSize().height * node->getScaleY() : 0; }
// Sizes and places are cut to whole points, towards zero: 9.8 becomes 9 and -9.8 becomes -9.
float trunc0(float value) { return static_cast<float>(static_cast<int>(value)); }

// The three lines of a row: each in its style's font, size and colour, a shadow where its style asks
// for one, in the given shadow colour or else the style's own.
struct MultiLineLabels {
    Label* lines[3] = {nullptr, nullptr, nullptr};

    MultiLineLabels(const _multiLineItemText& texts, float shadowOffset, const Color4B* sharedShadow) {
        const std::string* strings[3] = {&texts.line1, &texts.line2, &texts.line3};
        const _textProperties* styles[3] = {&texts.line1Style, &texts.line2Style, &texts.line3Style};
        // A label is asked for even when its line is empty, so a null entry means failure and not
        // an empty line.
        for (int i = 0; i < 3; ++i) {
            _textProperties style = *styles[i];
            if (sharedShadow != nullptr) style.shadowColor = *sharedShadow;
            lines[i] = PopupRowPieces::RowLabel(*strings[i], style, Size::ZERO, 0, shadowOffset);
        }
    }
    // This must be tested before anchor or addTo, which use the three pointers unchecked.
    bool complete() const { return lines[0] && lines[1] && lines[2]; }
    float h(int i) const { return heightOf(lines[i]); }
    void anchor(const Vec2& point) {
        for (Label* line : lines) line->setAnchorPoint(point);
    }
    // What the y values mean depends on the anchor set before: with a y anchor of 1 they are the
    // tops of the lines, with 0 the bottoms.
    void addTo(Node* parent, float x, const float ys[3]) {
        for (int i = 0; i < 3; ++i) {
            lines[i]->setPosition(x, ys[i]);
            parent->addChild(lines[i]);
        }
    }
};

Sprite* multiLineRowSprite(const std::string& background, const Color3B& colour, int type) {
    Sprite* sprite = PopupRowPieces::LoadImage(background);
    if (!sprite) return nullptr;
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setColor(colour);
    // The type is stored in the same form as newRowSprite stores it, so RowType reads it back in
    // the same way.
    sprite->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(type)));
    return sprite;
}

void makeGrey(Sprite* sprite) {
    // The grey comes from the shader and not from the texture, so a grey icon and a coloured one
    // can share the same picture.
    sprite->setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE));
}

// The bottom corner set in the purple art of the light purple rows, the same shape as the usual one.
float addPurpleCornerSet(Sprite* row, float width, float height) {
    Sprite* strips[2] = {PopupRowPieces::LoadImage("bot_rectangle_purple.png"),
                         PopupRowPieces::LoadImage("bot_rectangle_purple.png")};
    Sprite* corners[2] = {PopupRowPieces::LoadImage("bot_left_corner_purple.png"),
                          PopupRowPieces::LoadImage("bot_left_corner_purple.png")};
    // This check comes before the row is changed, so the caller can still fall back to a plain
    // background of full width.
    if (!strips[0] || !strips[1] || !corners[0] || !corners[1]) return -1;
    const float c = corners[0]->getContentSize().width;
    const float ch = corners[0]->getContentSize().height;
    PopupRowPieces::SetTextureRect(row, width - 2 * c, height);
    row->setPositionX(row->getPositionX() + c);
    const float xs[2] = {-c / 2, row->getContentSize().width + c / 2};
    for (int i = 0; i < 2; ++i) {
        // A corner keeps its own height and a strip fills the rest above it. For a row of 300 by
        // 60 and corners of 10 by 10 the body is 280 wide, the strips cover 10 to 60 and the
        // corners 0 to 10, with their middles at -5 and 285 in the body's space.
        strips[i]->setScaleY((height - ch) / strips[i]->getContentSize().height);
        strips[i]->setAnchorPoint(Vec2(0.5f, 1));
        strips[i]->setPosition(xs[i], height);
        corners[i]->setFlippedX(i == 1);
        corners[i]->setAnchorPoint(Vec2(0.5f, 0));
        corners[i]->setPosition(xs[i], 0);
        row->addChild(strips[i], 0, PopupRowPieces::kEdgePiece);
        row->addChild(corners[i], 0, PopupRowPieces::kEdgePiece);
    }
    return c;
}

// Pieces of clip 3 (side edges) or clip 2 (bottom corners, purple under the purple background), else
// the full width. Answers the width of the pieces, 0 without them.
float multiLineBackground(Sprite* row, _typeClip clip, const std::string& background, int width, float h) {
    // The value stays negative for clips without pieces and when a piece is missing, and both end
    // in the full-width background. A missing image therefore never costs the row here, unlike in
    // iconRowBackground.
    float pieces = -1;
    if (clip == kClipAll) pieces = PopupRowPieces::AddSideEdgeSet(row, static_cast<float>(width), h, background);
    if (clip == kClipBottom) {
        pieces = background == "stretch_light_purple.png" ? addPurpleCornerSet(row, static_cast<float>(width), h)
                                                          : PopupRowPieces::AddBottomCornerSet(row, static_cast<float>(width), h);
    }
    if (pieces >= 0) return pieces;
    PopupRowPieces::SetTextureRect(row, static_cast<float>(width), h);
    return 0;
}

// The same size for a left icon as the add-game icon of the popup's earlier rows.
void matchLastIconSize(Sprite* icon) {
    const Size size = icon->getContentSize();
    // This replaces whatever scale the icon had, on both axes, so it must come after fitLeftIcon.
    // The size is the one rememberIconSize stored last.
    icon->setScale(DisplaySettings::GlobalIconWidth / size.width, DisplaySettings::GlobalIconHeight / size.height);
}

void fitLeftIcon(Sprite* icon, int h) {
    const Size size = icon->getContentSize();
    // One scale for both axes keeps the picture's shape, and the smaller of the two limits is
    // taken. For h 60 and a picture of 40 by 40 they are 1.05 and 1.125, so it is drawn 42 by 42.
    const float scale = std::min(0.7f * h * size.height / size.width / size.width, 0.75f * h / size.height);
    icon->setScale(scale);
}

void addExtraIcon(Sprite* row, const std::string& name, const Sprite* left, int h, float x, int mid) {
    Sprite* extra = name.empty() ? nullptr : PopupRowPieces::LoadIcon(name);
    if (!extra) return;
    // The width is worked out with the left icon's proportions, not its own. Without a left icon
    // it is a square: 42 by 42 in a row 60 high. It is added one z-order higher, so it lies over
    // the left icon.
    const float ratio = left ? left->getContentSize().height / left->getContentSize().width : 1;
    extra->setScale(0.7f * h * ratio / extra->getContentSize().width, 0.7f * h / extra->getContentSize().height);
    extra->setAnchorPoint(Vec2(0, 0.5f));
    extra->setPosition(x, static_cast<float>(mid));
    row->addChild(extra, 1);
}

void addMultiLineRightIcon(Sprite* row, const std::string& name, int width, float pieces, int mid) {
    Sprite* icon = name.empty() ? nullptr : PopupRowPieces::LoadIcon(name);
    if (!icon) return;
    const Size size = icon->getContentSize();
    const float mh = DisplaySettings::MenuHeight;
    icon->setScale(size.height / size.width * 0.35f * mh / size.width, 0.35f * mh / size.height);
    icon->setAnchorPoint(Vec2(1, 0.5f));
    // As the icon hangs on the row sprite, the width of the pieces is taken off to keep its right
    // end at the same distance from the item's end.
    const float x = pieces > 0 ? trunc0(width - 0.5f * DisplaySettings::DoubleMarginX) - pieces
                               : width - 0.5f * DisplaySettings::DoubleMarginX;
    icon->setPosition(x, static_cast<float>(mid));
    row->addChild(icon);
}

}  // namespace

int Popup::AddItemWithMultiText(const std::string& background, _multiLineItemText texts, _typeClip clip,
                                const Color3B& color, bool enabled) {
    const float W = static_cast<float>(m_popupWidth);
    // Only the first line is given a width to wrap in. Its height after wrapping goes into the
    // row's height below, so a long first line makes the row grow; the other two stay on one line
    // each.
    Label* first = PopupRowPieces::RowLabel(texts.line1, texts.line1Style, Size(W - DisplaySettings::DoubleMarginX, 0),
                                            1, m_shadowOffset);
    Label* second = PopupRowPieces::RowLabel(texts.line2, texts.line2Style, Size::ZERO, 0, m_shadowOffset);
    Label* third = PopupRowPieces::RowLabel(texts.line3, texts.line3Style, Size::ZERO, 0, m_shadowOffset);
    Sprite* row = multiLineRowSprite(background, color, kRowMultiLine);
    if (!first || !second || !third || !row) return -1;
    const float H1 = heightOf(first), H2 = heightOf(second);
    // There is one margin above, one after the first line and one below. With a margin of 4 and
    // lines of 20, 10 and 10 the row is 52 high, the tops are at 48, 24 and 14, and the last line
    // ends at 4.
    const float h = trunc0(3 * DisplaySettings::DefaultMarginY + H1 + H2 + heightOf(third));
    bool plain = false;
    // If the corner images are missing, the row falls back to the full width, and the clipper does
    // the rounding.
    if (clip == kClipBottom) plain = PopupRowPieces::AddBottomCornerSet(row, W, h) >= 0;
    if (!plain) PopupRowPieces::SetTextureRect(row, W, h);
    const float y1 = h - DisplaySettings::DefaultMarginY;
    const float y2 = y1 - H1 - DisplaySettings::DefaultMarginY;
    const float ys[3] = {y1, y2, y2 - H2};
    Label* lines[3] = {first, second, third};
    for (int i = 0; i < 3; ++i) {
        lines[i]->setAnchorPoint(Vec2(0.5f, 1));
        lines[i]->setPosition(static_cast<float>(m_popupWidth / 2), ys[i]);
        row->addChild(lines[i]);
    }
    MenuItem* item = MakeRowItem(row, clip, plain);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(row, item);
    return tag;
}

int Popup::AddItemWithMultiTextAndIcons(const std::string& background, _multiLineItemText texts,
                                        const std::string& leftIcon, const std::string& extraIcon,
                                        const std::string& rightIcon, _typeClip clip, const Color3B& color,
                                        bool enabled, bool tall, ui::Widget::TextureResType leftIconType, bool grey) {
    MultiLineLabels labels(texts, m_shadowOffset, &texts.line1Style.shadowColor);
    Sprite* row = multiLineRowSprite(background, color, kRowMultiLine);
    if (!labels.complete() || !row) return -1;
    labels.anchor(Vec2(0, 1));
    const int h = static_cast<int>(tall ? DisplaySettings::MenuActionButtonHeight : DisplaySettings::MenuHeight);
    const int mid = h / 2;
    const float p = multiLineBackground(row, clip, background, m_popupWidth, static_cast<float>(h));
    // This is the left inset of the icons. It is smaller when pieces already push the sprite to
    // the right: for h 60 it is 9 without pieces and 9 - 5 = 4 with pieces of 10.
    const float C = p > 0 ? trunc0(trunc0(0.15f * h) - p / 2) : trunc0(0.15f * h);
    Sprite* left = nullptr;
    if (!leftIcon.empty()) {
        // A frame missing from the bundle gets the shared placeholder; a missing file is left out.
        left = leftIconType == ui::Widget::TextureResType::PLIST ? BundleFrame::SpriteOrPlaceholder(leftIcon)
                                                                  : Sprite::create(leftIcon);
        if (!left) log("Popup: no icon \"%s\"; left out", leftIcon.c_str());
    }
    std::string extra = extraIcon;
    if (left) {
        if (grey) makeGrey(left);
        fitLeftIcon(left, h);
        // The coin icon keeps the size fitted to this row. All others take the remembered size, so
        // that the icons of neighbouring rows match.
        if (leftIcon != "icon_coin_amount4.png") matchLastIconSize(left);
        left->setAnchorPoint(Vec2(0, 0.5f));
        left->setPosition(leftIcon == "button_orange_achievements.png" ? C : 1.5f * C, static_cast<float>(mid));
        row->addChild(left, 0);
        // Here the extra name is a request and not an image. It is cleared so that addExtraIcon
        // does not try to load it, and a small coin is set at the icon's upper right instead.
        if (leftIcon == "button_icon_invite_friend.png" && extraIcon == "show_coin_image") {
            extra.clear();
            if (Sprite* coin = PopupRowPieces::LoadIcon("icon_coin_small.png")) {
                coin->setAnchorPoint(Vec2(0.75f, 0.75f));
                coin->setPosition(left->getPositionX() + left->getContentSize().width,
                                  left->getPositionY() + left->getContentSize().height / 2);
                row->addChild(coin);
            }
        }
    }
    addExtraIcon(row, extra, left, h, C, mid);
    const float textX = left ? left->getPositionX() + left->getBoundingBox().size.width / 2 +
                                   3.4f * DisplaySettings::DefaultMarginX
                             : 1.5f;
    addMultiLineRightIcon(row, rightIcon, m_popupWidth, p, mid);
    float D = 0;
    if (left) {
        // This is how much higher the icon is than the text beside it. The third line counts only
        // with the coin icon. Without an icon the difference is 0.
        D = heightOf(left) - (labels.h(0) + labels.h(1) + (leftIcon == "icon_coin_amount4.png" ? labels.h(2) : 0));
    }
    // The first line's top starts at 0.85 of the row and goes down by 4.59 times half the
    // difference, whichever of icon and text is the higher. For h 60 it is 51 when they match and
    // 51 - 4.59 = 46.41 when they differ by 2.
    const float y1 = 0.85f * h - 4.59f * std::fabs(D / 2);
    const float ys[3] = {y1, y1 - labels.h(0), y1 - 2 * labels.h(0)};
    labels.addTo(row, textX, ys);
    MenuItem* item = MakeRowItem(row, clip, clip == kClipBottom || clip == kClipAll);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(row, item);
    return tag;
}

int Popup::AddItemWithMultiTextAndIcons(const std::string& background, _multiLineItemText texts, Sprite* icon,
                                        const std::string& extraIcon, const std::string& rightIcon, _typeClip clip,
                                        const Color3B& color, bool enabled, bool tall, bool grey) {
    MultiLineLabels labels(texts, m_shadowOffset, &texts.line1Style.shadowColor);
    Sprite* row = multiLineRowSprite(background, color, kRowMultiLine);
    if (!labels.complete() || !row) return -1;
    labels.anchor(Vec2(0, 1));
    const int h = static_cast<int>(tall ? DisplaySettings::MenuActionButtonHeight : DisplaySettings::MenuHeight);
    const int mid = h / 2;
    const float p = multiLineBackground(row, clip, background, m_popupWidth, static_cast<float>(h));
    // The inset is not cut to whole points here and gives back only a quarter of the pieces'
    // width. The extra icon stands at this x and the main icon at 4.5 times it: 9 and 40.5 for h
    // 60 without pieces.
    const float C = p > 0 ? 0.15f * h - p / 4 : 0.15f * h;
    float textX = 1.5f;
    if (icon) {
        if (grey) makeGrey(icon);
        fitLeftIcon(icon, h);
        icon->setAnchorPoint(Vec2(0, 0.5f));
        icon->setPosition(4.5f * C, static_cast<float>(mid));
        row->addChild(icon, 0);
        // The texts start past the icon as drawn: from its middle they ran over its right half.
        textX = icon->getBoundingBox().getMaxX() + 2 * DisplaySettings::DefaultMarginX;
    }
    addExtraIcon(row, extraIcon, icon, h, C, mid);
    addMultiLineRightIcon(row, rightIcon, m_popupWidth, p, mid);
    const float y1 = 0.85f * h;
    const float y2 = y1 - labels.h(0);
    // The third line stands half a double margin further down than plain stacking would put it.
    // For h 60, lines of 12 and a margin of 8 the tops are at 51, 39 and 23.
    const float ys[3] = {y1, y2, y2 - labels.h(1) - 0.5f * DisplaySettings::DoubleMarginY};
    labels.addTo(row, textX, ys);
    MenuItem* item = MakeRowItem(row, clip, false);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(row, item);
    return tag;
}

int Popup::AddItemWithMultiTextAndIcons(const std::string& background, _multiLineItemText& texts,
                                        IconProperties_t& leftIcon, IconProperties_t& rightIcon, bool caret,
                                        _typeClip clip, const Color3B& color, bool enabled) {
    MultiLineLabels labels(texts, m_shadowOffset, &texts.line1Style.shadowColor);
    Sprite* row = multiLineRowSprite(background, color, kRowMultiLine);
    if (!labels.complete() || !row) return -1;
    labels.anchor(Vec2(0, 1));
    const float h = trunc0(DisplaySettings::MenuActionButtonHeight);
    multiLineBackground(row, clip, background, m_popupWidth, h);
    Sprite* icons[2] = {nullptr, nullptr};
    IconProperties_t* descriptions[2] = {&leftIcon, &rightIcon};
    for (int i = 0; i < 2; ++i) {
        const IconProperties_t& d = *descriptions[i];
        // An empty name means no icon on this side. An icon that cannot be loaded is treated
        // likewise, so the row is still made.
        if (d.name.empty()) continue;
        // A frame missing from the bundle gets the shared placeholder; a missing file is left out.
        icons[i] = d.resourceType == 1 ? BundleFrame::SpriteOrPlaceholder(d.name) : Sprite::create(d.name);
        if (!icons[i]) {
            log("Popup: no icon \"%s\"; left out", d.name.c_str());
            continue;
        }
        icons[i]->setAnchorPoint(d.anchor);
        // Place, anchor and scale are taken from the description as they are, in the row sprite's
        // space. The row does not correct them for its height or its pieces.
        icons[i]->setPosition(d.position);
        icons[i]->setScale(d.scaleX, d.scaleY);
        row->addChild(icons[i], 0);
    }
    if (caret) {
        if (Sprite* carat = PopupRowPieces::LoadIcon("carat.png")) {
            carat->setAnchorPoint(Vec2(1, 0.5f));
            carat->setPosition(m_popupWidth - 0.7f * DisplaySettings::DoubleMarginX, 0.5f * h);
            row->addChild(carat);
        }
    }
    // The text starts one margin after the left icon's drawn right end, whatever its anchor. For
    // an icon at 10, 40 wide, scaled by 0.5 and anchored at its middle, with a margin of 4, that
    // is 10 + 10 + 4 = 24.
    const float textX = icons[0] ? DisplaySettings::DefaultMarginX + icons[0]->getPositionX() +
                                       icons[0]->getContentSize().width * icons[0]->getScaleX() *
                                           (1 - icons[0]->getAnchorPoint().x)
                                 : 1.5f;
    const float total = labels.h(0) + labels.h(1) + labels.h(2);
    // The lines sit in a node of their own, anchored at its middle, so the block is centred
    // however high the lines are. Lines of 20, 10 and 10 make it 40 high, from 10 to 50 in a row
    // of 60, with the tops at 40, 20 and 10 inside it.
    Node* column = Node::create();
    column->setAnchorPoint(Vec2(0, 0.5f));
    column->setContentSize(Size(20, total));
    column->setPosition(textX, 0.5f * h);
    const float ys[3] = {total, total - labels.h(0), total - labels.h(0) - labels.h(1)};
    labels.addTo(column, 0, ys);
    row->addChild(column);
    if (icons[1] && rightIcon.attachToTitle) {
        // The icon only changes its parent, so it is taken out without cleanup, which would stop
        // its actions. Its new place is measured in the first line's own space, at the end of the
        // text, and replaces the one from the description.
        icons[1]->removeFromParentAndCleanup(false);
        icons[1]->setPosition(labels.lines[0]->getContentSize().width, 0.75f * labels.lines[0]->getContentSize().height);
        labels.lines[0]->addChild(icons[1]);
    }
    MenuItem* item = MakeRowItem(row, clip, false);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(row, item);
    return tag;
}

int Popup::AddItemWithMultiTextAndOptions(const std::string& background, _multiLineItemText texts, Sprite* avatar,
                                          const std::string& icon, const std::string& optionA,
                                          const std::string& optionB, _typeClip clip, const Color3B& color,
                                          bool enabled) {
    // Passing no shared colour lets each line keep the shadow colour of its own style, unlike the
    // rows above.
    MultiLineLabels labels(texts, m_shadowOffset, nullptr);
    Sprite* row = multiLineRowSprite(background, color, kRowOptions);
    if (!labels.complete() || !row) return -1;
    labels.anchor(Vec2::ZERO);
    const float W = static_cast<float>(m_popupWidth);
    // The second and third lines count twice, which leaves free room around the text: lines of 12,
    // 8 and 8 give a row of 12 + 32 = 44.
    const float h = trunc0(labels.h(0) + 2 * (labels.h(1) + labels.h(2)));
    const int mid = static_cast<int>(h) / 2;
    float c = 0;
    // Missing corner images answer a negative width, which is raised to 0 here. The next line then
    // gives the row its full width, and the second option below is not shifted.
    if (clip == kClipBottom) c = std::max(0.0f, PopupRowPieces::AddBottomCornerSet(row, W, h));
    if (c <= 0) PopupRowPieces::SetTextureRect(row, W, h);
    const float v = 0.7f * h;
    float textX = 0, top = 0;
    if (Sprite* iconSprite = icon.empty() ? nullptr : PopupRowPieces::LoadImage(icon)) {
        const Size size = iconSprite->getContentSize();
        const float width = v * size.height / size.width;
        iconSprite->setScale(width / size.width, v / size.height);
        iconSprite->setAnchorPoint(Vec2(0, 0.5f));
        iconSprite->setPosition(trunc0(0.25f * width), static_cast<float>(mid));
        matchLastIconSize(iconSprite);
        row->addChild(iconSprite, 0);
        // The top of the texts is the icon's drawn upper edge, so this must come after the icon
        // has taken its final size. With the middle at 22 and an icon 30 high it is 37, and lines
        // of 12, 8 and 8 then have their lower edges at 25, 17 and 9.
        top = trunc0(mid + iconSprite->getBoundingBox().size.height / 2);
        if (avatar) {
            const float B = v * avatar->getContentSize().height / avatar->getContentSize().width;
            // The avatar lies over the icon and leaves a quarter of its width free on either side.
            // A square one drawn 30 wide stands at 7, and the texts start at 30 + 14 = 44.
            const float D = trunc0(0.25f * B);
            avatar->setScale(B / avatar->getContentSize().width, v / avatar->getContentSize().height);
            avatar->setAnchorPoint(Vec2(0, 0.5f));
            avatar->setPosition(D, static_cast<float>(mid));
            row->addChild(avatar, 1);
            textX = trunc0(B + 2 * D);
        }
    }
    const float y1 = trunc0(top - labels.h(0));
    const float y2 = trunc0(y1 - labels.h(1));
    const float ys[3] = {y1, y2, trunc0(y2 - labels.h(2))};
    labels.addTo(row, textX, ys);
    if (Sprite* b = optionB.empty() ? nullptr : PopupRowPieces::LoadImage(optionB)) {
        const Size size = b->getContentSize();
        b->setAnchorPoint(Vec2(0, 0.5f));
        b->setPosition(trunc0(W - 0.75f * h * size.height / size.width) - DisplaySettings::DoubleMarginX,
                       static_cast<float>(mid));
        row->addChild(b, 0, kActionOptionButton);
    }
    if (Sprite* a = optionA.empty() ? nullptr : PopupRowPieces::LoadImage(optionA)) {
        // A button (the leaderboard's nudge) a finger can take: at least a tap's height, within the row;
        // 0.4 of the row's text height came to under 8 points.
        const float side = std::min(h, std::max(0.4f * h, kMinOptionTapSide));
        const Size size = a->getContentSize();
        const float w = side * size.height / size.width;
        // For a square picture the drawn size is side by side. A row 30 high gives 12 from its
        // height, which the least size raises to 16; a row only 12 high would limit it to 12.
        a->setScale(w / size.width, side / size.height);
        a->setAnchorPoint(Vec2(0, 0.5f));
        // The button begins 2.3 of its own widths before the popup's right end, which leaves room
        // beside it. With a width of 300 and a button of 16 that is 263. The corner width is taken
        // off because the sprite starts that much further right.
        a->setPosition(trunc0(W - 2.3f * w) - c, static_cast<float>(mid));
        row->addChild(a, 0, kActionSecondOption);
    }
    MenuItem* item = MakeRowItem(row, clip, false);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(row, item);
    return tag;
}

int Popup::AddItemWithMultiTextAndSpinner(const std::string& background, _multiLineItemText texts,
                                          const std::string& icon, const std::string& overlay, Sprite* spinner,
                                          _typeClip clip, const Color3B& color, bool enabled, bool tall) {
    MultiLineLabels labels(texts, m_shadowOffset, &texts.line1Style.shadowColor);
    Sprite* row = multiLineRowSprite(background, color, kRowMultiLine);
    if (!labels.complete() || !row) return -1;
    labels.anchor(Vec2(0, 1));
    // An opacity of 100 out of 255 dims the first line, and the icon and the spinner below get the
    // same. The overlay and the other lines stay at full strength.
    labels.lines[0]->setOpacity(100);
    const float h = trunc0(tall ? DisplaySettings::MenuActionButtonHeight : DisplaySettings::MenuHeight);
    const int mid = static_cast<int>(h) / 2;
    PopupRowPieces::SetTextureRect(row, static_cast<float>(m_popupWidth), h);
    float textX = 1.5f, y1 = 0;
    if (Sprite* iconSprite = icon.empty() ? nullptr : PopupRowPieces::LoadImage(icon)) {
        const Size size = iconSprite->getContentSize();
        iconSprite->setScale(0.7f * h * size.height / size.width / size.width, 0.7f * h / size.height);
        iconSprite->setOpacity(100);
        iconSprite->setAnchorPoint(Vec2(0, 0.5f));
        iconSprite->setPosition(trunc0(DisplaySettings::DefaultMarginX), static_cast<float>(mid));
        row->addChild(iconSprite, 0);
        // The overlay is loaded only when there is an icon to cover. It takes the icon's place and
        // lies one z-order above it.
        if (Sprite* cover = overlay.empty() ? nullptr : PopupRowPieces::LoadImage(overlay)) {
            const float side = size.height / size.width * (h - DisplaySettings::DoubleMarginX);
            cover->setScale(side / cover->getContentSize().width, side / cover->getContentSize().height);
            cover->setAnchorPoint(Vec2(0, 0.5f));
            cover->setPosition(iconSprite->getPosition());
            row->addChild(cover, 1);
        }
        textX = iconSprite->getBoundingBox().size.width + 2 * DisplaySettings::DefaultMarginX;
        const float total = labels.h(0) + labels.h(1) + labels.h(2);
        // The text block is set against the icon's height, one margin below the row's top. For h
        // 60, a margin of 4, an icon 42 high and lines of 36 together the first top is at 56 - 3 =
        // 53.
        y1 = (h - DisplaySettings::DefaultMarginY) - (iconSprite->getBoundingBox().size.height - total) / 2;
    }
    // The spinner comes ready made from the caller and is only placed and dimmed here; it may be
    // absent.
    if (spinner) {
        spinner->setPosition(trunc0(m_popupWidth - 2 * DisplaySettings::DoubleMarginX), static_cast<float>(mid));
        spinner->setOpacity(100);
        row->addChild(spinner);
    }
    const float ys[3] = {y1, y1 - labels.h(0), y1 - 2 * labels.h(0)};
    labels.addTo(row, textX, ys);
    MenuItem* item = MakeRowItem(row, clip, false);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, enabled);
    AddRow(row, item);
    return tag;
}

int Popup::AddBadgeItemWithMultiText(const std::string& background, const std::string& title,
                                     const std::map<int, std::map<std::string, bool>>& badges, _typeClip clip,
                                     const Color3B& color, bool enabled) {
    Label* titleLabel = PopupRowPieces::MakeLabel(title, Fonts::GOTHAM_BLACK, 5, Size::ZERO, 1);
    Sprite* row = multiLineRowSprite(background, color, kRowMultiLine);
    if (!titleLabel || !row) return -1;
    (void)enabled;  // a badge row never reacts to touches
    const float W = static_cast<float>(m_popupWidth);
    const float dmx = DisplaySettings::DoubleMarginX, dmy = DisplaySettings::DoubleMarginY;
    const float my = DisplaySettings::DefaultMarginY;
    // Tall enough for the lines it shows: at ten margins the second line of words hung below the row,
    // under the row after it.
    float h = trunc0(10 * my);
    if (!badges.empty()) {
        // This label is only measured and never shown. It gives the height of a line of words
        // before any of them is made.
        Label* probe = PopupRowPieces::MakeLabel("Ag", Fonts::GOTHAM_BLACK, 10, Size::ZERO, 1);
        const float lineHeight = probe ? probe->getContentSize().height : 0;
        const float lastLineTop = 2 * my + titleLabel->getContentSize().height + (badges.size() > 1 ? 2.5f : 1) * dmy;
        // With a margin of 4, a double margin of 8, a title 6 high, two lines and words 12 high,
        // the last line's top lies 8 + 6 + 20 = 34 below the row's top. The row needs 34 + 8 + 6 +
        // 4 = 52, more than the usual 40, and the lowest words then end 4 above its bottom.
        h = std::max(h, std::ceil(lastLineTop + dmy + lineHeight / 2 + my));
    }
    bool plain = false;
    if (clip == kClipBottom) plain = PopupRowPieces::AddBottomCornerSet(row, W, h) >= 0;
    if (!plain) PopupRowPieces::SetTextureRect(row, W, h);
    titleLabel->setTextColor(DisplaySettings::ColorLightGray);
    titleLabel->setAnchorPoint(Vec2(0.5f, 1));
    titleLabel->setPosition(static_cast<float>(m_popupWidth / 2), h - DisplaySettings::DefaultMarginY);
    row->addChild(titleLabel);
    const float titleHeight = titleLabel->getContentSize().height;
    const float lineTops[2] = {h - 2 * DisplaySettings::DefaultMarginY - titleHeight - dmy,
                               h - 2 * DisplaySettings::DefaultMarginY - titleHeight - 2.5f * dmy};
    int line = 0;
    // The map is sorted by its number, so the lines appear in rising order and, if there are more
    // than two, the two with the lowest numbers are shown.
    for (const auto& entry : badges) {
        if (line == 2) break;  // only two lines fit the row
        Node* container = Node::create();
        container->setContentSize(Size(W, 2 * dmy));
        container->setAnchorPoint(Vec2(0.5f, 1));
        container->setPosition(static_cast<float>(m_popupWidth / 2), lineTops[line]);
        std::vector<Label*> labels;
        float total = 0;
        // Within a line the words come in the order of the map's keys, not in the order they were
        // put in. The flag only chooses the colour, green or grey.
        for (const auto& badge : entry.second) {
            Label* label = PopupRowPieces::MakeLabel(badge.first, Fonts::GOTHAM_BLACK, 10, Size::ZERO, 1);
            // A word whose label cannot be made is left out and takes no width, so the others
            // close up.
            if (!label) continue;
            label->enableShadow(Color4B::GRAY, Size(0, m_shadowOffset), 0);
            label->setTextColor(badge.second ? DisplaySettings::ColorHeaderGreen : DisplaySettings::ColorLightGray);
            total += label->getContentSize().width + dmx;
            labels.push_back(label);
        }
        // Each word counts with one double margin. For a row of 300, a margin of 8 and words of 40
        // and 30 the total is 86 and right starts at 150 - 43 + 4 - 8 = 103. The words then cover
        // 111 to 151 and 159 to 189, which is centred on 150.
        const float T = std::max(70.0f, total);
        // Centred on the line's middle.
        float right = W / 2 - T / 2 + 0.5f * dmx - dmx;
        for (Label* label : labels) {
            const float w = label->getContentSize().width;
            label->setPosition(right + dmx + w / 2, dmy);
            right += dmx + w;
            container->addChild(label);
        }
        row->addChild(container);
        ++line;
    }
    MenuItem* item = MakeRowItem(row, clip, plain);
    if (!item) return -1;
    const int tag = NextTag();
    finishItem(item, tag, false);
    AddRow(row, item);
    return tag;
}
