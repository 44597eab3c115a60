/*
 * Builds a card over a dimmed screen and acts on the one tap that answers it. init asks
 * RecentOpponents whom to show, fills the popup builder through buildWelcomeBack or, when nobody
 * fits, buildQuickMatch, and centres the result. Item rows store a code in rowCodes under their
 * tag, and OnClickHandler turns the tapped tag back into that code to start a random game or open
 * one with that opponent. An image event runs Clear and then init again, in that order, as long as
 * answered is not set.
 */
#include "WelcomeBackLapsersMenu.h"

#include <algorithm>
#include <new>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "ImageCache.h"
#include "ImageCachingCompleteEvent.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "Util.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"

USING_NS_CC;

namespace {

// The boxes of the pictures drawn under a node, in the space of the node's parent (the card, not yet on
// a scene). Texts are left out: a long name runs past its row and would pull the card aside.
std::vector<Rect> DrawnBoxes(const Node* node) {
    std::vector<Rect> boxes;
    // A hidden node or a label ends the walk here, so its children are left out with it.
    if (!node->isVisible() || dynamic_cast<const Label*>(node) != nullptr) return boxes;
    const Size size = node->getContentSize();
    if (dynamic_cast<const Sprite*>(node) != nullptr && size.width > 0 && size.height > 0)
        boxes.push_back(RectApplyAffineTransform(Rect(Vec2::ZERO, size), node->getNodeToParentAffineTransform()));
    for (const Node* child : node->getChildren()) {
        // A child's boxes come back in this node's space; one more transform lifts them into the
        // parent's, so after the whole recursion they are in the space of the first node's parent.
        for (const Rect& box : DrawnBoxes(child))
            boxes.push_back(RectApplyAffineTransform(box, node->getNodeToParentAffineTransform()));
    }
    return boxes;
}

const Color4B kWelcomeBackDim(1, 21, 37, 125);
constexpr long long kDaySeconds = 86400;
constexpr long long kWeekSeconds = 604800;
constexpr int kYourTurnMode = 3;

std::string WelcomeText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// A login time in the future counts as now.
long long SecondsSinceLogin(const UserData* user) {
    const long long since = static_cast<long long>(YondelServer::GetNow()) - user->GetLastLoginTime();
    // A login 30 seconds ahead gives -30 and is returned as 0, which puts it inside the recent
    // window and under "played today".
    return since > 0 ? since : 0;
}

}  // namespace

WelcomeBackLapsersMenu::WelcomeBackLapsersMenu() {
    // Registered once per object, not in init, because init runs again on each rebuild.
    EventManager::GetInstance()->RegisterForEvent(this, &WelcomeBackLapsersMenu::OnImageCachingCompleteEvent);
}

WelcomeBackLapsersMenu::~WelcomeBackLapsersMenu() {
    EventManager::GetInstance()->UnRegisterForEvent(this,
                                                    &WelcomeBackLapsersMenu::OnImageCachingCompleteEvent);
}

WelcomeBackLapsersMenu* WelcomeBackLapsersMenu::create() {
    auto* made = new (std::nothrow) WelcomeBackLapsersMenu();
    // Until autorelease is called the object belongs to this function, so a failed init is
    // answered with a plain delete, whose destructor also takes back the event registration.
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

// Walks the active games in list order and keeps the opponents of those that wait for the local
// player's move, skipping games that have no data or are marked for deletion. A missing game list
// gives an empty result, which leads init to the quick match.
std::vector<UserData*> WelcomeBackLapsersMenu::RecentOpponents() {
    std::vector<UserData*> found;
    GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    if (list == nullptr) return found;
    const long long window = LocalNotificationManager::GetLapserMaxUserLoginTime();
    for (const GameListState::Entry* entry : list->GetActiveGames()) {
        GameData* game = GameDataManager::GetInstance()->GetGameData(entry->id);
        if (game == nullptr || game->IsForDelete() || !game->GetIsLocalPlayersTurn()) continue;
        UserData* opponent = game->GetNonLocalPlayer();
        // The window's end is outside: an opponent whose last login is exactly the window's length
        // ago is skipped.
        if (opponent == nullptr || SecondsSinceLogin(opponent) >= window) continue;
        found.push_back(opponent);
        // Checked after each single addition, so the size meets the limit exactly and equality is
        // enough.
        if (found.size() == kMaxOpponents) break;
    }
    return found;
}

bool WelcomeBackLapsersMenu::canShowPopup() {
    return !RecentOpponents().empty();
}

bool WelcomeBackLapsersMenu::init() {
    if (!Layer::init()) return false;
    popup = std::make_unique<MenuPopup>(this, this, Vec2::ZERO);
    popup->setSwipeToDelete(false);
    const std::vector<UserData*> opponents = RecentOpponents();
    if (opponents.empty()) {
        buildQuickMatch();
    } else {
        buildWelcomeBack(opponents);
    }
    // The header and rows are all added before this call, and the node is fetched after it.
    popup->CreatePopup();
    Node* node = popup->GetPopup();
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    const Size window = Director::getInstance()->getWinSize();
    auto* dim = LayerColor::create(kWelcomeBackDim, window.width, window.height);
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it goes no further to what lies
    // under the dimmed layer. The card is drawn above the layer, so in scene graph order its own
    // items are asked first.
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    dim->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, dim);
    addChild(dim);
    dimLayer = dim;
    // The rows are laid out where the popup builder puts them, from its left edge down from near the
    // top; moved by the popup's size on top of that, the card stood off the middle. It is centred on
    // what the window shows.
    node->setPosition(Vec2::ZERO);
    // The rows are measured by what they draw: a builder row's item has no size of its own.
    float left = 0, right = 0, bottom = 0, top = 0;
    // Tells the first box from the later ones. Without it the starting zeros would count as a box:
    // pictures spanning 40 to 200 would be measured from 0.
    bool any = false;
    for (const Node* row : node->getChildren()) {
        for (const Rect& box : DrawnBoxes(row)) {
            left = any ? std::min(left, box.getMinX()) : box.getMinX();
            right = any ? std::max(right, box.getMaxX()) : box.getMaxX();
            bottom = any ? std::min(bottom, box.getMinY()) : box.getMinY();
            top = any ? std::max(top, box.getMaxY()) : box.getMaxY();
            any = true;
        }
    }
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    // Shifts the node so that the middle of the measured boxes falls on the middle of the visible
    // area. With boxes from 20 to 260 the middle is 140; in a visible width of 320 starting at 0,
    // x becomes 160 - 140 = 20.
    node->setPosition(Vec2(origin.x + visible.width / 2 - (left + right) / 2,
                           origin.y + visible.height / 2 - (bottom + top) / 2));
    // Z order 1 keeps the card above the dimmed layer, which was added at 0.
    addChild(node, 1);
    return true;
}

void WelcomeBackLapsersMenu::buildQuickMatch() {
    const Color3B white = Color3B::WHITE;
    _textProperties header(Fonts::GOTHAM_BLACK, 8, white);
    // These texts are shown as written.
    headerTag = popup->AddHeaderWithTextAndOptions("36x96_blue.png", "36x96_blue_left.png", "create game",
                                                   header, "", "button_close_up.png", kClipTop, white);
    _multiLineItemText lines;
    lines.line1 = "quick match";
    lines.line1Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 9, Color3B::BLACK);
    lines.line2 = "play now, with someone new";
    lines.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B::GRAY);
    lines.line3Style = lines.line1Style;
    const int row = popup->AddItemWithMultiTextAndIcons("MenuItem.png", lines, "button_green_random.png", "",
                                                        "carat.png", kClipBottom, white, true, true,
                                                        ui::Widget::TextureResType::PLIST, false);
    // OnClickHandler compares against this code to start a random game, and GetQuickMatchRow finds
    // the row by it.
    rowCodes[static_cast<uint64_t>(row)] = kQuickMatchCode;
}

void WelcomeBackLapsersMenu::buildWelcomeBack(const std::vector<UserData*>& opponents) {
    const Color3B white = Color3B::WHITE;
    _textProperties header(Fonts::GOTHAM_BLACK, 8, white);
    headerTag = popup->AddHeaderWithTextAndOptions("36x96_blue.png", "36x96_blue_left.png",
                                                   WelcomeText("lapser.menu_title"), header, "",
                                                   "button_close_up.png", kClipTop, white);
    popup->AddHeaderItemSeperator("left_stretcher.png", white);
    _textProperties info(Fonts::GOTHAMNARROW_BOLD, 7, Color3B(DisplaySettings::ColorSkyBlue));
    const int infoRow = popup->AddItemWithText("MenuItem.png", WelcomeText("lapser.menu_subtext"), info,
                                               kClipNone, white, false);
    // An empty code marks the row as plain text: OnClickHandler returns on it without closing the
    // card.
    rowCodes[static_cast<uint64_t>(infoRow)] = "";
    popup->AddHeaderItemSeperator("left_stretcher.png", white);
    for (size_t i = 0; i < opponents.size(); ++i) {
        // The last row takes the bottom clip and no separator; the others are clipped by neither
        // end and are followed by one.
        const bool last = i + 1 == opponents.size();
        addOpponentRow(opponents[i], last);
        if (!last) popup->AddHeaderItemSeperator("left_stretcher.png", white);
    }
}

void WelcomeBackLapsersMenu::addOpponentRow(UserData* opponent, bool last) {
    _multiLineItemText lines;
    // The Facebook name is preferred; the user name stands in when it is empty.
    lines.line1 =
        !opponent->GetFacebookName().empty() ? opponent->GetFacebookName() : opponent->GetUserName();
    lines.line1Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 9, Color3B::BLACK);
    const long long since = SecondsSinceLogin(opponent);
    // The limits belong to the later case. A login 5 hours ago (18000 s) is today's, one exactly
    // 86400 s ago already falls under the week, and one 8 days ago (691200 s) gets the last text.
    lines.line2 = WelcomeText(since < kDaySeconds    ? "lapser.played_today"
                              : since < kWeekSeconds ? "lapser.played_week"
                                                     : "suggested_players_menu.looking_text");
    lines.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 6, Color3B::GRAY);
    lines.line3Style = lines.line1Style;
    // The generic picture stays unless a cached one with a usable frame replaces it. An ID of 0
    // means no Facebook picture, so nothing is looked up or fetched.
    Sprite* picture = Sprite::createWithSpriteFrameName("generic_profile.png");
    const uint64_t social = opponent->GetFacebookID();
    ImageCache* images = ImageCache::GetInstance();
    if (social != 0 && images->hasImageInCache(static_cast<long long>(social))) {
        Sprite* cached = images->getSpriteForId(static_cast<long long>(social));
        if (cached != nullptr && cached->getSpriteFrame() != nullptr)
            picture = Sprite::createWithSpriteFrame(cached->getSpriteFrame());
    } else if (social != 0) {
        // Its arrival builds the card again.
        images->cacheImageForFBId(social);
    }
    const int row = popup->AddItemWithMultiTextAndIconsAndStreakCount("MenuItem.png", lines, picture,
                                                                      "user_img_frame.png", "carat.png", "",
                                                                      last ? kClipBottom : kClipNone);
    rowsByUser[opponent->GetUserID()] = row;
    // The code is the opponent's ID rather than a place in the list, so openGameOf can search the
    // games as they stand when the tap comes.
    rowCodes[static_cast<uint64_t>(row)] = Util::IntToString(static_cast<long long>(opponent->GetUserID()));
}

int WelcomeBackLapsersMenu::GetRowOf(uint64_t userId) const {
    const auto found = rowsByUser.find(userId);
    return found != rowsByUser.end() ? found->second : -1;
}

int WelcomeBackLapsersMenu::GetQuickMatchRow() const {
    for (const auto& [tag, code] : rowCodes) {
        // Searches by value because the map is keyed by tag; a card that shows opponents has no
        // such code and gives -1.
        if (code == kQuickMatchCode) return static_cast<int>(tag);
    }
    return -1;
}

// Undoes what init set up, so that init can run again on the same object. answered is left alone,
// as is the event registration.
void WelcomeBackLapsersMenu::Clear() {
    if (popup != nullptr) {
        if (Node* node = popup->GetPopup()) {
            // The card's node leaves the layer while the builder that hands it out still exists;
            // the reset below comes after.
            if (node->getParent() != nullptr) node->removeFromParentAndCleanup(false);
        }
        popup.reset();
    }
    // The dimming layer of the last build goes with it: a rebuild lays exactly one.
    if (dimLayer != nullptr) {
        dimLayer->removeFromParentAndCleanup(true);
        dimLayer = nullptr;
    }
    rowCodes.clear();
    rowsByUser.clear();
    headerTag = -1;
}

void WelcomeBackLapsersMenu::OnImageCachingCompleteEvent(ImageCachingCompleteEvent*) {
    // A card that was answered is on its way out.
    if (answered) return;
    // Without this, init would add a second dimmed layer and a second card on top of the first.
    // The opponents are chosen afresh too, so the new card may differ from the old in more than
    // its pictures.
    Clear();
    init();
}

void WelcomeBackLapsersMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    if (answered) return;
    const auto found = rowCodes.find(static_cast<uint64_t>(tag));
    // Copied out of the map, so the code does not depend on the card's tables once close has run.
    // A tag without an entry gives an empty code.
    const std::string code = found != rowCodes.end() ? found->second : "";
    // The header has no entry in rowCodes, so its close button is handled before the check for an
    // empty code.
    if (tag == headerTag && action == kActionOptionButton) {
        answered = true;
        close();
        return;
    }
    if (code.empty()) return;
    // Set before close, so that neither a second tap nor a picture arriving while the card goes
    // away is acted on.
    answered = true;
    close();
    if (code == kQuickMatchCode) {
        GameCreateManager::GetInstance()->CreateRandomGame();
        return;
    }
    openGameOf(code);
}

// Opens the first active game against the opponent whose ID is in the code. If none is left in the
// list nothing opens, although the card is closed by then.
void WelcomeBackLapsersMenu::openGameOf(const std::string& code) {
    const uint64_t opponent = static_cast<uint64_t>(Util::StringToInt(code, false));
    GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    if (list == nullptr) return;
    for (const GameListState::Entry* entry : list->GetActiveGames()) {
        if (entry->opponent != opponent) continue;
        // The active game and the start mode are set before the state change, so that whatever
        // reacts to the new state finds them in place.
        GameDataManager::GetInstance()->SetActiveGameID(entry->id);
        auto* model = Model::sharedModel();
        if (auto* start = model->get<GameStartModel>(Model::GAME_START)) start->setMode(kYourTurnMode);
        model->get<GameboardModel>(Model::GAMEBOARD)->setState(GameboardModel::STATE_GAME_START, true, true);
        return;
    }
}

void WelcomeBackLapsersMenu::close() {
    // The row builder that reports the tap belongs to the card: the card lives until the tap is
    // handled, and its builder with it.
    retain();
    removeFromParentAndCleanup(true);
    // Hands the extra reference to the autorelease pool, which lets go of it after the current
    // frame's work, when the tap handler has returned.
    autorelease();
}
