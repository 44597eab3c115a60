/*
 * Builds a popup list from one board's data and turns taps on it into nudges, a choice of period
 * or the offer of a new game. init adds the header, then the rows, and only then creates the
 * popup, whose size becomes the layer's. The tag of each row ties the two halves together: the
 * maps of players and names and the set of nudge rows are filled while rows are added and looked
 * up when a tap arrives. The answer to a game offer returns through a static function that touches
 * none of this state.
 */
#include "BlitzquizLeaderBoardMenu.h"

#include <new>
#include <utility>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BlitzquizManager.h"
#include "ChallengeRankFetched.h"
#include "CreateLeaderboardGame.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "GameCreateManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "LeaderboardSelectionPopup.h"
#include "LocalizationManager.h"
#include "SoundManager.h"
#include "UserManager.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/_multiLineItemText.h"
#include "game/ui/_textProperties.h"

using namespace cocos2d;

namespace {

// The tag and Z order popups over the whole screen take on the running scene.
constexpr int kLbmOverlayTag = 10;
constexpr int kLbmPeriodZOrder = 5;
// One above the period choice, so the question is drawn over it when both are on the scene.
constexpr int kLbmCreateGameZOrder = 6;
// Board positions the server sends when the player has no place.
constexpr int kLbmUnranked = 999999999;

std::string LbmText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

_textProperties LbmStyle(const std::string& font, int size, const Color3B& colour) {
    return _textProperties(font, size, colour);
}

_multiLineItemText LbmLines(std::string name, std::string second) {
    _multiLineItemText lines;
    lines.line1 = std::move(name);
    lines.line1Style = LbmStyle(Fonts::GOTHAMNARROW_MEDIUM, 10, Color3B::BLACK);
    lines.line2 = std::move(second);
    lines.line2Style = LbmStyle(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B::GRAY);
    lines.line3Style = lines.line2Style;
    return lines;
}

// The ids are compared in this order and the first match wins. A board that matches none gets an
// empty period line.
std::string LbmPeriodText(const std::string& boardId) {
    const BlitzquizManager* manager = BlitzquizManager::GetInstance();
    if (boardId == manager->GetPreviousChallengeLeaderboardId())
        return LbmText("weekly_challenge.leaderboard_screen.last_week");
    if (boardId == manager->GetCurrentChallengeLeaderboardId())
        return LbmText("weekly_challenge.leaderboard_screen.this_week");
    if (boardId == manager->GetMonthlyChallengeLeaderboardId())
        return LbmText("weekly_challenge.leaderboard_screen.this_month");
    if (boardId == manager->GetAllTimeChallengeLeaderboardId())
        return LbmText("weekly_challenge.leaderboard_screen.all_time");
    return "";
}

// Takes the row's number in this list, not the board position; from 4 on there is no medal.
const char* LbmMedal(int number) {
    switch (number) {
        case 1:
            return "badge_icon_gold.png";
        case 2:
            return "badge_icon_silver.png";
        case 3:
            return "badge_icon_bronze.png";
        default:
            return "";
    }
}

// The cached profile picture of the player's social id, else the generic one; a picture not cached yet
// is asked for.
Sprite* LbmPicture(const LeaderBoardData& entry) {
    // The id the user manager knows comes first; the one sent with the board entry is used only
    // when that is 0.
    uint64_t social = UserManager::GetInstance()->GetFacebookIDByID(entry.memberId);
    if (social == 0) social = entry.socialId;
    ImageCache* cache = ImageCache::GetInstance();
    const auto id = static_cast<long long>(social);
    Sprite* picture = nullptr;
    if (social != 0 && cache->hasImageInCache(id)) {
        // A new sprite is made from the cached one's frame, since a cocos2d node can have only one
        // parent and the cached sprite may be wanted elsewhere.
        if (Sprite* cached = cache->getSpriteForId(id))
            picture = Sprite::createWithSpriteFrame(cached->getSpriteFrame());
    }
    // Asked for with every non-zero id, whether or not the cache had it. The row being built keeps
    // the picture chosen here.
    if (social != 0) cache->cacheImageForFBId(social);
    return picture != nullptr ? picture : Sprite::createWithSpriteFrameName("generic_profile.png");
}

// A friend the board names without a user record or a user name still gets a name on the row, as the
// player's own records do: a blank row read as a fault.
std::string LbmDisplayName(const LeaderBoardData& entry) {
    // Without a user record the board's name is used, then the default text. With one, the
    // Facebook name is preferred and the display user name fills in when that is empty.
    const UserData* user = UserManager::GetInstance()->GetUserData(entry.memberId);
    if (user == nullptr)
        return entry.userName.empty() ? LbmText("userstate.default_username") : entry.userName;
    return user->GetFacebookName().empty() ? user->GetDisplayUserName() : user->GetFacebookName();
}

// True when either turn list holds a game against the player, so it does not matter whose turn it
// is.
bool LbmIsOpponent(uint64_t player) {
    GameListManager* lists = GameListManager::GetInstance();
    for (const auto& games : {lists->GetTheirTurnGames(), lists->GetYourTurnGames(false)}) {
        for (const GameListState::Entry* entry : games) {
            if (entry != nullptr && entry->opponent == player) return true;
        }
    }
    return false;
}

}  // namespace

// The result is autoreleased: the caller has to add it to a parent or retain it. A failed init
// gives null.
BlitzquizLeaderBoardMenu* BlitzquizLeaderBoardMenu::create(std::string boardId) {
    auto* made = new (std::nothrow) BlitzquizLeaderBoardMenu(std::move(boardId));
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

BlitzquizLeaderBoardMenu::BlitzquizLeaderBoardMenu(std::string boardId) : m_boardId(std::move(boardId)) {}

BlitzquizLeaderBoardMenu::~BlitzquizLeaderBoardMenu() {
    // The list object is owned through this plain pointer. This runs before the Layer destructor
    // releases the children, so the list's node, if it was added, is still a child of the menu
    // here.
    delete m_list;
}

// The map is keyed by tag, so this searches by value. The player's own row is not in the map;
// asking for the player's own id gives -1, and getLocalRowTag serves instead.
int BlitzquizLeaderBoardMenu::getRowTag(uint64_t player) const {
    for (const auto& [tag, id] : m_rowPlayers) {
        if (id == player) return tag;
    }
    return -1;
}

bool BlitzquizLeaderBoardMenu::init() {
    if (!Layer::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    m_list = new MenuPopup(this, this, Vec2::ZERO);
    m_list->setIsSoundEnabled(false);
    // Without a header the menu is given up: create then deletes it and returns null.
    if (!addHeader()) return false;
    const std::vector<LeaderBoardData>* board =
        BlitzquizManager::GetInstance()->GetLeaderBoardData(m_boardId);
    // A board that is missing or empty still gives a valid menu, with the header alone.
    if (board != nullptr && !board->empty()) addRows(*board);
    // Has to follow addRows, which fills the nudge list: only now is it known whether nudge-all
    // has anyone to reach.
    if (m_nudgeList.empty()) m_list->RemoveSubMenuItemOptions(m_headerTag, false, true);
    m_list->CreatePopup();
    addChild(m_list->GetPopup(), 1, kListTag);
    setContentSize(m_list->GetPopupSize());
    return true;
}

bool BlitzquizLeaderBoardMenu::addHeader() {
    _multiLineItemText lines;
    lines.line1 = LbmText("weekly_challenge.leaderboard_screen.menu_title");
    lines.line1Style = LbmStyle(Fonts::GOTHAM_BLACK, 12, Color3B::WHITE);
    lines.line1Style.shadowEnabled = true;
    lines.line1Style.shadowColor = DisplaySettings::FadeHalfBlack;
    lines.line2 = LbmPeriodText(m_boardId);
    lines.line2Style = LbmStyle(Fonts::GOTHAMNARROW_MEDIUM, 7, Color3B::WHITE);
    m_headerTag = m_list->AddHeaderWithMultilineTextAndIcons(
        "36x96_blue.png", "36x96_blue_left.png", "calender_button_icon.png", "nudgeall_button_icon.png",
        lines, Vec2(0.03f, 0.5f), Vec2(0.97f, 0.5f), kClipTop, Color3B::WHITE);
    // A negative tag means the header was not added.
    return m_headerTag >= 0;
}

// The player and the friends with a score first, in board order; then the others.
void BlitzquizLeaderBoardMenu::addRows(const std::vector<LeaderBoardData>& board) {
    const int rows = static_cast<int>(board.size());
    m_rowCount = rows;
    const uint64_t self = GameSettings::GetMobileUserID();
    // Runs on through both loops, so rows are numbered from 1 without gaps and the last has number
    // == rows, which the add methods rely on for the bottom clipping and the separators. For a
    // board of A without a score, B with one and the player, B gets 1, the player 2 and A 3.
    int number = 0;
    for (const LeaderBoardData& entry : board) {
        // Tested before hasScore, so the player is placed in the first group even without a score.
        if (entry.memberId == self)
            addLocalRow(entry, ++number, rows);
        else if (entry.hasScore)
            addScoredRow(entry, ++number, rows);
    }
    for (const LeaderBoardData& entry : board) {
        if (entry.memberId != self && !entry.hasScore) addUnscoredRow(entry, ++number, rows);
    }
}

void BlitzquizLeaderBoardMenu::addLocalRow(const LeaderBoardData& entry, int number, int rows) {
    // The board position is shown when there is one, else the row number. A player at position 12
    // in the second row shows 12, yet still gets the silver medal, which goes by row number.
    const int rank = entry.position == 0 || entry.position == kLbmUnranked ? number : entry.position;
    // Only the current challenge's board may store the rank, as storeRank files it under the
    // current challenge id; a rank from another period would overwrite it.
    if (m_boardId == BlitzquizManager::GetInstance()->GetCurrentChallengeLeaderboardId()) storeRank(rank);
    const std::string time = entry.time != 0 ? Util::SecondsToCompleteString(entry.time) : "";
    const int tag = m_list->AddItemWithMultiTextAndOptionsForLeaderBoard(
        "MenuItem.png", LbmLines(LbmText("weekly_challenge.leaderboard_screen.my_name"), time),
        LbmPicture(entry), "user_img_frame.png", LbmMedal(number), "fill_rect.png",
        std::to_string(entry.score), std::to_string(rank), number == rows ? kClipBottom : kClipNone,
        Color3B(DisplaySettings::ColorLighterOrange), Color3B(DisplaySettings::ColorDarkGreen),
        entry.score != 0, false);
    // Kept apart from m_rowPlayers, which is why a tap on this row finds no player and is ignored.
    m_localRowTag = tag;
    if (number != rows) m_list->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
}

void BlitzquizLeaderBoardMenu::addScoredRow(const LeaderBoardData& entry, int number, int rows) {
    const std::string name = LbmDisplayName(entry);
    // The time appears only when the timer is enabled for the leaderboard and the entry has one;
    // otherwise the second line is a single space.
    const bool timed = BlitzquizManager::GetInstance()->IsTimerEnabledForLeaderboard() && entry.time != 0;
    // Friends show their row number as rank, unlike the player's own row, which prefers the board
    // position.
    const int tag = m_list->AddItemWithMultiTextAndOptionsForLeaderBoard(
        "MenuItem.png",
        LbmLines(Util::GetTruncatedString(name), timed ? Util::SecondsToCompleteString(entry.time) : " "),
        LbmPicture(entry), "user_img_frame.png", LbmMedal(number), "fill_rect.png",
        std::to_string(entry.score), std::to_string(number), number == rows ? kClipBottom : kClipNone,
        Color3B::WHITE, Color3B(DisplaySettings::ColorBabyBlue), true, true);
    // Passes on the full name, not the truncated one on the row, so a later game offer can show it
    // whole.
    afterRow(tag, entry, name, number, rows);
}

void BlitzquizLeaderBoardMenu::addUnscoredRow(const LeaderBoardData& entry, int number, int rows) {
    const std::string name = LbmDisplayName(entry);
    const int cid = BlitzquizManager::GetInstance()->GetCurrentChallengeId();
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    // Needs the local user's record, which decides for this challenge and friend; without it
    // nobody is nudgeable.
    const bool nudgeable =
        local != nullptr && local->CanNudgeForChallenge(cid, std::to_string(entry.memberId).c_str());
    // A friend who cannot be nudged still gets an enabled row when a Facebook id is known, because
    // offerGame needs that id.
    const bool enabled = nudgeable || UserManager::GetInstance()->GetFacebookIDByID(entry.memberId) != 0;
    const int tag = m_list->AddItemWithMultiTextAndOptions(
        "MenuItem.png", LbmLines(Util::GetTruncatedString(name), " "), LbmPicture(entry),
        "user_img_frame.png", nudgeable ? "button_nudge_up.png" : "", "",
        number == rows ? kClipBottom : kClipNone, Color3B::WHITE, enabled);
    // The player id goes to the list that nudge-all sends, the tag to the set that single taps are
    // checked against; a row that was not added enters neither.
    if (nudgeable && tag >= 0) {
        m_nudgeList.push_back(entry.memberId);
        m_nudgeRows.insert(tag);
    }
    afterRow(tag, entry, name, number, rows);
}

void BlitzquizLeaderBoardMenu::afterRow(int tag, const LeaderBoardData& entry, const std::string& name,
                                        int number, int rows) {
    // Both maps get the same tags, so a tag found in m_rowPlayers also has its name.
    if (tag >= 0) {
        m_rowPlayers[tag] = entry.memberId;
        m_rowNames[tag] = name;
    }
    // Separators go between rows, so the last one has none after it.
    if (number != rows) m_list->AddItemSeperator("left_stretcher.png", Color3B::WHITE);
}

void BlitzquizLeaderBoardMenu::storeRank(int rank) {
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local == nullptr) return;
    local->SetBlitzquizMetric(BlitzquizManager::GetInstance()->GetCurrentChallengeId(), "rank", rank);
    ChallengeRankFetched fetched;
    // Fired after the metric is stored, so a listener can read the new rank. It goes out while the
    // menu is still being built, and the event lives on this stack frame: a listener must not keep
    // the pointer.
    EventManager::GetInstance()->FireEvent(&fetched);
}

void BlitzquizLeaderBoardMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    // The header is handled first and returns for every action, so its tag never reaches the row
    // lookup.
    if (tag == m_headerTag) {
        if (action == kActionIconArea) openPeriodChoice();
        if (action == kActionOptionButton) SendNudgeToAll();
        return;
    }
    const auto row = m_rowPlayers.find(tag);
    // Ends here for the player's own row and for tags that belong to no friend.
    if (row == m_rowPlayers.end()) return;
    // The option area counts as a nudge only on rows built with the button; on other rows such a
    // tap falls through to the game offer, like a tap elsewhere on the row.
    if (action == kActionSecondOption && m_nudgeRows.count(tag) != 0) return nudge(tag, row->second);
    offerGame(tag, row->second);
}

void BlitzquizLeaderBoardMenu::openPeriodChoice() {
    Scene* scene = Director::getInstance()->getRunningScene();
    LeaderboardSelectionPopup* popup = LeaderboardSelectionPopup::create();
    if (scene == nullptr || popup == nullptr) return;
    // Clears whatever holds the overlay tag first, so repeated taps do not stack popups.
    scene->removeChildByTag(kLbmOverlayTag, true);
    scene->addChild(popup, kLbmPeriodZOrder, kLbmOverlayTag);
}

// A friend who may no longer be nudged hears nothing (the manager checks again); the button goes anyway.
void BlitzquizLeaderBoardMenu::nudge(int tag, uint64_t player) {
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    // Asked before the nudge is sent, so the sound plays only for a friend who may still be
    // nudged.
    if (manager->canNudgePlayer(player)) SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    manager->NudgePlayer(player, 0);
    m_list->RemoveSubMenuItemOptions(tag, true, false);
}

// No game with a friend without a social id, nor with one the player is already playing.
void BlitzquizLeaderBoardMenu::offerGame(int tag, uint64_t player) {
    const uint64_t social = UserManager::GetInstance()->GetFacebookIDByID(player);
    // Checked at the time of the tap, not when the row was built, so a game started since then
    // counts.
    if (social == 0 || LbmIsOpponent(player)) return;
    Scene* scene = Director::getInstance()->getRunningScene();
    // The name lookup keeps a second tap from putting another question over the first.
    if (scene == nullptr || scene->getChildByName(kCreateGameName) != nullptr) return;
    CreateLeaderboardGame* question = CreateLeaderboardGame::create(m_rowNames[tag], social);
    if (question == nullptr) return;
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    // A static function, so the callback carries no pointer to this menu.
    question->SetCallback(&BlitzquizLeaderBoardMenu::onCreateGamePopupChoice);
    scene->addChild(question, kLbmCreateGameZOrder, kCreateGameName);
}

void BlitzquizLeaderBoardMenu::SendNudgeToAll() {
    // The buttons go before the list is checked, so they disappear even when there is nobody left
    // to nudge.
    m_list->RemoveSubMenuItemOptions(m_headerTag, false, true);
    std::unordered_set<int> rows;
    rows.reserve(m_rowPlayers.size());
    // Takes in every friend's row, with or without a nudge button, but not the player's own.
    for (const auto& [tag, player] : m_rowPlayers) rows.insert(tag);
    m_list->RemoveSubMenuItemOptions(rows, true, false);
    if (m_nudgeList.empty()) return;
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    manager->NudgeAll(m_nudgeList);
    // Logged before the list is cleared, since its size is the amount reported: three friends give
    // "3".
    XTracker::GetTracker()->LogCount(manager->GetCounterName(),
                                     std::to_string(manager->GetCurrentChallengeId()).c_str(), "nudge_all",
                                     std::to_string(m_nudgeList.size()).c_str(), nullptr, nullptr, 0);
    // Emptied so that a second call sends and logs nothing.
    m_nudgeList.clear();
}

// The game is asked for only once the lookup of the friend is on its way: at the game limit the error
// shows over the screen that asked.
void BlitzquizLeaderBoardMenu::onCreateGamePopupChoice(void* choice) {
    if (choice == nullptr) return;
    // The pointer carries the social id as a number and must never be dereferenced.
    const auto social = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(choice));
    // On false nothing else happens: the mode and the state stay as they were.
    if (!GameCreateManager::GetInstance()->CreateGameFromFacebookID(social)) return;
    // Set before the state changes, so the mode is in place when the game start state is entered.
    // If the model is missing, only this step is skipped.
    if (auto* start = Model::sharedModel()->get<GameStartModel>(Model::GAME_START)) start->setMode(1);
    Model::sharedModel()
        ->get<GameboardModel>(Model::GAMEBOARD)
        ->setState(GameboardModel::STATE_GAME_START, true, true);
}
