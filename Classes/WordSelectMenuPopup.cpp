/*
 * Builds the word menu's rows and turns touches on them into callbacks. A row is a pair held at
 * the same index of two lists: the row sprite, whose user data carries the row kind, and its menu
 * item, whose user data carries the tag handed to the caller. The Add methods fill the lists
 * through appendRow; CreatePopup then makes the menu, stacks the rows downward and starts the
 * touch listener. Rows must be added before CreatePopup, because the menu takes the item list as
 * it stands then.
 */
#include "WordSelectMenuPopup.h"

#include <cmath>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/UIClipper.h"

using namespace cocos2d;

namespace {

// The refresh button answers a touch this close to its centre, in points.
constexpr float kRefreshReach = 10.0f;
constexpr float kHeaderShadowDrop = 1.0f;
const Color3B kCoinCountColour(255, 153, 0);

// The number itself is stored in the pointer, so nothing is allocated and nothing has to be freed.
// The result must not be dereferenced.
void* asUserData(intptr_t value) {
    return reinterpret_cast<void*>(value);
}

// A node whose user data was not set reads as 0, which is also kHeaderRow, so a new row kind has
// to set its value before the row is touched.
int fromUserData(const Node* node) {
    return static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
}

// Returns null when no label could be made; the callers test for it. The alpha is fixed at 255.
Label* plainLabel(const std::string& text, const std::string& font, int size, const Color3B& colour) {
    Label* label = PopupRowPieces::MakeLabel(text, font, size, Size::ZERO, 0);
    if (label) label->setTextColor(Color4B(colour.r, colour.g, colour.b, 255));
    return label;
}

Color3B rgb(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

void play(SoundTrack track) {
    SoundManager::GetInstance()->PlaySound(track);
}

// Up to three coins overlapping by half a coin, the lowest drawn last; above three, one coin and the
// count beside it.
Node* coinNode(const std::string& image, int coins) {
    // The frame is looked up in the cache, not loaded from disk: an image whose sheet is not
    // loaded yet gives null, and the word row is then built without coins.
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(image);
    if (coins < 1 || image.empty() || frame == nullptr) return nullptr;
    Node* node = Node::create();
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size f = frame->getOriginalSize();
    if (coins <= 3) {
        // The loop runs from the rightmost coin to the leftmost. With a frame 20 wide and three
        // coins the centres lie at 30, 20 and 10 plus the margin, and the node is 20 + 2 * 10 = 40
        // wide.
        for (int n = coins; n >= 1; --n) {
            Sprite* coin = Sprite::createWithSpriteFrame(frame);
            coin->setPosition(f.width / 2 * n + DisplaySettings::DoubleMarginX, f.height / 2);
            node->addChild(coin);
        }
        node->setContentSize(Size(f.width + (coins - 1) * f.width / 2, f.height));
        // Anchored at its right edge, so one, two or three coins end at the same x and grow to the
        // left.
        node->setAnchorPoint(Vec2(1, 0.5f));
        return node;
    }
    Sprite* coin = Sprite::createWithSpriteFrame(frame);
    coin->setPosition(f.width / 2, f.height / 2);
    node->addChild(coin);
    Label* count = plainLabel("+" + std::to_string(coins), Fonts::GOTHAM_BLACK, 5, kCoinCountColour);
    float countWidth = 0;
    if (count) {
        count->setAnchorPoint(Vec2(1, 0.5f));
        // The coin is as wide as its frame, so this comes to x = -1: the count ends one point left
        // of the coin and runs on into negative x.
        count->setPosition(f.width / 2 - coin->getContentSize().width / 2 - 1, f.height / 2);
        node->addChild(count);
        countWidth = count->getContentSize().width;
    }
    node->setContentSize(Size(f.width + countWidth + DisplaySettings::DoubleMarginX, f.height));
    return node;
}

}  // namespace

WordSelectMenuPopup::WordSelectMenuPopup(Layer* owner, IMenuCallback* callback) : Popup(owner, callback) {}

// The listener's lambdas hold this builder, so it must not stay registered after the builder is
// gone. Without a CreatePopup call there is no listener to remove.
WordSelectMenuPopup::~WordSelectMenuPopup() {
    if (_listener != nullptr) Director::getInstance()->getEventDispatcher()->removeEventListener(_listener);
}

// The item is made first: when that fails, -1 is returned with the lists untouched and no tag used
// up. Otherwise sprite and item go in together, which keeps their indexes equal, the link
// GetRowSprite and the touch code rely on.
int WordSelectMenuPopup::appendRow(Sprite* row, _typeClip clip, MenuItem** made) {
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(row, clip);
    if (item == nullptr) return -1;
    // With the anchor at zero, the item's position is the row's lower left corner, as
    // PlaceChildObjects and rowHitBox take it.
    item->setAnchorPoint(Vec2::ZERO);
    AddRow(row, item);
    const int tag = NextTag();
    item->setUserData(asUserData(tag));
    if (made) *made = item;
    return tag;
}

// The title and the three background images are required, and without one of them the result is
// -1. The logo and the refresh button are optional and are left out when their image name is empty
// or does not load.
int WordSelectMenuPopup::AddHeaderWithTextLogo(std::string background, std::string leftCap, std::string rightCap,
                                               std::string title, _textProperties& style, std::string refreshImage,
                                               int refreshXDivisor, int refreshYDivisor, std::string logoImage,
                                               float logoXFactor, float logoYFactor, _typeClip clip) {
    Label* label = plainLabel(title, style.fontName, style.fontSize, style.color);
    Sprite* row = PopupRowPieces::LoadImage(background);
    Sprite* left = PopupRowPieces::LoadImage(leftCap);
    Sprite* right = PopupRowPieces::LoadImage(rightCap);
    if (!label || !row || !left || !right) return -1;
    if (style.shadowEnabled) {
        // The word choice's yellow title on its light yellow header reads by its orange shadow: a third
        // of a point (half a pixel to a pixel) left it yellow on yellow, so the shadow stands a whole
        // point under the letters.
        label->enableShadow(style.shadowColor, Size(0, -kHeaderShadowDrop), 0);
    }
    const float cw = left->getContentSize().width;
    // Cut to a whole point: a title 20 high with a DoubleMarginY of 8 gives 20 + 10.4, so the
    // header is 30 high.
    const int h = static_cast<int>(label->getContentSize().height + 1.3f * DisplaySettings::DoubleMarginY);
    // The body gives up one cap width on both sides and the caps hang outside it. With a popup 300
    // wide and caps of 10, the body is 280 wide and starts at 10; the left cap sits at -10 and the
    // right one at 280 in the body's coordinates, which fill 0 to 300 in the popup.
    PopupRowPieces::SetTextureRect(row, m_popupWidth - 2 * cw, static_cast<float>(h));
    row->setAnchorPoint(Vec2::ZERO);
    row->setPositionX(cw);
    row->setUserData(asUserData(kHeaderRow));
    MenuItem* item = nullptr;
    const int tag = appendRow(row, clip, &item);
    if (tag < 0) return -1;
    // The title goes on the item, not on the row sprite, which is shifted by a cap width. That
    // lets it be centred with half the popup's width further down.
    item->addChild(label);
    const Size b = row->getContentSize();
    PopupRowPieces::SetTextureRect(left, left->getContentSize().width, static_cast<float>(h));
    left->setAnchorPoint(Vec2::ZERO);
    left->setPosition(-cw, 0);
    row->addChild(left);
    const float rw = right->getContentSize().width;
    PopupRowPieces::SetTextureRect(right, rw, static_cast<float>(h));
    right->setAnchorPoint(Vec2::ZERO);
    right->setPosition(m_popupWidth - 2 * rw, 0);
    row->addChild(right);
    if (!logoImage.empty()) {
        if (Sprite* logo = PopupRowPieces::LoadImage(logoImage)) {
            logo->setPosition(b.width * logoXFactor + DisplaySettings::DoubleMarginX, b.height * logoYFactor);
            item->addChild(logo);
        }
    }
    if (!refreshImage.empty()) {
        if (Sprite* refresh = PopupRowPieces::LoadImage(refreshImage)) {
            // The divisors place the button at a fraction of the body: 280 wide with a divisor of
            // 7 gives x = 40. A divisor of 0 counts as 1, which avoids dividing by zero.
            refresh->setPosition(b.width / (refreshXDivisor == 0 ? 1 : refreshXDivisor),
                                 b.height / (refreshYDivisor == 0 ? 1 : refreshYDivisor));
            // refreshHit finds the button by this tag among the item's children, so it has to stay
            // a direct child of the item.
            item->addChild(refresh, 0, kRefreshTag);
        }
    }
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(h / 2));
    return tag;
}

// The row is first laid out over the full popup width. A bottom row is then narrowed to make room
// for rounded corners, and what was placed before is corrected for that shift. The star check
// comes last because it needs the final positions.
int WordSelectMenuPopup::AddWordSelectItemWithCoinCount(std::string background, _multiLineItemText texts,
                                                        std::string coinImage, int coins, bool badge, bool isNew,
                                                        _typeClip clip) {
    Label* difficulty = plainLabel(texts.line1, texts.line1Style.fontName, texts.line1Style.fontSize - 2,
                                   rgb(DisplaySettings::ColorMediumGray));
    Label* word = plainLabel(texts.line2, texts.line2Style.fontName, texts.line2Style.fontSize - 1, Color3B::BLACK);
    Sprite* row = PopupRowPieces::LoadImage(background);
    if (!difficulty || !word || !row) return -1;
    // The height follows the word's label, so a larger font in line2Style makes the whole row
    // taller.
    const int rh = static_cast<int>(2 * word->getContentSize().height);
    PopupRowPieces::SetTextureRect(row, static_cast<float>(m_popupWidth), static_cast<float>(rh));
    row->setAnchorPoint(Vec2::ZERO);
    row->setUserData(asUserData(kWordRow));
    const int w = static_cast<int>(row->getBoundingBox().size.width);
    const int h = static_cast<int>(row->getBoundingBox().size.height);
    row->addChild(difficulty, 3);
    difficulty->setPosition(3 * DisplaySettings::DoubleMarginX, static_cast<float>(h / 2));
    // What stands at the row's left keeps its place in the window when a bottom row moves its body right.
    std::vector<Node*> leftPieces{difficulty};
    Sprite* newStar = nullptr;
    if (badge) {
        if (Sprite* marker = PopupRowPieces::LoadImage("badge_solo.png")) {
            // Whole-number division: a row 300 wide gives 50 - 33 = 17.
            marker->setPosition(static_cast<float>(w / 6 - w / 9), static_cast<float>(h / 2));
            row->addChild(marker, 4);
            leftPieces.push_back(marker);
        }
    }
    if (isNew) {
        if (Sprite* star = PopupRowPieces::LoadImage("new_word_star.png")) {
            star->setScale(0.75f);
            const Size s = star->getContentSize();
            // The content size ignores the scale, hence the factor 0.75. A star of 20 by 20 on a
            // row 40 high is centred at (7.5, 32.5), flush with the upper left corner.
            const Vec2 at(s.width * 0.5f * 0.75f, h - s.height * 0.5f * 0.75f);
            star->setPosition(at);
            row->addChild(star, 4);
            newStar = star;
            const std::string tagText = LocalizationManager::GetInstance()->GetLanguageString("draw_select_menu.new_tag");
            if (Label* tagLabel = Label::createWithTTF(tagText, Fonts::GOTHAM_BLACK, 4)) {
                tagLabel->setTextColor(Color4B::WHITE);
                // White alone is too faint on the star's red: a dark red edge keeps the tag readable.
                tagLabel->enableOutline(Color4B(120, 0, 40, 255), 1);
                tagLabel->setPosition(at);
                // Added to the row and not to the star, so the star's scale does not shrink the
                // text. It shares the star's z order and is drawn above it because it is added
                // later.
                row->addChild(tagLabel, 4);
            }
        }
    }
    row->addChild(word, 10);
    word->setPosition(static_cast<float>(w / 2), static_cast<float>(h / 2));
    Node* coinsShown = coinNode(coinImage, coins);
    if (coinsShown) {
        coinsShown->setPosition(DisplaySettings::MenuWidth * 0.9f, static_cast<float>(h / 2));
        row->addChild(coinsShown);
    }
    if (clip == kClipBottom) {
        Sprite* leftCorner = PopupRowPieces::LoadImage("bot_left_corner.png");
        Sprite* rightCorner = PopupRowPieces::LoadImage("bot_left_corner.png");
        Sprite* leftSide = PopupRowPieces::LoadImage("bot_rectangle.png");
        Sprite* rightSide = PopupRowPieces::LoadImage("bot_rectangle.png");
        // The corners are used as a set. If one of the images is absent, the row keeps its full
        // width and square ends.
        if (leftCorner && rightCorner && leftSide && rightSide) {
            const float cw = leftCorner->getContentSize().width;
            const float ch = leftCorner->getContentSize().height;
            // The body is about to start cw further right, so the pieces step back by the same
            // amount. With cw = 10, a piece at 30 goes to 20 inside a body that begins at 10, and
            // still shows at 30.
            for (Node* piece : leftPieces) piece->setPositionX(piece->getPositionX() - cw);
            PopupRowPieces::SetTextureRect(row, m_popupWidth - 2 * cw, static_cast<float>(rh));
            row->setPositionX(row->getPositionX() + cw);
            const float rowWidth = row->getContentSize().width;
            for (Sprite* side : {leftSide, rightSide}) {
                // The sides fill the height above the corners: a row of 40, a corner of 10 and a
                // side image 15 high give a scale of 2. They hang from the row's top edge.
                side->setScaleY((rh - ch) / side->getContentSize().height);
                side->setAnchorPoint(Vec2(0.5f, 1));
                side->setPositionY(static_cast<float>(rh));
            }
            leftSide->setPositionX(-cw / 2);
            rightSide->setPositionX(rowWidth + cw / 2);
            leftCorner->setPosition(-cw / 2, 0);
            leftCorner->setAnchorPoint(Vec2(0.5f, 0));
            // Both corners come from the left corner image, so the right one is mirrored.
            rightCorner->setFlippedX(true);
            rightCorner->setPosition(rowWidth + cw / 2, 0);
            rightCorner->setAnchorPoint(Vec2(0.5f, 0));
            for (Sprite* piece : {leftSide, rightSide, leftCorner, rightCorner}) {
                piece->setName(PopupRowPieces::kEdgePiece);
                row->addChild(piece);
            }
            if (coinsShown) coinsShown->setPositionX(coinsShown->getPositionX() - cw);
        }
    }
    // The difficulty moves right of the star when the star would cover it. The star stays on the row's
    // body, which a bottom row moves right, so this is told once the row has its place.
    if (newStar != nullptr) {
        // The label is centred on its position. With the star ending at 15 and a label 20 wide at
        // 18, its left edge is at 8, so it moves to 25 and begins exactly where the star ends.
        const float starRight = newStar->getBoundingBox().getMaxX();
        const float half = difficulty->getContentSize().width / 2;
        if (difficulty->getPositionX() - half < starRight) difficulty->setPositionX(starRight + half);
    }
    return appendRow(row, clip);
}

// Uses the sizes and colours of the styles as given, whereas the row with coins reduces the sizes
// and sets its own colours. A bottom row gets no corner pieces here; the clip is just handed on to
// appendRow.
int WordSelectMenuPopup::AddWordSelectItem(std::string background, _multiLineItemText texts, std::string icon,
                                           _typeClip clip) {
    Label* first = plainLabel(texts.line1, texts.line1Style.fontName, texts.line1Style.fontSize, texts.line1Style.color);
    Label* second = plainLabel(texts.line2, texts.line2Style.fontName, texts.line2Style.fontSize, texts.line2Style.color);
    Sprite* row = PopupRowPieces::LoadImage(background);
    if (!first || !second || !row) return -1;
    PopupRowPieces::SetTextureRect(row, static_cast<float>(m_popupWidth),
                                   static_cast<float>(static_cast<int>(2 * second->getContentSize().height)));
    row->setAnchorPoint(Vec2::ZERO);
    row->setUserData(asUserData(kWordRow));
    const float w = row->getBoundingBox().size.width;
    const float h = row->getBoundingBox().size.height;
    first->setPosition(w / 6, h / 2);
    second->setPosition(w / 2, h / 2);
    row->addChild(first);
    row->addChild(second);
    if (Sprite* iconSprite = icon.empty() ? nullptr : PopupRowPieces::LoadImage(icon)) {
        // The icon's right edge is placed, so icons of different widths line up: on a row 360 wide
        // they end at 340.
        iconSprite->setAnchorPoint(Vec2(1, 0.5f));
        iconSprite->setPosition(w - w / 18, h / 2);
        row->addChild(iconSprite);
    }
    return appendRow(row, clip);
}

void WordSelectMenuPopup::CreatePopup() {
    m_menu = Menu::createWithArray(m_rowItems);
    m_menu->setPosition(Vec2::ZERO);
    PlaceChildObjects();
    _listener = EventListenerTouchOneByOne::create();
    // Touches are left unswallowed, so a listener behind the menu, such as that of a scrolling
    // list, can still follow a drag that starts on a row.
    _listener->setSwallowTouches(false);
    _listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    _listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    // Tied to the menu node, the listener is ordered by drawing position and rests while the menu
    // is not in a running scene.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, m_menu);
}

// Walks down from m_topPos: with the top at 400 and rows of 30 and 40, the items stand at 370 and
// 330 and the total is 70. The total starts from zero, so calling this again does not add up.
void WordSelectMenuPopup::PlaceChildObjects() {
    _totalHeight = 0;
    float y = static_cast<float>(m_topPos);
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        const float h = m_rowSprites.at(i)->getBoundingBox().size.height;
        y -= h;
        m_rowItems.at(i)->setPosition(static_cast<float>(m_leftPos), y);
        _totalHeight += h;
    }
}

Sprite* WordSelectMenuPopup::GetRowSprite(int tag) const {
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        if (fromUserData(m_rowItems.at(i)) == tag) return m_rowSprites.at(i);
    }
    return nullptr;
}

// The height is 0 until PlaceChildObjects has run.
Size WordSelectMenuPopup::GetPopupSize() {
    return Size(static_cast<float>(m_popupWidth), _totalHeight);
}

// In world coordinates, like the touch location. It needs m_menu, so it can be used only after
// CreatePopup.
Rect WordSelectMenuPopup::rowHitBox(ssize_t row) const {
    return Rect(m_menu->convertToWorldSpace(m_rowItems.at(row)->getPosition()),
                m_rowSprites.at(row)->getBoundingBox().size);
}

// Rows without a refresh button answer false. The distance is measured from the image's centre and
// the limit is included: a touch 6 across and 8 up is exactly 10 away and hits, 8 and 8 is about
// 11.3 and misses.
bool WordSelectMenuPopup::refreshHit(ssize_t row, const Vec2& location) const {
    Node* refresh = m_rowItems.at(row)->getChildByTag(kRefreshTag);
    if (refresh == nullptr) return false;
    const Size s = refresh->getContentSize();
    return (refresh->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)) - location).length() <= kRefreshReach;
}

// Returning true is what makes the dispatcher deliver the matching onTouchEnded; a touch outside
// the rows is not followed. A header touched beside its refresh button is claimed without a sound.
bool WordSelectMenuPopup::onTouchBegan(Touch* touch, Event*) {
    const Vec2 location = touch->getLocation();
    bool claimed = false;
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        if (!rowHitBox(i).containsPoint(location)) continue;
        claimed = true;
        if (fromUserData(m_rowSprites.at(i)) != 0) {
            play(SoundTrackButtonPressed);
        } else if (refreshHit(i, location)) {
            play(SoundTrackButtonPressed);
            return true;
        }
    }
    return claimed;
}

// The row under the lifted finger counts, not the one where the touch began. A header released
// beside its button is still reported, with kActionRowBody and no sound, so the callback has to
// tell the header's tag from a word's.
void WordSelectMenuPopup::onTouchEnded(Touch* touch, Event* event) {
    const Vec2 location = touch->getLocation();
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        if (!rowHitBox(i).containsPoint(location)) continue;
        if (m_callback == nullptr) return;
        auto action = kActionRowBody;
        if (fromUserData(m_rowSprites.at(i)) != 0) {
            play(SoundTrackButtonReleased);
        } else if (refreshHit(i, location)) {
            play(SoundTrackButtonReleased);
            action = kActionLogo;
        }
        // The callback may take the menu down with this builder: nothing follows it.
        m_callback->OnClickHandler(fromUserData(m_rowItems.at(i)), action, touch, event);
        return;
    }
}
