/*
 * Builds and refreshes a main-screen section of players to start a game with. Repopulate is the
 * centre: it drops the old rows, fills one map from the recently joined record and one from the
 * social friends, builds the popup from both and announces the new layout. Events, removals and
 * game updates lead back to it. An inviter is handled once the feature record exists and his user
 * record is loaded; flags remember each half, since either may arrive first. A tap starts the game
 * at once but leaves the rebuild to a later scheduler call.
 */
#include "SuggestedPlayersMenu.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "FBUserList.h"
#include "FacebookAppRequestsAvailableEvent.h"
#include "GameConstants.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "IncrementalFeatureManager.h"
#include "IncrementalFeatureStateUpdatedEvent.h"
#include "InviteManager.h"
#include "LayoutMainScreenEvent.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "RecentlyJoinedFriendAddedEvent.h"
#include "RecentlyJoinedFriendLoadedEvent.h"
#include "RecentlyJoinedFriendRemovedEvent.h"
#include "RecentlyJoinedFriendsData.h"
#include "UserDataUpdatedEvent.h"
#include "UserManager.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/model/GameListState.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/MenuPopup.h"

namespace {

// Spelled out: a copy of the engine's Color3B::WHITE, made while the program starts, could be made
// before that colour is, and tint the header and separators black.
constexpr cocos2d::Color3B kSuggestedWhite(255, 255, 255);

void AnnounceMainScreenLayout() {
    LayoutMainScreenEvent event;
    EventManager::GetInstance()->FireEvent<LayoutMainScreenEvent>(&event);
}

// The social id of an opponent whose user record is loaded; 0 otherwise.
uint64_t SuggestedOpponentSocialId(uint64_t userId) {
    UserData* record = UserManager::GetInstance()->GetUserData(userId);
    if (record == nullptr) return 0;
    // The id in the user record comes first; the manager's lookup by user id is asked when the
    // record holds none.
    const uint64_t own = record->GetFacebookID();
    return own != 0 ? own : UserManager::GetInstance()->GetFacebookIDByID(userId);
}

}  // namespace

SuggestedPlayersMenu::Links& SuggestedPlayersMenu::GetLinks() {
    // One instance shared by every menu and built on first use, so a seed set before any menu
    // exists is kept.
    static Links instance;
    return instance;
}

SuggestedPlayersMenu* SuggestedPlayersMenu::create() {
    auto* made = new (std::nothrow) SuggestedPlayersMenu();
    if (made != nullptr && made->init()) {
        // The caller gets an autoreleased layer and must add it to a parent or retain it to keep
        // it.
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool SuggestedPlayersMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    // Full width but no height: the section takes no room until Repopulate gives it the popup's
    // size.
    setContentSize(cocos2d::Size(cocos2d::Director::getInstance()->getVisibleSize().width, 0));
    _recordPresent = GetRecentlyJoinedFriendsData() != nullptr;
    const uint64_t invited = LoginManager::GetInstance()->GetInvitedPlayerID();
    _invitedPlayerLoaded = invited != 0 && UserManager::GetInstance()->GetUserData(invited) != nullptr;
    // The inviter's record is asked for, so that his arrival finishes the road.
    if (invited != 0 && !_invitedPlayerLoaded) UserManager::GetInstance()->LoadUserData(invited);
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent(this, &SuggestedPlayersMenu::OnRecentlyJoinedFriendLoaded);
    events->RegisterForEvent(this, &SuggestedPlayersMenu::OnRecentlyJoinedFriendAdded);
    events->RegisterForEvent(this, &SuggestedPlayersMenu::OnRecentlyJoinedFriendRemoved);
    events->RegisterForEvent(this, &SuggestedPlayersMenu::OnAppRequestsAvailable);
    events->RegisterForEvent(this, &SuggestedPlayersMenu::OnFeatureStateUpdated);
    events->RegisterForEvent(this, &SuggestedPlayersMenu::OnUserDataUpdated);
    InviteManager::GetInstance()->ResumePendingInstallCheck();
    // This call covers the inviter known from the login. ProcessAppRequests may run the same step
    // again for the other inviter, which is harmless, as ProcessInvitedPlayer turns away anyone
    // already in the record.
    ProcessInvitations();
    ProcessAppRequests();
    return true;
}

SuggestedPlayersMenu::~SuggestedPlayersMenu() {
    // Mirrors the six registrations in init. A handler added there needs its counterpart here, or
    // the event manager would keep a registration for a destroyed layer.
    EventManager* events = EventManager::GetInstance();
    events->UnRegisterForEvent(this, &SuggestedPlayersMenu::OnRecentlyJoinedFriendLoaded);
    events->UnRegisterForEvent(this, &SuggestedPlayersMenu::OnRecentlyJoinedFriendAdded);
    events->UnRegisterForEvent(this, &SuggestedPlayersMenu::OnRecentlyJoinedFriendRemoved);
    events->UnRegisterForEvent(this, &SuggestedPlayersMenu::OnAppRequestsAvailable);
    events->UnRegisterForEvent(this, &SuggestedPlayersMenu::OnFeatureStateUpdated);
    events->UnRegisterForEvent(this, &SuggestedPlayersMenu::OnUserDataUpdated);
}

RecentlyJoinedFriendsData* SuggestedPlayersMenu::GetRecentlyJoinedFriendsData() {
    // Looked up on every call and not kept, so each caller has to deal with a null result.
    return IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>();
}

// --- The invitation road ---

void SuggestedPlayersMenu::ProcessAppRequests() {
    // A local copy, because the chosen request is a pointer into this map and must stay valid to
    // the end of the method.
    const std::map<std::string, FacebookImpl::AppRequest> requests =
        FacebookImpl::GetInstance()->GetAppRequests();
    const FacebookImpl::AppRequest* choice = nullptr;
    for (const auto& [id, request] : requests) {
        if (choice == nullptr || choice->createdTime.empty() ||
            (request.label != 0 && request.createdTime < choice->createdTime))
            choice = &request;
    }
    // The label serves as the inviter's user id. Zero and negative labels mean no inviter, and the
    // sign is tested before the cast, which would turn -1 into a huge id.
    _appRequestInviter = choice != nullptr && choice->label > 0 ? static_cast<uint64_t>(choice->label) : 0;
    if (_appRequestInviter == 0) return;
    // A loaded inviter is handled at once. Otherwise his record is requested and OnUserDataUpdated
    // goes on from there when it arrives.
    _appRequestInviterLoaded = UserManager::GetInstance()->GetUserData(_appRequestInviter) != nullptr;
    if (_appRequestInviterLoaded) return ProcessInvitations();
    UserManager::GetInstance()->LoadUserData(_appRequestInviter);
}

void SuggestedPlayersMenu::ProcessInvitations() {
    // Without the feature record there is nowhere to list an inviter. The loaded flags stay set,
    // and OnFeatureStateUpdated calls again when the record appears.
    if (!_recordPresent) return;
    if (_invitedPlayerLoaded)
        ProcessInvitedPlayer(LoginManager::GetInstance()->GetInvitedPlayerID(), "native_share");
    if (_appRequestInviterLoaded) ProcessInvitedPlayer(_appRequestInviter, "fb_invite");
    if (_invitedPlayerLoaded || _appRequestInviterLoaded) Repopulate();
}

void SuggestedPlayersMenu::ProcessInvitedPlayer(uint64_t inviterId, const std::string& source) {
    if (inviterId == 0) return;
    RecentlyJoinedFriendsData* record = GetRecentlyJoinedFriendsData();
    // This check keeps repeated calls from announcing the install again while the inviter is in
    // the record.
    if (record == nullptr || record->HasFriend(inviterId)) return;
    InviteManager::GetInstance()->SendInstalledCommandToInviter(inviterId, source);
    record->AddFriend(inviterId, true);
}

void SuggestedPlayersMenu::OnAppRequestsAvailable(FacebookAppRequestsAvailableEvent*) {
    ProcessAppRequests();
}

void SuggestedPlayersMenu::OnUserDataUpdated(UserDataUpdatedEvent* event) {
    const uint64_t id = event != nullptr && event->user != nullptr ? event->user->GetUserID() : 0;
    if (id == 0) return;
    // The flag changes on the first arrival only, so later updates of the same user do not run the
    // invitation step again.
    if (id == LoginManager::GetInstance()->GetInvitedPlayerID() && !_invitedPlayerLoaded) {
        _invitedPlayerLoaded = true;
        ProcessInvitations();
    } else if (id == _appRequestInviter && !_appRequestInviterLoaded) {
        _appRequestInviterLoaded = true;
        ProcessInvitations();
    }
    RecentlyJoinedFriendsData* record = GetRecentlyJoinedFriendsData();
    // The row's name comes from the user record, so a listed friend whose data has just arrived or
    // changed needs new rows.
    if (record != nullptr && record->HasFriend(id)) Repopulate();
}

void SuggestedPlayersMenu::OnFeatureStateUpdated(IncrementalFeatureStateUpdatedEvent*) {
    InviteManager::GetInstance()->ResumePendingInstallCheck();
    // Acts just on the change from no record to a record; later updates of the feature stop here.
    if (_recordPresent || GetRecentlyJoinedFriendsData() == nullptr) return;
    _recordPresent = true;
    ProcessInvitations();
}

void SuggestedPlayersMenu::OnRecentlyJoinedFriendLoaded(RecentlyJoinedFriendLoadedEvent*) {
    Repopulate();
}

void SuggestedPlayersMenu::OnRecentlyJoinedFriendAdded(RecentlyJoinedFriendAddedEvent* event) {
    if (event != nullptr && _recentlyJoined.count(event->userId) != 0) Repopulate();
}

void SuggestedPlayersMenu::OnRecentlyJoinedFriendRemoved(RecentlyJoinedFriendRemovedEvent*) {
    Repopulate();
}

// --- The rows ---

void SuggestedPlayersMenu::ClearRows() {
    if (_builder != nullptr) {
        // With cleanup: the old rows' touch handling must not outlive them.
        if (cocos2d::Menu* old = _builder->GetPopup()) old->removeFromParentAndCleanup(true);
        _builder.reset();
    }
    // The rows hold plain pointers to records owned by the two maps below, so all three must be
    // emptied together.
    _rows.clear();
    _suggested.clear();
    _recentlyJoined.clear();
    setContentSize(cocos2d::Size(getContentSize().width, 0));
}

void SuggestedPlayersMenu::Repopulate() {
    // Read before ClearRows resets the builder, as it is the one sign that rows were on screen.
    const bool wasShown = _builder != nullptr;
    ClearRows();
    _tapTaken = false;
    if (RecentlyJoinedFriendsData* record = GetRecentlyJoinedFriendsData()) {
        for (const auto& [userId, inviterType] : record->GetFriends()) {
            auto info = std::make_unique<SuggestedPlayerInfo>();
            // Any inviter type other than InvitedMe is shown as a friend the player invited.
            info->SetUserInfo(userId, UserManager::GetInstance()->GetFacebookIDByID(userId),
                              inviterType == RecentlyJoinedFriendsData::InvitedMe
                                  ? SuggestedPlayerInfo::InvitedMe
                                  : SuggestedPlayerInfo::InvitedByMe);
            _recentlyJoined[userId] = std::move(info);
        }
    }
    // Must follow the loop above: IsEligible turns down players who are already among the recently
    // joined, which keeps one player out of both maps.
    AddSuggestedFriends();
    if (_recentlyJoined.empty() && _suggested.empty()) {
        // The main screen lays itself out again only when the section's size changed.
        if (wasShown) AnnounceMainScreenLayout();
        return;
    }
    _builder = std::make_unique<MenuPopup>(this, this, cocos2d::Vec2::ZERO);
    _builder->setSwipeToDelete(false);
    _textProperties header("Gotham-Black.ttf", 10, kSuggestedWhite);
    const std::string title = LocalizationManager::GetInstance()->GetLanguageString(
        GameSettings::GetA2uMode() ? "kdplaying_friends.title" : "recommended_friends.title");
    _builder->AddHeaderWithText2("36x96_blue.png", "36x96_blue_left.png", title, header, kClipTop,
                                 kSuggestedWhite);
    _builder->AddHeaderItemSeperator("left_stretcher.png", kSuggestedWhite);
    std::vector<SuggestedPlayerInfo*> ordered;
    // Recently joined friends come before suggestions. Within each group the order is that of an
    // unordered map, so nothing may rely on it.
    for (const auto& [id, info] : _recentlyJoined) ordered.push_back(info.get());
    for (const auto& [id, info] : _suggested) ordered.push_back(info.get());
    // The last row closes the popup with the bottom clip: of three rows, 0 and 1 get kClipNone and
    // 2 gets kClipBottom.
    for (size_t i = 0; i < ordered.size(); ++i)
        AddRow(ordered[i], i + 1 == ordered.size() ? kClipBottom : kClipNone);
    _builder->CreatePopup();
    addChild(_builder->GetPopup(), 1);
    // The size is set before the announcement, so that the main screen can lay itself out with the
    // new height.
    setContentSize(_builder->GetPopupSize());
    AnnounceMainScreenLayout();
}

void SuggestedPlayersMenu::AddRow(SuggestedPlayerInfo* record, int clip) {
    // A player gets one row, however often he is passed in.
    for (const auto& [tag, shown] : _rows) {
        if (shown->userId == record->userId) return;
    }
    _multiLineItemText lines;
    lines.line1 = Util::GetTruncatedString(record->name);
    lines.line1Style = _textProperties("GothamNarrow-Bold.ttf", 9, cocos2d::Color3B(77, 76, 76));
    // Indexed by PlayerType, so the order must follow the enum. The cap at 2 gives Unknown, which
    // is 3, the last text instead of reading past the end.
    static const char* const kStatusKeys[] = {"recommended_friends.looking_text",
                                              "recommended_friends.invited_you",
                                              "recommended_friends.invited_by_you"};
    lines.line2 =
        LocalizationManager::GetInstance()->GetLanguageString(kStatusKeys[std::min<int>(record->type, 2)]);
    lines.line2Style = _textProperties("GothamNarrow-Medium.ttf", 7, cocos2d::Color3B(187, 187, 187));
    lines.line3 = " ";
    lines.line3Style = lines.line2Style;
    ImageCache* pictures = ImageCache::GetInstance();
    const auto socialId = static_cast<long long>(record->socialId);
    int tag = -1;
    cocos2d::Sprite* cached =
        socialId != 0 && pictures->hasImageInCache(socialId) ? pictures->getSpriteForId(socialId) : nullptr;
    // The row gets a sprite of its own made from the cached frame, so the cache's sprite is never
    // attached to the menu. Without a cached picture the generic profile image is used until a
    // later rebuild finds one.
    cocos2d::Sprite* avatar =
        cached != nullptr ? cocos2d::Sprite::createWithSpriteFrame(cached->getSpriteFrame()) : nullptr;
    if (avatar != nullptr) {
        tag = _builder->AddItemWithMultiTextAndIconsAndStreakCount("MenuItem.png", lines, avatar,
                                                                   "user_img_frame.png", "carat.png", "",
                                                                   static_cast<_typeClip>(clip));
    } else {
        tag = _builder->AddItemWithMultiTextAndIconsAndStreakCount(
            "MenuItem.png", lines, "generic_profile.png", "", "carat.png", "", static_cast<_typeClip>(clip));
    }
    // Separators stand between rows, so the last one has none after it.
    if (clip != kClipBottom) _builder->AddItemSeperator("left_stretcher.png", kSuggestedWhite);
    // A negative tag is not recorded, and OnClickHandler ignores taps on tags it cannot find here.
    if (tag >= 0) _rows[tag] = record;
}

// --- Suggested friends ---

unsigned SuggestedPlayersMenu::ShuffleSeed() {
    if (GetLinks().seed) return GetLinks().seed();
    const char* seed = std::getenv("CC_RANDOM_SEED");
    // An empty variable counts as unset. Text that does not start with a number gives seed 0.
    if (seed != nullptr && *seed != '\0') return static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
    return std::random_device{}();
}

bool SuggestedPlayersMenu::IsEligible(const FacebookImpl::UserInfo& user) const {
    // Ids arrive as text, and 0 stands for one that cannot be used. The player's own entry is
    // turned down as well.
    const uint64_t socialId = FBUserList::ParseSocialId(user.id);
    if (!user.isFriend || socialId == 0 || user.id == FacebookImpl::GetInstance()->GetUserID()) return false;
    if (_dismissed.count(socialId) != 0) return false;
    // Leads from the social id to the game's user id; 0 means no such player is known, so there is
    // nobody to start a game with.
    const uint64_t userId = UserManager::GetInstance()->GetIDByFacebookID(socialId);
    if (userId == 0 || Util::DoesPlayerHaveGameWithFacebookFriendID(socialId)) return false;
    // Depends on what the maps hold at the moment, so the answer for one friend can change during
    // a single Repopulate: once picked, he is no longer eligible.
    return _suggested.count(userId) == 0 && _recentlyJoined.count(userId) == 0;
}

void SuggestedPlayersMenu::BuildCandidates() {
    for (const FacebookImpl::UserInfo* user : FacebookImpl::GetInstance()->GetFriendList()) {
        if (user != nullptr && IsEligible(*user)) _candidates.push_back(*user);
    }
}

void SuggestedPlayersMenu::AddSuggestedFriends() {
    GameListManager* games = GameListManager::GetInstance();
    // The limit itself already hides suggestions: with a limit of 5, four active games still show
    // them and five do not.
    if (games->GetActiveGames().size() >= GameConstants::GetNumGamesBeforeHidingSuggestedPlayers()) return;
    // The list is kept across rebuilds and collected again only when it is empty, which OnLogout
    // brings about.
    if (_candidates.empty()) BuildCandidates();
    if (GameSettings::GetA2uMode()) {
        std::vector<uint64_t> opponents;
        for (const auto* entry : games->GetTheirTurnGames())
            opponents.push_back(SuggestedOpponentSocialId(entry->opponent));
        for (const auto* entry : games->GetYourTurnGames(false))
            opponents.push_back(SuggestedOpponentSocialId(entry->opponent));
        // Opponents without a loaded record were entered as 0. That matches no candidate, because
        // IsEligible lets no social id of 0 into the list. Friends removed here stay out until the
        // list is collected anew.
        std::erase_if(_candidates, [&opponents](const FacebookImpl::UserInfo& user) {
            const uint64_t socialId = FBUserList::ParseSocialId(user.id);
            return std::find(opponents.begin(), opponents.end(), socialId) != opponents.end();
        });
        // Gets the whole remaining list, before the shuffle and before the cut to the number
        // shown.
        FacebookImpl::GetInstance()->StorePossibleFBIds(_candidates);
    }
    const size_t wanted = std::min<size_t>(_candidates.size(), GameConstants::GetMaxNumSuggestedPlayers());
    if (wanted == 0) return;
    std::mt19937 random(ShuffleSeed());
    // Each place is swapped with a random one from itself to the end, so every order is possible.
    // With four candidates i runs from 0 to 2. Writing i + 1 on the left avoids subtracting from
    // an unsigned size.
    for (size_t i = 0; i + 1 < _candidates.size(); ++i) {
        std::uniform_int_distribution<size_t> pick(i, _candidates.size() - 1);
        std::swap(_candidates[i], _candidates[pick(random)]);
    }
    // Goes through the whole shuffled list and not just its first entries, so a candidate who no
    // longer qualifies is replaced by the next: with 3 wanted and the second turned down, the
    // first, third and fourth are shown.
    for (const FacebookImpl::UserInfo& user : _candidates) {
        if (_suggested.size() >= wanted) break;
        // Kept since the login, a candidate may have a game with the player by now.
        if (!IsEligible(user)) continue;
        const uint64_t socialId = FBUserList::ParseSocialId(user.id);
        const uint64_t userId = UserManager::GetInstance()->GetIDByFacebookID(socialId);
        auto info = std::make_unique<SuggestedPlayerInfo>();
        info->SetUserInfo(userId, socialId, SuggestedPlayerInfo::Suggested);
        _suggested[userId] = std::move(info);
    }
}

// --- Taps and dismissals ---

void SuggestedPlayersMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch*,
                                          cocos2d::Event*) {
    const auto found = _rows.find(tag);
    // Unknown tags are ignored, and so is a second tap before the rows are rebuilt, which would
    // otherwise start another game.
    if (found == _rows.end() || _tapTaken) return;
    _tapTaken = true;
    // A copy, because a Repopulate set off by the steps below would destroy the record the row
    // points to.
    const SuggestedPlayerInfo record = *found->second;
    // The delete action skips the tracking and the game but still goes on to the removal below.
    if (action != kActionDelete) {
        const std::string userText = std::to_string(record.userId);
        XTracker::GetTracker()->LogCount("recommended_friends", record.trackingTag.c_str(), "play",
                                         userText.c_str());
        if (auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD))
            board->setState(GameboardModel::STATE_GAME_START, true, true);
        StartGameWith(record);
    }
    // Noted at once, so that he is never suggested again; the rows are rebuilt after this tap returns.
    if (record.type == SuggestedPlayerInfo::Suggested) Dismiss(record.socialId);
    // Keeps the layer alive until the scheduled function has run, even if it leaves the screen
    // meanwhile. The release there balances this and must stay last, as it may destroy the layer.
    retain();
    // Put off because the rebuild removes the very menu that is still delivering this tap.
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
        [this, userId = record.userId] {
            RemoveSuggestedPlayer(userId);
            release();
        });
}

void SuggestedPlayersMenu::StartGameWith(const SuggestedPlayerInfo& record) {
    if (record.type == SuggestedPlayerInfo::Suggested) {
        // A suggested friend was found by his social id, so the game is created from that.
        GameCreateManager::GetInstance()->CreateGameFromFacebookID(record.socialId);
        return;
    }
    // For an invited friend nothing starts until his user record is loaded.
    if (UserManager::GetInstance()->GetUserData(record.userId) == nullptr) return;
    GameListState* games = GameListManager::GetInstance()->FindLocalGameListState();
    const char* gameId = games != nullptr ? games->GetGameIDWithOpponent(record.userId) : nullptr;
    // An existing game is resumed when the list names one and its data is loaded; in any other
    // case a new game is created.
    if (gameId != nullptr && GameDataManager::GetInstance()->GetGameData(gameId) != nullptr) {
        GameDataManager::GetInstance()->SetActiveGameID(gameId);
        return;
    }
    GameCreateManager::GetInstance()->CreateGame(record.userId, false);
}

void SuggestedPlayersMenu::Dismiss(uint64_t socialId) {
    // 0 means no social id and must not enter the set. Entries last as long as this layer;
    // OnLogout leaves them in place.
    if (socialId != 0) _dismissed.insert(socialId);
}

void SuggestedPlayersMenu::RemoveSuggestedPlayer(uint64_t userId) {
    const auto suggested = _suggested.find(userId);
    if (suggested != _suggested.end()) {
        // Noted before the rebuild, or Repopulate could pick the same friend again. The rebuild
        // invalidates the iterator, hence the return straight after it.
        Dismiss(suggested->second->socialId);
        return Repopulate();
    }
    RecentlyJoinedFriendsData* record = GetRecentlyJoinedFriendsData();
    // Changes just the record; the rows are left to OnRecentlyJoinedFriendRemoved.
    if (_recentlyJoined.count(userId) != 0 && record != nullptr) return record->RemoveFriend(userId);
    // Already gone from the rows (a suggestion dismissed at its tap): rebuild without him.
    if (_dismissed.count(UserManager::GetInstance()->GetFacebookIDByID(userId)) != 0) Repopulate();
}

bool SuggestedPlayersMenu::UpdateSuggestedPlayersOnGameUpdate() {
    for (const auto* entry : GameListManager::GetInstance()->GetActiveGames()) {
        // Games whose data is not loaded yet do not count, so their opponents stay listed for now.
        if (entry == nullptr || GameDataManager::GetInstance()->GetGameData(entry->id) == nullptr) continue;
        const uint64_t opponent = entry->opponent;
        if (const auto suggested = _suggested.find(opponent); suggested != _suggested.end()) {
            Dismiss(suggested->second->socialId);
        } else if (_recentlyJoined.count(opponent) != 0) {
            if (RecentlyJoinedFriendsData* record = GetRecentlyJoinedFriendsData())
                record->RemoveFriend(opponent);
        } else {
            continue;
        }
        // Rebuilding replaces both maps, so the search ends at the first match. Another listed
        // opponent is dropped by the next call.
        Repopulate();
        return true;
    }
    return false;
}

void SuggestedPlayersMenu::OnLogout() {
    // Emptied so that the next login collects its own friends.
    _candidates.clear();
    ClearRows();
    _invitedPlayerLoaded = false;
    _appRequestInviterLoaded = false;
    // With the flags down, OnFeatureStateUpdated and OnUserDataUpdated respond again after the
    // next login. An inviter of 0 matches no event, since updates with id 0 are turned away.
    _recordPresent = false;
    _appRequestInviter = 0;
}
