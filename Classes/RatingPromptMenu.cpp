/*
 * Builds a card of stacked rows over a dimming layer, hangs it on the running scene and turns one
 * tap into an answer. init lays out the rows through Popup and keeps the tags returned for the
 * header and the two answer rows; OnClickHandler compares a tap's tag with them. create only
 * builds the card: SetVisible(true) is what puts it on the scene. It leaves through
 * SetVisible(false) or, once answered, through close.
 */
#include "RatingPromptMenu.h"

#include <new>

#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "Links.h"
#include "LocalizationManager.h"
#include "UserManager.h"
#include "Util.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "game/ui/Popup.h"

USING_NS_CC;

namespace {

const Color4B kRatingDim(1, 21, 37, 125);
constexpr int kRatingOverlayTag = 10;

// The colour's alpha is dropped here: the style takes only its red, green and blue.
_textProperties RatingStyle(const std::string& font, int size, const Color4B& colour) {
    return _textProperties(font, size, Color3B(colour));
}

std::string RatingText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

}  // namespace

RatingPromptMenu* RatingPromptMenu::GetInstance() {
    return create();
}

RatingPromptMenu* RatingPromptMenu::create() {
    auto* made = new (std::nothrow) RatingPromptMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    // Reached after a failed allocation as well as a failed init; deleting null does nothing.
    delete made;
    return nullptr;
}

// Defined here, where Popup is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
RatingPromptMenu::~RatingPromptMenu() = default;

// Looks at the scene's direct children only, which is where SetVisible hangs a card; one nested
// deeper would not be found.
bool RatingPromptMenu::IsShownOnRunningScene() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) return false;
    for (Node* child : scene->getChildren()) {
        if (dynamic_cast<RatingPromptMenu*>(child) != nullptr) return true;
    }
    return false;
}

bool RatingPromptMenu::init() {
    if (!Layer::init()) return false;
    rateTag = remindTag = headerTag = -1;
    popup = std::make_unique<Popup>(this, this);
    const Color3B white = Color3B::WHITE;
    _multiLineItemText header;
    header.line1 = RatingText("rating_prompt_menu.title");
    header.line1Style = RatingStyle(Fonts::GOTHAM_BLACK, 10, DisplaySettings::ColorWhite);
    header.line1Style.shadowEnabled = true;
    header.line1Style.shadowColor = DisplaySettings::FadeHalfBlack;
    header.line2 = RatingText("rating_prompt_menu.tip");
    header.line2Style = RatingStyle(Fonts::GOTHAMNARROW_MEDIUM, 7, DisplaySettings::ColorWhite);
    headerTag =
        popup->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png", "36x96_blue_right.png",
                                          "button_close_up.png", header, kClipTop, white, false);
    popup->AddHeaderItemSeperator("left_stretcher.png", white);
    // Without the sprite frame the picture row is left out and the rest of the card is still
    // built.
    if (Sprite* picture = Sprite::createWithSpriteFrameName("rate_us.png")) {
        picture->setAnchorPoint(Vec2(0.4f, 0.5f));
        popup->AddNodeItem("MenuItem.png", picture, kClipNone, Vec2::ANCHOR_MIDDLE, white, false);
    }
    _textProperties notice = RatingStyle(Fonts::GOTHAMNARROW_MEDIUM, 7, DisplaySettings::ColorLightGray);
    popup->AddItemWithText("MenuItem.png", RatingText("rating_prompt_menu.notice"), notice, kClipNone, white,
                           false);
    popup->AddHeaderItemSeperator("left_stretcher.png", white);
    _textProperties choice = RatingStyle(Fonts::GOTHAM_BLACK, 12, DisplaySettings::ColorSkyBlue);
    rateTag = popup->AddItemWithText("MenuItem.png", RatingText("rating_prompt_menu.rate"), choice, kClipNone,
                                     white, true);
    popup->AddHeaderItemSeperator("left_stretcher.png", white);
    remindTag = popup->AddItemWithText("MenuItem.png", RatingText("rating_prompt_menu.remind"), choice,
                                       kClipBottom, white, true);
    // Called once all rows are in; the finished node is fetched from GetPopup afterwards.
    popup->CreatePopup();
    const Size window = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(kRatingDim, window.width, window.height));
    Node* node = popup->GetPopup();
    // Starts at nothing and zooms to full size. The action waits while the card is off the scene,
    // so the zoom plays when it is shown.
    node->setScale(0);
    addChild(node, 1, kPopupName);
    node->runAction(ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    return true;
}

// Climbs from the card to the running scene: one hidden ancestor makes it false, and so does a
// chain that ends before that scene, as for a card that is not attached.
bool RatingPromptMenu::IsVisible() {
    Scene* running = Director::getInstance()->getRunningScene();
    for (Node* node = this; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) return false;
        if (node == running) return true;
    }
    return false;
}

void RatingPromptMenu::SetVisible(bool visible) {
    // Kept alive while it moves: the parent may hold the last reference.
    retain();
    // Detached first, so that the search below cannot find this very card and a card already shown
    // can be hung again. Without cleanup its actions survive the move.
    removeFromParentAndCleanup(false);
    setVisible(visible);
    Scene* scene = Director::getInstance()->getRunningScene();
    // One card at a time: a second one would ask twice and answer twice.
    if (visible && scene != nullptr && !IsShownOnRunningScene()) scene->addChild(this, 0, kRatingOverlayTag);
    // Balances the retain. A card that was hidden, or kept out by another one, is freed when the
    // pool drains unless someone else holds it.
    autorelease();
}

void RatingPromptMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (answered) return;
    const bool rate = tag == rateTag;
    // The header counts as "remind" only through its option button; any other tap on it returns
    // below without using up the one answer.
    const bool remind = tag == remindTag || (tag == headerTag && action == kActionOptionButton);
    if (!rate && !remind) return;
    // Set before anything else happens, so a further tap reported while the card is closing is
    // ignored.
    answered = true;
    // With no local user the page still opens and the card still closes; only the prompt counters
    // stay as they were.
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (rate) {
        Util::OpenWebPage(GameSettings::GetIsFreeVersion() ? ReviewPageFreeURL : ReviewPagePaidURL);
        if (local != nullptr) local->SetRatingPromptDismissed();
    } else if (local != nullptr) {
        local->SetRatingPromptReminder();
    }
    close();
}

void RatingPromptMenu::close() {
    // The row builder that reports the tap belongs to the card: it lives until the tap is handled.
    retain();
    // With cleanup, unlike SetVisible: the card's actions stop, as an answered card takes no more
    // taps.
    removeFromParentAndCleanup(true);
    autorelease();
}
