#include "StarterPackPopup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "ModalPopupFrame.h"
#include "PlatformStore.h"
#include "UserManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"

USING_NS_CC;

namespace {

// The price on the buy button: the shops' price size (half of it could not be read).
constexpr float kPriceFontSize = 7;

const char* const kPackComponents[] = {"Coins", "Bombs", "Colors"};

}  // namespace

StarterPackPopup* StarterPackPopup::create() {
    auto* made = new (std::nothrow) StarterPackPopup();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

StarterPackPopup::~StarterPackPopup() = default;

bool StarterPackPopup::HasOffer() {
    return !CurrencyConfig::getItemsOfType(CurrencyConfig::StarterPackKey).empty();
}

std::string StarterPackPopup::PriceText(int cents) {
    const int shown = cents > 0 ? cents : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d USD", shown / 100, shown % 100);
    return text;
}

bool StarterPackPopup::init() {
    if (!Layer::init()) return false;
    const auto& packs = CurrencyConfig::getItemsOfType(CurrencyConfig::StarterPackKey);
    const float room = DisplaySettings::VisibleSize.height - 2 * DisplaySettings::DoubleMarginY;
    buildPopup(packs, 0);
    const float over = popup->GetPopupSize().height - room;
    // Each row gives up its share, a point more for the rows' whole-point heights.
    if (over > 0 && !packs.empty()) buildPopup(packs, std::ceil(over / packs.size()) + 1);
    ModalPopupFrame::Frame(*this, *popup);
    placeInWindow();
    scheduleUpdate();
    return true;
}

// The header, then a row per bundle, each that much lower than its picture makes it.
void StarterPackPopup::buildPopup(const CurrencyConfig::ItemList& packs, float cut) {
    buyButtons.clear();
    popup = std::make_unique<Popup>(this, this);
    const Color3B white = Color3B::WHITE;
    headerTag =
        popup->AddHeaderWithImage("36x96_dark_orange.png", "36x96_dark_orange_left.png", "SuperPackText.png",
                                  "button_close_up.png", kClipTop, white, kAlignImageCentre);
    popup->AddHeaderItemSeperator("left_stretcher.png", white);
    const float width = DisplaySettings::VisibleSize.width * 6 / 7;
    for (size_t i = 0; i < packs.size(); ++i) {
        auto* pack = static_cast<CurrencyConfig::StarterPackItemConfig*>(packs[i]);
        if (i > 0) popup->AddItemSeperator("left_stretcher.png", white);
        const _typeClip clip = i + 1 == packs.size() ? kClipBottom : kClipNone;
        popup->AddNodeItem("36x96_dark_orange.png", makeRow(pack, width, cut), clip, Vec2::ANCHOR_BOTTOM_LEFT,
                           white, true);
    }
    popup->CreatePopup();
}

// The offer stands where the modal frame puts it as long as it ends above the window's bottom; a
// longer one goes up, its rows already made low enough for the whole offer to fit between the
// window's margins: left where the frame put it, the third of three bundles lay below the window.
void StarterPackPopup::placeInWindow() {
    Node* node = popup->GetPopup();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const float margin = DisplaySettings::DoubleMarginY;
    const float top = popup->GetBeginTopPos() + node->getPositionY();
    const float bottom = top - popup->GetPopupSize().height;
    const float highestTop = origin.y + DisplaySettings::VisibleSize.height - margin;
    if (bottom >= origin.y + margin) return;
    const float rise = std::max(0.0f, std::min(origin.y + margin - bottom, highestTop - top));
    node->setPositionY(node->getPositionY() + rise);
}

Node* StarterPackPopup::makeRow(CurrencyConfig::StarterPackItemConfig* pack, float width, float cut) {
    Sprite* picture = Sprite::createWithSpriteFrameName(pack->icon == 0 ? "Package02.png" : "Package01.png");
    const float own = 1.5f * (picture != nullptr ? picture->getContentSize().height : 36);
    const float height = std::max(1.0f, own - cut);
    auto* row = Layer::create();
    row->setContentSize(Size(width, height));
    if (Sprite* back = Sprite::createWithSpriteFrameName("MenuItem.png")) {
        back->setAnchorPoint(Vec2::ZERO);
        back->setScale(width / back->getContentSize().width, height / back->getContentSize().height);
        row->addChild(back);
    }
    if (picture != nullptr) {
        // A low row (many bundles) shows a smaller picture.
        picture->setScale(std::min(1.0f, height / own));
        picture->setPosition(Vec2(width / 5, height / 2));
        row->addChild(picture);
    }
    float y = height * 4 / 5;
    float lastHeight = 0;
    std::vector<Label*> lines;
    for (const char* component : kPackComponents) {
        if (pack->GetQuantity(component) <= 0) continue;
        const auto names = pack->componentNames.find(component);
        std::string name;
        if (names != pack->componentNames.end()) {
            const auto english = names->second.find("en_us");
            if (english != names->second.end()) name = english->second;
        }
        Label* line = Label::createWithTTF(name, Fonts::GOTHAM_BLACK, 8);
        if (line == nullptr) continue;
        line->setTextColor(Color4B::BLACK);
        y -= lastHeight;
        line->setPosition(Vec2(width * 4 / 5, y));
        row->addChild(line);
        lines.push_back(line);
        lastHeight = line->getContentSize().height;
    }
    CustomButton* button =
        CustomButton::create("button_green_large.png", "", "", ui::Widget::TextureResType::PLIST);
    if (button == nullptr) return row;
    placeBuyButton(button, width, height, y - lastHeight - button->getContentSize().height);
    moveLinesOffButton(lines, button, width);
    button->setTitleText("");
    button->addTouchEventListener([this, pack](Ref*, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) buy(pack);
    });
    row->addChild(button);
    if (Label* price =
            Label::createWithTTF(PriceText(pack->price), Fonts::GOTHAMNARROW_MEDIUM, kPriceFontSize)) {
        price->setTextColor(Color4B::WHITE);
        // White alone is faint on the light green button: a dark green edge keeps the price readable.
        price->enableOutline(Color4B(20, 80, 0, 255), 1);
        price->setPosition(button->getPosition());
        row->addChild(price, 1);
    }
    buyButtons[button] = pack;
    return row;
}

// The button stands under the pack's lines at 4/5 of the row, 2.5 times as wide and twice as high as its
// picture as long as that stays inside the row: drawn so on a wide window it ran past the row and the
// window. It keeps its proportions when narrowed or lowered (a low row) and never hangs out of the row.
void StarterPackPopup::placeBuyButton(Node* button, float width, float height, float y) {
    const Size own = button->getContentSize();
    float scaleX = 2.5f, scaleY = 2;
    const float widest = 2 * (width / 5 - DisplaySettings::DefaultMarginX);
    float narrow = 1;
    if (own.width > 0 && own.width * scaleX > widest) narrow = widest / (own.width * scaleX);
    if (own.height > 0 && own.height * scaleY * narrow > height - 2)
        narrow = std::max(0.0f, height - 2) / (own.height * scaleY);
    scaleX *= narrow;
    scaleY *= narrow;
    button->setScale(scaleX, scaleY);
    const float half = own.height * scaleY / 2;
    button->setPosition(Vec2(width * 4 / 5, std::min(std::max(y, half + 1), height - half - 1)));
}

// On a low row the button, kept inside the row, comes up over the pack's lines: the lines then stand
// in the row's middle, between the picture and the button, where nothing covers them.
void StarterPackPopup::moveLinesOffButton(const std::vector<Label*>& lines, const Node* button, float width) {
    const Rect buttonBox = button->getBoundingBox();
    const bool covered = std::any_of(lines.begin(), lines.end(), [&](const Label* line) {
        return line->getBoundingBox().intersectsRect(buttonBox);
    });
    if (!covered) return;
    for (Label* line : lines) line->setPositionX(width / 2);
}

bool StarterPackPopup::storeBusy() {
    // A purchase the store completed is still out until the game server credits it.
    return PlatformStore::IsPurchasing() || !GameSettings::GetPendingStorePurchases().empty();
}

void StarterPackPopup::buy(CurrencyConfig::StarterPackItemConfig* pack) {
    if (storeBusy()) return;
    CurrencyManager::GetInstance()->PurchaseItem(pack);
    XTracker::GetTracker()->LogCount("flows", "starter_pack", pack->getProductId().c_str(), "clicked");
}

void StarterPackPopup::update(float) {
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local == nullptr || local->GetLastPaidTime() <= 0 || storeBusy()) return;
    // Paid: nothing more to offer.
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
}

void StarterPackPopup::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (tag != headerTag || action != kActionOptionButton || getParent() == nullptr) return;
    unscheduleUpdate();
    // The row builder that reports this tap belongs to the popup: it lives until the tap is handled.
    retain();
    removeFromParentAndCleanup(true);
    autorelease();
}
