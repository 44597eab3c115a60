/*
 * Builds a popup list of touchable rows and turns touches on them into callbacks. Each Add method
 * composes a row sprite with its pictures and texts, wraps it in a menu item and hands both to
 * registerRow, which returns the row's tag, or -1 when the row could not be made. CreatePopup then
 * makes the menu from the rows collected so far, stacks them downward from m_topPos and attaches
 * one touch listener. The began, moved and ended handlers share m_pressedRow, m_rowHit and
 * m_rowMoved to tell a tap from a drag, and a tap ends in OnClickHandler with the tag and the part
 * that was hit. Children are found again by tag or name, so the tags and names given while
 * building decide what a touch does later.
 */
#include "game/ui/MenuPopup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "base/Touch.h"
#include "game/ui/CustomButton.h"
#include "game/ui/PopupRowPieces.h"
#include "game/ui/ProgressBarV2.h"
#include "game/ui/UIClipper.h"

using namespace cocos2d;

// These names are lookup keys between methods: a row with a child named caratChild can be swiped
// to show a delete button, and kDeleteButton finds that button again to remove it.
const char* const MenuPopup::caratChild = "caratChild";
const char* const MenuPopup::kDeleteButton = "deleteButton";
const char* const MenuPopup::menuItemSpritePiece = "edgePiece";

namespace {

// Tags on a row's children double as action codes in the touch handlers, so this one has to stay
// different from the kAction values.
constexpr int kRankFrameTag = 9123;
const char* const kFlagImage = "user_img_flag.png";
// The badge is placed at x 0 of its item, so 12% of its width sticks out to the left and 88%
// covers the row. flagShift relies on the same fraction.
const Vec2 kFlagAnchor(0.12f, 0.5f);

// The touch code compares these as numbers: anything below 2 is treated as a header, so a new
// type's value decides its sounds and its tint on release.
enum ListRowType : int {
    kTypeHeader = 0,
    kTypeHeaderWithOptions = 1,
    kTypeMultiLine = 2,
    kTypeItem = 4,
    kTypeOptions = 8,
};

// The tag itself is stored in the pointer slot, so the pointer must not be dereferenced or freed.
void* asUserData(intptr_t value) { return reinterpret_cast<void*>(value); }
// A node whose user data was not set holds null and reads as 0, which looks the same as a stored
// tag of 0.
int fromUserData(const Node* node) { return static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData())); }

void playTrack(SoundTrack track) { SoundManager::GetInstance()->PlaySound(track); }

// For a type outside this list, such as the multi-line type 2, a press counts as the row body
// wherever it lands.
bool answersOptionOnPress(int type) { return type == 1 || type == 4 || type == 5 || type == 6 || type == 8; }
// A type-4 row's option is not looked at on release in a list.
bool answersOptionOnRelease(int type) { return type == 1 || type == 5 || type == 6 || type == 8; }

// The option button's box grows by a tenth of its size to the left and downward only.
Rect enlargedBox(const Node* option) {
    const Rect box = option->getBoundingBox();
    const double dx = box.size.width * 0.2 * 0.5;
    const double dy = box.size.height * 0.2 * 0.5;
    // The origin moves by the same amount as the size grows, so the right and top edges stay put:
    // x 100 with width 40 becomes x 96 with width 44, both ending at 140.
    return Rect(static_cast<float>(box.origin.x - dx), static_cast<float>(box.origin.y - dy),
                static_cast<float>(box.size.width + dx), static_cast<float>(box.size.height + dy));
}

// The point has to be in the parent's own space, because a bounding box is given in the
// coordinates of the node's parent. Visibility plays no part in the test.
bool childContains(const Node* parent, int tag, const Vec2& point) {
    const Node* child = parent->getChildByTag(tag);
    return child != nullptr && child->getBoundingBox().containsPoint(point);
}

// Cuts toward zero rather than down: 7.9 gives 7 and -7.9 gives -7. The builders use it to put
// pieces on whole points.
float truncf0(float value) { return static_cast<float>(static_cast<int>(value)); }

// Drawn k x H high and k x H x (h / w) wide: a square image becomes a k x H square.
void iconFit(Sprite* sprite, float k, float H) {
    const Size size = sprite->getContentSize();
    // Guards the divisions below; a sprite without a size keeps the scale it had.
    if (size.width <= 0 || size.height <= 0) return;
    // A 140 x 140 image with k 0.7 and H 100 gets a scale of 0.5 both ways and is drawn 70 x 70.
    sprite->setScaleY(k * H / size.height);
    sprite->setScaleX(k * H * size.height / size.width / size.width);
}

Size drawnSize(const Sprite* sprite) {
    // A missing sprite counts as zero size, so it adds nothing to sums of widths.
    if (sprite == nullptr) return Size::ZERO;
    return Size(sprite->getContentSize().width * sprite->getScaleX(),
                sprite->getContentSize().height * sprite->getScaleY());
}

// An empty name means the piece is not wanted. It gives null just as a failed load does, so
// callers need a single check for both.
Sprite* optionalImage(const std::string& name) { return name.empty() ? nullptr : PopupRowPieces::LoadImage(name); }

// The streak flag hangs from the row's left edge over where the picture starts: a row that carries it
// moves its picture (and the texts after it) right, to where the flag ends, so the flag covers no face.
// Answers how far, in the row sprite's points, for a picture whose left edge would be at x.
float flagShift(const Sprite* row, float x) {
    // This sprite is only measured; addFlagBadge loads the one that is shown.
    Sprite* flag = PopupRowPieces::LoadImage(kFlagImage);
    if (flag == nullptr) return 0;
    // The badge hangs on the item while the picture sits in the row, so the row's own x is taken
    // off. With a flag 50 wide and a row at x 4 the flag ends at 0.88 * 50 - 4 = 40, so a picture
    // at x 10 moves by 30 and one at x 45 stays. The row's x must be final before this is called.
    const float flagEnd = (1 - kFlagAnchor.x) * flag->getContentSize().width - row->getPositionX();
    return std::max(0.0f, flagEnd - x);
}

float heightOf(const Label* label) {
    return label != nullptr ? label->getContentSize().height * label->getScaleY() : 0;
}

// Three labels stacked from a top line; every step down is the first line's height.
struct TextBlock {
    // A slot stays null when its label could not be made; place and heightOf both accept that.
    Label* lines[3] = {nullptr, nullptr, nullptr};

    TextBlock(const _multiLineItemText& texts, float shadowOffset) {
        const std::string* strings[3] = {&texts.line1, &texts.line2, &texts.line3};
        const _textProperties* styles[3] = {&texts.line1Style, &texts.line2Style, &texts.line3Style};
        for (int i = 0; i < 3; ++i) {
            lines[i] = PopupRowPieces::RowLabel(*strings[i], *styles[i], Size::ZERO, 0, shadowOffset);
            // With the top left corner as anchor, the y that place hands out is the top of a line.
            if (lines[i] != nullptr) lines[i]->setAnchorPoint(Vec2(0, 1));
        }
    }

    void place(Sprite* row, float x, float top, float blockHeight) {
        const float h1 = heightOf(lines[0]);
        const float total = h1 + heightOf(lines[1]) + heightOf(lines[2]);
        // Centres the three lines in the block by moving down half of the space left over. With
        // top 85, block height 70 and lines of 20, 15 and 15, the first top is 85 - (70 - 50) / 2
        // = 75 and the next ones are 55 and 35.
        float y = top - (blockHeight - total) / 2;
        for (Label* line : lines) {
            // A missing line takes no step down, so the lines after it move up into its place.
            if (line == nullptr) continue;
            line->setPosition(x, y);
            row->addChild(line);
            y -= h1;
        }
    }
};

}  // namespace

// --- Construction ---

MenuPopup::MenuPopup(Layer* owner, IMenuCallback* callback, Vec2 position) : Popup(owner, callback) {
    // Indents the list by a fortieth of the visible width, cut to a whole point: x 10 on a width
    // of 480 gives 22.
    m_leftPos = static_cast<int>(position.x + m_visibleSize.width / 40);
    m_topPos = static_cast<int>(position.y);
    // This alone does not make a row deletable; onListTouchMoved also asks for a child named
    // caratChild.
    m_swipeToDelete = true;
}

MenuPopup::~MenuPopup() = default;

// The height is the sum worked out in PlaceChildObjects, so ask for the size only after that has
// run.
Size MenuPopup::GetPopupSize() { return Size(static_cast<float>(m_popupWidth), m_listHeight); }

void MenuPopup::CreatePopup() {
    // The menu takes the rows registered up to this point, so the Add calls belong before
    // CreatePopup.
    m_menu = Menu::createWithArray(m_rowItems);
    // A cocos2d menu starts out at the centre of the window. Moved to zero, the item positions set
    // from m_leftPos and m_topPos count from the parent's origin.
    m_menu->setPosition(Vec2::ZERO);
    PlaceChildObjects();
    m_swipeStart = Vec2::ZERO;
    // Not swallowing: a list inside a scroll view must let the view see every touch too.
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    // The handlers capture this as a plain pointer, so the popup object has to live as long as the
    // menu the listener is tied to.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onListTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onListTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onListTouchEnded(touch, event); };
    // Scene graph priority ties the listener to m_menu: it gets touches in drawing order and goes
    // away with that node.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, m_menu);
    RegisterForForeground();
}

// The shadow strips belong to the first and last rows, so they move with them.
static void addListShadow(MenuItem* item, float innerWidth, float x, float y, bool flipped) {
    Sprite* strip = PopupRowPieces::LoadImage("main_shadow_stretcher.png");
    if (strip == nullptr) return;
    strip->setAnchorPoint(Vec2(0, 0.5f));
    // Stretches the strip to the list's inner width: an image 10 wide for a width of 300 is scaled
    // by 30.
    strip->setScaleX(innerWidth / strip->getContentSize().width);
    // A negative scale mirrors the strip, so the same image serves the bottom edge of the list.
    if (flipped) strip->setScaleY(-1);
    strip->setPosition(x, y);
    // A negative order draws the strip beneath the row, which is added to the item at a higher
    // order.
    item->addChild(strip, -1);
}

void MenuPopup::PlaceChildObjects() {
    // Starting from zero lets the method run again without adding the old heights to the new ones.
    m_listHeight = 0;
    float y = static_cast<float>(m_topPos);
    for (ssize_t i = 0; i < m_rowItems.size(); ++i) {
        const float h = m_rowSprites.at(i)->getBoundingBox().size.height;
        // The height is taken off before placing, because an item's position is its bottom left
        // corner (registerRow sets that anchor). From a top of 400, rows 50 and 40 high land at
        // 350 and 310, and the list height is 90.
        y -= h;
        m_rowItems.at(i)->setPosition(static_cast<float>(m_leftPos), y);
        m_listHeight += h;
    }
    // The lines below use the first and last row, which an empty list does not have; its height
    // stays 0.
    if (m_rowItems.empty()) return;
    SpriteFrame* corner = SpriteFrameCache::getInstance()->getSpriteFrameByName("main_shadow_corner.png");
    // The strips start half a corner image in from the left, measured on the untrimmed size of the
    // frame. Without that frame in the cache they start at 0.
    const float x = corner != nullptr ? corner->getOriginalSize().width / 2 : 0;
    const float firstHeight = m_rowSprites.at(0)->getBoundingBox().size.height;
    // The strips are centred one point inside the list's top and bottom edges. A list of one row
    // gets both on the same item.
    addListShadow(m_rowItems.front(), static_cast<float>(m_innerWidth), x, firstHeight - 1, false);
    addListShadow(m_rowItems.back(), static_cast<float>(m_innerWidth), x, 1, true);
}

// --- Touches ---

void MenuPopup::playPressSound(Sprite* row, const Vec2& location) {
    const Vec2 inRow = row->convertToNodeSpace(location);
    // Without a callback a tap has no receiver, so the press stays silent too.
    if (!row->getBoundingBox().containsPoint(inRow) || m_callback == nullptr) return;
    _typeofSubMenuItemAction action = kActionRowBody;
    const int type = RowType(row);
    if (answersOptionOnPress(type)) {
        const Node* option = row->getChildByTag(kActionOptionButton);
        if (option != nullptr && enlargedBox(option).containsPoint(inRow)) {
            // A hidden option button counts as the row body, which still lets the icon test below
            // claim the point.
            action = option->isVisible() ? kActionOptionButton : kActionRowBody;
        }
        // The option button wins where the two areas overlap, since the icon is tried only when
        // the action is still the body.
        if (action == kActionRowBody && childContains(row, kActionIconArea, inRow)) action = kActionIconArea;
    }
    // Headers click only on their option button or icon. Type 0 is not checked for either above,
    // so its action is still the body here and it makes no sound.
    if (type < 2 && action != kActionOptionButton && action != kActionIconArea) return;
    // The option button always clicks; other rows only with the list's sound on.
    if (m_soundEnabled || action == kActionOptionButton) playTrack(SoundTrackButtonPressed);
}

// The rows stand one under the other from the first (PlaceChildObjects): the row under a point is found
// by halving, and only it and its neighbours (a point on a shared edge) are measured, whatever the
// list's length.
std::pair<ssize_t, ssize_t> MenuPopup::rowsNear(const Vec2& location) const {
    const ssize_t count = m_rowItems.size();
    // Before the menu exists there is no space to convert the point into; the empty range makes
    // the caller's loop do nothing.
    if (count == 0 || m_menu == nullptr) return {0, 0};
    const float y = m_menu->convertToNodeSpace(location).y;
    auto bottom = [this](ssize_t i) {
        return m_rowItems.at(i)->getPositionY() + m_rowSprites.at(i)->getBoundingBox().getMinY();
    };
    // The first row whose bottom lies at or under the point.
    ssize_t low = 0, high = count;
    // Works because the bottoms fall as the index grows. With bottoms 350, 310 and 270 and y 320,
    // the middle row 1 lies under the point, so high becomes 1; row 0 does not, so low becomes 1
    // and the search ends on row 1.
    while (low < high) {
        const ssize_t middle = low + (high - low) / 2;
        if (bottom(middle) <= y) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    // The second value is one past the last row to test. Row 1 of three gives 0 to 3, and a point
    // under the whole list gives low 3 and the range 2 to 3, so only the last row is measured.
    return {std::max<ssize_t>(0, low - 1), std::min(count, low + 2)};
}

bool MenuPopup::onListTouchBegan(Touch* touch, Event*) {
    const Vec2 location = touch->getLocation();
    bool hit = false;
    const auto [first, last] = rowsNear(location);
    for (ssize_t i = first; i < last; ++i) {
        MenuItem* item = m_rowItems.at(i);
        // A disabled row is passed over here, so it gets no sound, no swipe and no callback.
        if (!item->isEnabled() || !HitBox(i).containsPoint(location)) continue;
        Sprite* row = m_rowSprites.at(i);
        // The loop goes on after a hit: if two neighbours both contain the point, the later one
        // stays recorded.
        m_pressedRow = row;
        m_pressedRowItem = item;
        playPressSound(row, location);
        if (RowType(row) != kTypeHeader) {
            m_swipeStart = m_currentTouch = location;
            // A new press takes away the delete button that an earlier swipe left on this row;
            // buttons on other rows stay.
            if (Node* button = row->getChildByName(kDeleteButton)) row->removeChild(button, true);
        }
        m_rowHit = true;
        // Cleared for each new hit, because onListTouchEnded reads it to tell a tap from a drag.
        m_rowMoved = false;
        hit = true;
    }
    // After false, cocos2d sends this listener no moved or ended event for the touch, so those
    // handlers run only after a row was hit.
    return hit;
}

void MenuPopup::onListTouchMoved(Touch* touch, Event*) {
    const Vec2 location = touch->getLocation();
    // A move event without a change of position is ignored, so it does not turn a tap into a drag.
    if (location == touch->getPreviousLocation()) return;
    if (m_pressedRow != nullptr) {
        PopupRowPieces::TintWithEdgePieces(m_pressedRow, Color3B::WHITE);
        m_currentTouch = location;
        // Only the first movement of a touch can reveal the button: the row is forgotten right after.
        if (m_currentTouch.x - m_swipeStart.x > kSwipeDistance && m_swipeToDelete &&
            m_pressedRow->getChildByName(caratChild) != nullptr) {
            addDeleteButton(m_pressedRow);
        }
        PopupRowPieces::TintEdgePieces(m_pressedRow, Color3B::WHITE);
    }
    if (m_rowHit) m_rowMoved = true;
    // With the row forgotten, later moves of this touch find nothing to do and its release reports
    // no click.
    m_pressedRow = nullptr;
}

void MenuPopup::addDeleteButton(Sprite* row) {
    // The caller has checked that this child exists and that the touch went right by more than
    // kSwipeDistance; the child is used below without a test.
    Node* carat = row->getChildByName(caratChild);
    CustomButton* button =
        CustomButton::create("delete_red_small.png", "", "", ui::Widget::TextureResType::PLIST);
    if (button == nullptr) {
        log("MenuPopup: no delete button image \"delete_red_small.png\"; the row cannot be deleted");
        return;
    }
    // The carat is anchored at its right edge and the button at its centre, so both end at the
    // same x: a carat at 300 and a button 40 wide put the button at 280, over the carat.
    button->setPosition(Vec2(carat->getPositionX() - button->getContentSize().width / 2, carat->getPositionY()));
    button->setTitleText(LocalizationManager::GetInstance()->GetLanguageString("menu_action_button.delete"));
    button->setTitleFontName(Fonts::GOTHAM_BLACK);
    button->setTitleFontSize(6);
    // A zoom of 0 keeps the button from growing while it is pressed.
    button->setZoomScale(0);
    button->setName(kDeleteButton);
    button->addClickEventListener([this](Ref* sender) { reportDelete(static_cast<Node*>(sender)); });
    row->addChild(button);
}

// The row the button sits on, not whichever row a later touch pressed: deleting another game than the
// one the player swiped would be the worst outcome of a stale record.
void MenuPopup::reportDelete(Node* button) {
    if (m_callback == nullptr) return;
    Node* row = button->getParent();
    // The parents lead from button to row to menu item, and the item is the node that carries the
    // tag.
    Node* item = row != nullptr ? row->getParent() : nullptr;
    if (item == nullptr) return;
    // A delete is reported with neither touch nor event, so an owner's handler must not use those
    // two for kActionDelete.
    m_callback->OnClickHandler(fromUserData(item), kActionDelete, nullptr, nullptr);
}

// Finds the part of the row that was released on, and also changes radio and toggle icons as it
// goes. It must therefore run once per tap and only after the tap has been accepted.
_typeofSubMenuItemAction MenuPopup::releaseAction(Sprite* row, int tag, const Vec2& location) {
    if (!answersOptionOnRelease(RowType(row))) return kActionRowBody;
    const Vec2 point = row->convertToNodeSpace(location);
    // The order of the tests sets who wins where areas overlap: second option, then option button,
    // then icon, each tried only while the action is still the body.
    _typeofSubMenuItemAction action = childContains(row, kActionSecondOption, point) ? kActionSecondOption
                                                                                       : kActionRowBody;
    const Node* option = row->getChildByTag(kActionOptionButton);
    // A hidden option button is left out, and the plain box is used, not the enlarged one that
    // playPressSound tests.
    if (action == kActionRowBody && option != nullptr && option->isVisible() &&
        option->getBoundingBox().containsPoint(point)) {
        action = kActionOptionButton;
    }
    if (action == kActionRowBody && childContains(row, kActionIconArea, point)) action = kActionIconArea;
    // A radio icon makes the whole row one choice: wherever the tap landed, the result is
    // kActionRadio. All icons are cleared first, so the tapped row ends up as the one checked.
    if (row->getChildByTag(kActionRadio) != nullptr) {
        UncheckAllRadioIcons();
        CheckRadioIcon(tag);
        action = kActionRadio;
    }
    Node* on = row->getChildByTag(kActionToggleOn);
    Node* off = row->getChildByTag(kActionToggleOff);
    // Both icons flip together, so they have to start with one shown and one hidden for just one
    // to show after each tap. This result replaces any found above.
    if (on != nullptr && off != nullptr) {
        on->setVisible(!on->isVisible());
        off->setVisible(!off->isVisible());
        action = kActionToggle;
    }
    return action;
}

void MenuPopup::onListTouchEnded(Touch* touch, Event* event) {
    Sprite* row = m_pressedRow;
    if (row != nullptr) {
        // Headers, the types below 2, keep their own colour; other rows go back to white, the
        // neutral tint.
        if (RowType(row) >= 2) row->setColor(Color3B::WHITE);
        PopupRowPieces::TintEdgePieces(row, Color3B::WHITE);
    }
    if (!m_rowHit || m_rowMoved || row == nullptr || m_pressedRowItem == nullptr) return;
    const int tag = fromUserData(m_pressedRowItem);
    const Vec2 location = touch->getLocation();
    // Bounding boxes are in the parent's space, so the point is converted there and not into the
    // row itself. Letting go outside the row cancels the tap.
    if (!row->getBoundingBox().containsPoint(row->getParent()->convertToNodeSpace(location))) return;
    if (m_callback == nullptr) return;
    // Called after all the early returns, so an abandoned tap, or one without a callback, leaves
    // radio and toggle icons as they were.
    const _typeofSubMenuItemAction action = releaseAction(row, tag, location);
    const int type = RowType(row);
    // Headers sound only for their option button or icon, and do so whatever m_soundEnabled says;
    // the setting governs the other rows.
    if (type < 2) {
        if (action == kActionOptionButton || action == kActionIconArea) playTrack(SoundTrackButtonReleased);
    } else if (m_soundEnabled) {
        playTrack(SoundTrackButtonReleased);
    }
    // The owner may rebuild the list in its handler: nothing of this builder is read afterwards.
    m_callback->OnClickHandler(tag, action, touch, event);
}

// --- Shared row steps ---

// A row whose item could not be made is left out of both lists, which the touch handling reads index
// for index.
int MenuPopup::registerRow(Sprite* row, MenuItem* item, bool enabled) {
    // The builders pass on the item they got, so a failed one ends here as -1 and uses up no tag.
    if (item == nullptr) return -1;
    item->setEnabled(enabled);
    item->setAnchorPoint(Vec2::ZERO);
    const int tag = NextTag();
    // The touch handlers read the tag back from here, and it is the same number the Add method
    // returns to its caller.
    item->setUserData(asUserData(tag));
    AddRow(row, item);
    return tag;
}

// The bottom corner pieces with clip 2, else the full width; answers the corner width (0 without).
float MenuPopup::rowBackground(Sprite* row, _typeClip clip, float height) {
    const float W = static_cast<float>(m_popupWidth);
    if (clip == kClipBottom) {
        const float c = PopupRowPieces::AddBottomCornerSet(row, W, height);
        // A negative answer means the pieces could not be made and the row falls back to one full
        // rectangle. Zero counts as success.
        if (c >= 0) return c;
    }
    PopupRowPieces::SetTextureRect(row, W, height);
    return 0;
}

void MenuPopup::addFlagBadge(MenuItem* item, const std::string& text, float y, const Color3B* tint) {
    Sprite* badge = PopupRowPieces::LoadImage(kFlagImage);
    if (badge == nullptr) return;
    // Set on x 0 of the item, this anchor lets the badge hang over the left edge of the row.
    badge->setAnchorPoint(kFlagAnchor);
    badge->setPosition(0, y);
    if (tint != nullptr) badge->setColor(*tint);
    item->addChild(badge, 2);
    Label* label = PopupRowPieces::MakeLabel(text, Fonts::GOTHAM_BLACK, 7, Size::ZERO, 0);
    // Without a label the badge stays, just with no text.
    if (label == nullptr) return;
    const Size size = badge->getContentSize();
    label->setAnchorPoint(Vec2(0.5f, 0.6f));
    // These are the badge's own coordinates: on a badge of 60 x 30 the text sits at (20, 20).
    label->setPosition(size.width / 3, 2 * size.height / 3);
    badge->addChild(label);
}

// --- Row builders ---

Sprite* MenuPopup::CreateMenuSprite(std::string image, int height, int, const Color3B& colour, _typeClip clip) {
    Sprite* row = PopupRowPieces::LoadImage(image);
    if (row == nullptr) return nullptr;
    row->setAnchorPoint(Vec2::ZERO);
    SetRowType(row, kTypeItem);
    row->setColor(colour);
    const float W = static_cast<float>(m_popupWidth);
    // Stays -1 both for a clip that needs no pieces here and for a set that could not be made;
    // either way the row becomes one full rectangle below.
    float pieces = -1;
    if (clip == kClipAll) pieces = PopupRowPieces::AddSideEdgeSet(row, W, static_cast<float>(height), image);
    if (clip == kClipBottom) pieces = PopupRowPieces::AddBottomCornerSet(row, W, static_cast<float>(height));
    if (pieces < 0) PopupRowPieces::SetTextureRect(row, W, static_cast<float>(height));
    return row;
}

int MenuPopup::AddItemWithProgressbarAndIcons(std::string image, std::string title, std::string subtitle,
                                              _textProperties& style, ProgressBarV2* bar, Sprite* icon,
                                              std::string rightIcon, _typeClip clip, const Color3B& colour,
                                              bool enabled) {
    Label* titleLabel = PopupRowPieces::RowLabel(title, style, Size::ZERO, 0, m_shadowOffset);
    Label* subtitleLabel = PopupRowPieces::MakeLabel(subtitle, Fonts::GOTHAMNARROW_MEDIUM, 7, Size::ZERO, 0);
    // Checked before anything is attached, so a failure leaves no half-built row behind. The bar
    // is required; the icons are not.
    if (titleLabel == nullptr || subtitleLabel == nullptr || bar == nullptr) return -1;
    subtitleLabel->setTextColor(DisplaySettings::ColorLightGray);
    // An empty subtitle is given no height, so it does not raise the block of texts worked out in
    // y0.
    if (subtitle.empty()) subtitleLabel->setContentSize(Size::ZERO);
    const int H = static_cast<int>(DisplaySettings::MenuHeight);
    Sprite* row = CreateMenuSprite(image, H, static_cast<int>(titleLabel->getContentSize().width), colour, clip);
    if (row == nullptr) return -1;
    if (icon != nullptr) {
        // The icon is forced into a square, whatever its own proportions.
        const float side = H - DisplaySettings::DoubleMarginX;
        icon->setScale(side / icon->getContentSize().width, side / icon->getContentSize().height);
        icon->setPosition(truncf0(3.5f * DisplaySettings::DefaultMarginX), static_cast<float>(H / 2));
        icon->setColor(colour);
        row->addChild(icon);
    }
    if (Sprite* right = optionalImage(rightIcon)) {
        iconFit(right, 0.35f, DisplaySettings::MenuHeight);
        right->setAnchorPoint(Vec2(1, 0.5f));
        right->setPosition(truncf0(m_popupWidth - 0.5f * DisplaySettings::DoubleMarginX), static_cast<float>(H / 2));
        right->setColor(colour);
        row->addChild(right);
    }
    MenuItem* item = MakeRowItem(row, clip, clip == kClipBottom || clip == kClipAll);
    if (item == nullptr) return -1;
    item->addChild(titleLabel);
    item->addChild(subtitleLabel);
    item->addChild(bar);
    // Lifts the title above the middle by a quarter of the combined content height: a row of 60
    // with a bar of 8 and texts of 12 and 8 gives (60 + 14) / 2 = 37. Subtitle and bar then
    // follow, each DoubleMarginY lower.
    const float y0 = (H + (bar->getContentSize().height + titleLabel->getContentSize().height +
                           subtitleLabel->getContentSize().height) * 0.5f) * 0.5f;
    if (icon == nullptr) {
        titleLabel->setPosition(static_cast<float>(m_popupWidth / 2), y0);
        subtitleLabel->setAnchorPoint(Vec2(0, 0.5f));
        subtitleLabel->setPosition(static_cast<float>(m_popupWidth / 2), y0 - DisplaySettings::DoubleMarginY);
    } else {
        // The texts start to the right of the icon as drawn, so its scale and position must be set
        // before this.
        const float x = icon->getBoundingBox().getMaxX() + 0.5f * DisplaySettings::DoubleMarginX;
        titleLabel->setAnchorPoint(Vec2(0, 0.5f));
        titleLabel->setPosition(x, y0);
        subtitleLabel->setAnchorPoint(Vec2(0, 0.5f));
        subtitleLabel->setPosition(x, y0 - DisplaySettings::DoubleMarginY);
    }
    bar->setAnchorPoint(Vec2(0, 0.5f));
    // With the anchor ignored, the bar would be placed by its bottom left corner and sit half its
    // height too high.
    bar->ignoreAnchorPointForPosition(false);
    bar->setPosition(subtitleLabel->getPositionX(), subtitleLabel->getPositionY() - DisplaySettings::DoubleMarginY);
    return registerRow(row, item, enabled);
}

int MenuPopup::AddItemWithTextAndProgressBar(std::string image, std::string text, _textProperties& style,
                                             ProgressBarV2* bar, _typeClip clip, bool enabled) {
    Label* label = PopupRowPieces::RowLabel(text, style, Size::ZERO, 0, m_shadowOffset);
    Sprite* row = PopupRowPieces::LoadImage(image);
    if (label == nullptr || row == nullptr || bar == nullptr) return -1;
    // The row grows with its content: a label 20 high and a bar 10 high give DoubleMarginY + 40,
    // cut to a whole number.
    const int H = static_cast<int>(DisplaySettings::DoubleMarginY + label->getContentSize().height +
                                   bar->getContentSize().height + 10);
    const float W = static_cast<float>(m_popupWidth);
    row->setAnchorPoint(Vec2::ZERO);
    SetRowType(row, kTypeItem);
    float pieces = -1;
    if (clip == kClipTop) pieces = PopupRowPieces::AddTopCornerSet(row, W, static_cast<float>(H));
    if (clip == kClipBottom) pieces = PopupRowPieces::AddBottomCornerSet(row, W, static_cast<float>(H));
    if (pieces < 0) PopupRowPieces::SetTextureRect(row, W, static_cast<float>(H));
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(row, clip);
    if (item == nullptr) return -1;
    item->addChild(label);
    item->addChild(bar);
    label->setPosition(static_cast<float>(m_popupWidth / 2), static_cast<float>(2 * H / 3));
    // Works out the x of the bar's left edge that centres it in the row. Downward it leaves 5
    // points under the label: a label centred at 40 and 20 high, with a bar 10 high, gives 40 - 10
    // - 5 - 5 = 20.
    bar->setPosition(m_popupWidth / 2 - bar->getContentSize().width / 2,
                     label->getPositionY() - label->getContentSize().height / 2 - bar->getContentSize().height / 2 - 5);
    return registerRow(row, item, enabled);
}

int MenuPopup::AddItemWithMultiTextAndOptionsForLeaderBoard(std::string image, _multiLineItemText texts,
                                                            Sprite* avatar, std::string rankFrame, std::string arrow,
                                                            std::string scoreBadge, std::string score,
                                                            std::string flagText, _typeClip clip,
                                                            const Color3B& rowColour, const Color3B& badgeColour,
                                                            bool showScore, bool enabled) {
    const std::string* strings[3] = {&texts.line1, &texts.line2, &texts.line3};
    const _textProperties* styles[3] = {&texts.line1Style, &texts.line2Style, &texts.line3Style};
    Label* lines[3] = {};
    for (int i = 0; i < 3; ++i) {
        lines[i] = PopupRowPieces::MakeLabel(*strings[i], styles[i]->fontName, styles[i]->fontSize, Size::ZERO, 0, true);
        // All three lines are required here, unlike the rows built with TextBlock, which go on
        // without a missing one.
        if (lines[i] == nullptr) return -1;
        lines[i]->setTextColor(Color4B(styles[i]->color.r, styles[i]->color.g, styles[i]->color.b, 255));
        lines[i]->setAnchorPoint(Vec2::ZERO);
    }
    const float H = truncf0(DisplaySettings::ProfilePicSizeMedium.height + 3 * DisplaySettings::DefaultMarginY);
    const float W = static_cast<float>(m_popupWidth);
    Sprite* row = PopupRowPieces::LoadImage(image);
    if (row == nullptr) return -1;
    row->setAnchorPoint(Vec2::ZERO);
    row->setColor(rowColour);
    SetRowType(row, kTypeOptions);
    const float c = rowBackground(row, clip, H);

    float textX = 0, textBase = 0;
    Sprite* frame = optionalImage(rankFrame);
    // The picture needs both sprites, since the frame supplies the height the texts hang from and
    // the avatar the width they start after.
    if (frame != nullptr && avatar != nullptr) {
        iconFit(frame, 0.6f, H);
        frame->setAnchorPoint(Vec2(0, 0.5f));
        frame->setPosition(truncf0(truncf0(drawnSize(frame).width * 0.25f) - c / 2), H / 2);
        iconFit(avatar, 0.6f, H);
        avatar->setAnchorPoint(Vec2(0, 0.5f));
        const float aw = drawnSize(avatar).width;
        avatar->setPosition(truncf0(aw * 0.25f), H / 2);
        row->addChild(frame, 0, kRankFrameTag);
        row->addChild(avatar, 1);
        // Leaves a quarter of the avatar's width free on both sides: an avatar drawn 40 wide puts
        // the texts at 40 + 2 * 10 = 60.
        textX = truncf0(aw + 2 * truncf0(aw * 0.25f));
        textBase = truncf0(frame->getBoundingBox().size.height);
    }
    if (Sprite* badge = optionalImage(scoreBadge)) {
        iconFit(badge, 0.8f, H);
        badge->setAnchorPoint(Vec2(0, 0.5f));
        badge->setColor(badgeColour);
        // Leaves a fifth of the badge's width to its right, plus a quarter of DoubleMarginX: a
        // width of 300 and a badge of 40 give 252 before the margin comes off.
        badge->setPosition(truncf0(W - 1.2f * drawnSize(badge).width) - 0.25f * DisplaySettings::DoubleMarginX, H / 2);
        const std::string& font = texts.line3Style.fontName;
        Label* caption = PopupRowPieces::MakeLabel(
            LocalizationManager::GetInstance()->GetLanguageString("weekly_challenge.leaderboard_screen.score"), font, 5,
            Size::ZERO, 0, true);
        Label* scoreLabel = PopupRowPieces::MakeLabel(score, font, 12, Size::ZERO, 0, true);
        // Caption and score are children of the row, not of the badge, so the badge's scale does
        // not distort them. They are placed from its box, a quarter of its height above and below
        // the middle, and each has to be hidden separately.
        const Rect box = badge->getBoundingBox();
        badge->setVisible(showScore);
        // This tag makes the badge the row's option button; while it is hidden, the touch code
        // treats it as the row body.
        row->addChild(badge, 0, kActionOptionButton);
        if (scoreLabel != nullptr) {
            scoreLabel->setTextColor(Color4B::WHITE);
            scoreLabel->setPosition(box.origin.x + box.size.width * 0.5f, badge->getPositionY() - box.size.height * 0.25f);
            scoreLabel->setVisible(showScore);
            row->addChild(scoreLabel);
        }
        if (caption != nullptr) {
            caption->setTextColor(Color4B::WHITE);
            caption->setLineHeight(16);
            caption->setMaxLineWidth(drawnSize(badge).width);
            caption->setPosition(box.origin.x + box.size.width * 0.5f, badge->getPositionY() + box.size.height * 0.25f);
            caption->setVisible(showScore);
            row->addChild(caption);
        }
    }
    if (Sprite* arrowSprite = optionalImage(arrow)) {
        arrowSprite->setAnchorPoint(Vec2(1, 0.5f));
        arrowSprite->setPosition((W - 35) - DisplaySettings::DoubleMarginX, H / 2);
        arrowSprite->setVisible(showScore);
        row->addChild(arrowSprite, 0, kActionSecondOption);
    }
    const float y1 = truncf0(textBase - 0.25f * lines[0]->getContentSize().height);
    const float y2 = truncf0(y1 - 1.2f * lines[1]->getContentSize().height);
    const float ys[3] = {y1, y2, truncf0(y2 - lines[2]->getContentSize().height)};
    for (int i = 0; i < 3; ++i) {
        lines[i]->setPosition(textX, ys[i]);
        row->addChild(lines[i]);
    }
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(row, clip);
    if (item == nullptr) return -1;
    if (!flagText.empty()) {
        const Color3B darkGreen(DisplaySettings::ColorDarkGreen);
        const Color3B green = Color3B::GREEN;
        // The flag turns green only when the score badge is dark green; null leaves the image's
        // own colours. The pointer to the local colour is needed only during the call.
        addFlagBadge(item, flagText, H * 0.7f, badgeColour == darkGreen ? &green : nullptr);
    }
    return registerRow(row, item, enabled);
}

// The height of the badge's centre on a row: for H 60 it is 42 on an iPad and 45 elsewhere.
static float flagHeight(float H) { return H * (DisplaySettings::isIPad ? 0.7f : 0.75f); }

int MenuPopup::AddItemWithMultiTextAndIconsAndStreakCount(std::string image, _multiLineItemText texts,
                                                          Sprite* avatar, std::string frame, std::string carat,
                                                          std::string flagText, _typeClip clip) {
    TextBlock block(texts, m_shadowOffset);
    const float H = DisplaySettings::MenuActionButtonHeight;
    Sprite* row = PopupRowPieces::LoadImage(image);
    if (row == nullptr) return -1;
    row->setAnchorPoint(Vec2::ZERO);
    SetRowType(row, kTypeMultiLine);
    const float c = rowBackground(row, clip, H);
    float textX = 0, textTop = 0, blockHeight = 0;
    if (avatar != nullptr) {
        // Half the corner width comes off the left margin: H 100 and c 8 give 15 - 4 = 11.
        const float x0 = truncf0(truncf0(0.15f * H) - c / 2);
        const float shift = flagText.empty() ? 0 : flagShift(row, x0);
        iconFit(avatar, 0.7f, H);
        avatar->setAnchorPoint(Vec2(0, 0.5f));
        avatar->setPosition(x0 + shift, H * 0.5f);
        row->addChild(avatar, 0);
        Sprite* frameSprite = optionalImage(frame);
        if (frameSprite != nullptr) {
            iconFit(frameSprite, 0.7f, H);
            frameSprite->setAnchorPoint(Vec2(0, 0.5f));
            frameSprite->setPosition(x0 + shift, H * 0.5f);
            row->addChild(frameSprite, 1);
        }
        // Keeps the same margin after the picture as before it: x0 11 and a picture 70 wide start
        // the texts at 92, plus any shift for the flag.
        textX = 2 * x0 + shift + drawnSize(frameSprite != nullptr ? frameSprite : avatar).width;
        // A picture 0.7 H high, centred at half the height, ends at 0.85 H, so the texts are
        // centred against the picture.
        textTop = 0.85f * H;
        blockHeight = drawnSize(avatar).height;
    }
    if (Sprite* caratSprite = optionalImage(carat)) {
        // The name is what lets this row be swiped to show the delete button.
        caratSprite->setName(caratChild);
        caratSprite->setAnchorPoint(Vec2(1, 0.5f));
        caratSprite->setPosition(truncf0(truncf0(m_popupWidth - 0.5f * DisplaySettings::DoubleMarginX) - c / 2),
                                 H * 0.5f);
        row->addChild(caratSprite);
    }
    block.place(row, textX, textTop, blockHeight);
    MenuItem* item = MakeRowItem(row, clip, clip == kClipBottom);
    if (item == nullptr) return -1;
    // Has to wait for the item, because the badge is the item's child and not the row's.
    if (!flagText.empty()) addFlagBadge(item, flagText, flagHeight(H), nullptr);
    return registerRow(row, item, true);
}

int MenuPopup::AddItemWithMultiTextAndIconsAndStreakCount(std::string image, _multiLineItemText texts,
                                                          std::string icon, std::string frame, std::string carat,
                                                          std::string flagText, _typeClip clip) {
    TextBlock block(texts, m_shadowOffset);
    const float H = DisplaySettings::MenuActionButtonHeight;
    Sprite* row = PopupRowPieces::LoadImage(image);
    if (row == nullptr) return -1;
    row->setAnchorPoint(Vec2::ZERO);
    SetRowType(row, kTypeMultiLine);
    const float c = rowBackground(row, clip, H);
    const float x0 = truncf0(truncf0(DisplaySettings::DefaultMarginX) - c / 2);
    float textX = 0, textTop = 0, blockHeight = 0;
    if (Sprite* iconSprite = optionalImage(icon)) {
        // Room for the flag is made only when a badge will be added, which the same test on
        // flagText decides further down.
        const float shift = flagText.empty() ? 0 : flagShift(row, x0);
        iconFit(iconSprite, 0.7f, H);
        iconSprite->setAnchorPoint(Vec2(0, 0.5f));
        iconSprite->setPosition(x0 + shift, H * 0.5f);
        row->addChild(iconSprite, 0);
        if (Sprite* frameSprite = optionalImage(frame)) {
            const Size iconSize = iconSprite->getContentSize();
            // For a square icon this is the row height less DoubleMarginX, and the frame is then
            // stretched to a square of that side.
            const float side = iconSize.height / iconSize.width * (H - DisplaySettings::DoubleMarginX);
            frameSprite->setScale(side / frameSprite->getContentSize().width, side / frameSprite->getContentSize().height);
            frameSprite->setAnchorPoint(Vec2(0, 0.5f));
            frameSprite->setPosition(x0 + shift, H / 2);
            row->addChild(frameSprite, 1);
        }
        textX = drawnSize(iconSprite).width + 2 * DisplaySettings::DefaultMarginX + shift;
        textTop = H - DisplaySettings::DefaultMarginY;
        blockHeight = drawnSize(iconSprite).height;
    }
    if (Sprite* caratSprite = optionalImage(carat)) {
        iconFit(caratSprite, 0.35f, DisplaySettings::MenuHeight);
        caratSprite->setName(caratChild);
        caratSprite->setAnchorPoint(Vec2(1, 0.5f));
        caratSprite->setPosition(m_popupWidth - 0.5f * DisplaySettings::DoubleMarginX - c / 2 - DisplaySettings::DoubleMarginX,
                                 H * 0.5f);
        row->addChild(caratSprite);
    }
    block.place(row, textX, textTop, blockHeight);
    MenuItem* item = MakeRowItem(row, clip, clip == kClipBottom);
    if (item == nullptr) return -1;
    if (!flagText.empty()) addFlagBadge(item, flagText, flagHeight(H), nullptr);
    return registerRow(row, item, true);
}

int MenuPopup::AddItemWithMultiTextAndOptionsAndStreakCount(std::string image, _multiLineItemText texts,
                                                            std::string avatarFrame, std::string frame,
                                                            std::string option2, std::string option1,
                                                            std::string flagText, _typeClip clip) {
    // If the name is empty or the image does not load, the avatar is null and the row is still
    // built.
    Sprite* avatar = optionalImage(avatarFrame);
    return AddItemWithMultiTextAndOptionsAndStreakCount(image, texts, avatar, frame, option2, option1, flagText, clip);
}

int MenuPopup::AddItemWithMultiTextAndOptionsAndStreakCount(std::string image, _multiLineItemText texts,
                                                            Sprite* avatar, std::string frame, std::string option2,
                                                            std::string option1, std::string flagText,
                                                            _typeClip clip) {
    // This overload and the next differ only in the order of the sprite and the frame name, so
    // swapping those two arguments compiles and silently picks the other layout.
    return addOptionsRow(image, texts, avatar, frame, option2, option1, flagText, clip, true);
}

int MenuPopup::AddItemWithMultiTextAndOptionsAndStreakCount(std::string image, _multiLineItemText texts,
                                                            std::string frame, Sprite* avatar, std::string option2,
                                                            std::string option1, std::string flagText,
                                                            _typeClip clip) {
    return addOptionsRow(image, texts, avatar, frame, option2, option1, flagText, clip, false);
}

// The two options rows differ in where their pieces sit: the avatar-first row shifts them off the
// corner pieces and makes a carat option deletable, the frame-first row does neither.
int MenuPopup::addOptionsRow(const std::string& image, const _multiLineItemText& texts, Sprite* avatar,
                             const std::string& frame, const std::string& option2, const std::string& option1,
                             const std::string& flagText, _typeClip clip, bool avatarFirst) {
    TextBlock block(texts, m_shadowOffset);
    const float H = DisplaySettings::MenuActionButtonHeight;
    const float W = static_cast<float>(m_popupWidth);
    Sprite* row = PopupRowPieces::LoadImage(image);
    if (row == nullptr) return -1;
    row->setAnchorPoint(Vec2::ZERO);
    SetRowType(row, kTypeOptions);
    const float c = rowBackground(row, clip, H);
    const float shift = avatarFirst ? c / 2 : 0;
    // An avatar-first row carries the flag badge even when its text is empty; a frame-first row
    // carries it only with a text.
    const bool flagged = avatarFirst || !flagText.empty();
    float textX = 0, textTop = 0, blockHeight = 0;
    Sprite* frameSprite = optionalImage(frame);
    if (avatarFirst && frameSprite != nullptr) {
        const float x0 = 0.15f * H - shift;
        const float clear = flagged ? flagShift(row, x0) : 0;
        iconFit(frameSprite, 0.7f, H);
        frameSprite->setAnchorPoint(Vec2(0, 0.5f));
        frameSprite->setPosition(x0 + clear, H * 0.5f);
        row->addChild(frameSprite, 0);
        const Size drawn = drawnSize(frameSprite);
        if (avatar != nullptr) {
            // In this layout the frame sets the size and the avatar is stretched to match: a frame
            // drawn 70 x 70 scales an avatar of 140 x 140 by 0.5.
            avatar->setScale(drawn.width / avatar->getContentSize().width, drawn.height / avatar->getContentSize().height);
            avatar->setAnchorPoint(Vec2(0, 0.5f));
            avatar->setPosition(x0 + clear, H * 0.5f);
            row->addChild(avatar, 1);
        }
        textX = drawn.width + 2 * x0 + clear;
        textTop = 0.85f * H;
        blockHeight = drawn.height;
    } else if (!avatarFirst && avatar != nullptr) {
        const float x0 = truncf0(0.15f * H);
        const float clear = flagged ? flagShift(row, x0) : 0;
        iconFit(avatar, 0.7f, H);
        avatar->setAnchorPoint(Vec2(0, 0.5f));
        avatar->setPosition(x0 + clear, H * 0.5f);
        if (frameSprite != nullptr) {
            iconFit(frameSprite, 0.7f, H);
            frameSprite->setAnchorPoint(Vec2(0, 0.5f));
            frameSprite->setPosition(x0 + clear, H * 0.5f);
            row->addChild(frameSprite, 1);
        }
        // Frame and avatar share the same order, so the one added later is drawn on top, here the
        // avatar.
        row->addChild(avatar, 1);
        textX = 2 * x0 + clear + drawnSize(frameSprite != nullptr ? frameSprite : avatar).width;
        textTop = 0.85f * H;
        blockHeight = drawnSize(avatar).height;
    }
    if (Sprite* first = optionalImage(option1)) {
        first->setAnchorPoint(Vec2(1, 0.5f));
        first->setPosition(truncf0(truncf0(W - DisplaySettings::DefaultMarginX) - shift), H * 0.5f);
        row->addChild(first, 0, kActionOptionButton);
        // Only this exact image name makes the row deletable by a swipe; another image in the same
        // place is just an option button.
        if (avatarFirst && option1 == "carat.png") first->setName(caratChild);
    }
    if (Sprite* second = optionalImage(option2)) {
        iconFit(second, 0.4f, H);
        second->setAnchorPoint(Vec2(0, 0.5f));
        // Needs the scale set by iconFit above. The left edge stands 2.3 drawn widths in from the
        // right: 300 less 2.3 * 20 is 254, before the shift and DoubleMarginX come off.
        second->setPosition(truncf0(truncf0(W - 2.3f * drawnSize(second).width) - shift) - DisplaySettings::DoubleMarginX,
                            H * 0.5f);
        row->addChild(second, 0, kActionSecondOption);
    }
    block.place(row, textX, textTop, blockHeight);
    MenuItem* item = MakeRowItem(row, clip, clip == kClipBottom);
    if (item == nullptr) return -1;
    if (flagged) addFlagBadge(item, flagText, flagHeight(H), nullptr);
    return registerRow(row, item, true);
}

int MenuPopup::AddItemWithMultiTextAndSpinner(const std::string& image, _multiLineItemText texts,
                                              const std::string& icon, const std::string& frame, Sprite* spinner,
                                              _typeClip clip, const Color3B& colour, bool enabled, bool tall) {
    TextBlock block(texts, m_shadowOffset);
    // Opacity runs to 255, so 100 is roughly 40%. The icon and the spinner are dimmed to the same
    // level, while the frame and the other two lines are not.
    if (block.lines[0] != nullptr) block.lines[0]->setOpacity(100);
    const float H = truncf0(tall ? DisplaySettings::MenuActionButtonHeight : DisplaySettings::MenuHeight);
    Sprite* row = PopupRowPieces::LoadImage(image);
    if (row == nullptr) return -1;
    row->setAnchorPoint(Vec2::ZERO);
    SetRowType(row, kTypeMultiLine);
    // No corner pieces are made here, whatever the clip; it matters only to CreateRoundedMenuNode
    // below.
    PopupRowPieces::SetTextureRect(row, static_cast<float>(m_popupWidth), H);
    row->setColor(colour);
    // Without an icon the texts start close to the row's left edge.
    float textX = 1.5f, textTop = 0, blockHeight = 0;
    if (Sprite* iconSprite = optionalImage(icon)) {
        iconFit(iconSprite, 0.7f, H);
        iconSprite->setAnchorPoint(Vec2(0, 0.5f));
        iconSprite->setPosition(truncf0(DisplaySettings::DefaultMarginX), truncf0(H / 2));
        iconSprite->setOpacity(100);
        row->addChild(iconSprite, 0);
        if (Sprite* frameSprite = optionalImage(frame)) {
            const Size iconSize = iconSprite->getContentSize();
            const float side = iconSize.height / iconSize.width * (H - DisplaySettings::DoubleMarginX);
            frameSprite->setScale(side / frameSprite->getContentSize().width, side / frameSprite->getContentSize().height);
            frameSprite->setAnchorPoint(Vec2(0, 0.5f));
            frameSprite->setPosition(iconSprite->getPosition());
            row->addChild(frameSprite, 1);
        }
        textX = drawnSize(iconSprite).width + 2 * DisplaySettings::DefaultMarginX;
        textTop = H - DisplaySettings::DefaultMarginY;
        blockHeight = drawnSize(iconSprite).height;
    }
    if (spinner != nullptr) {
        spinner->setPosition(truncf0(m_popupWidth - 2 * DisplaySettings::DoubleMarginX), truncf0(H / 2));
        spinner->setOpacity(100);
        row->addChild(spinner);
    }
    block.place(row, textX, textTop, blockHeight);
    MenuItem* item = UIClipper::GetInstance()->CreateRoundedMenuNode(row, clip);
    // Nothing is attached to the item in this builder, so a null one can go straight to
    // registerRow, which answers -1.
    return registerRow(row, item, enabled);
}
