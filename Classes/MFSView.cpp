/*
 * Keeps one shared friend panel: letter sections in a scrolling list under a search bar, with a
 * letter strip on the right. Facebook list events and a change of kind or of excluded names lead
 * to the refresh methods, which filter the users, pick a section by the name's first letter and
 * add a row. Two maps remember who is listed, so a refresh can be repeated without doubling rows.
 * Layout places the sections after a refresh or a search and sends the list back to its top.
 */
#include "MFSView.h"

#include <algorithm>

#include "EventManager.h"
#include "FBFriendMenuItem.h"
#include "FBLetterIndex.h"
#include "FBUserList.h"
#include "FacebookFriendListIdsMappedEvent.h"
#include "FacebookInvitableFriendListAvailableEvent.h"
#include "FriendLetters.h"
#include "GameRefreshEndEvent.h"
#include "LanguageChangeEvent.h"
#include "LogoutEvent.h"
#include "SearchBar.h"
#include "UserManager.h"
#include "Util.h"
#include "XTracker.h"
#include "ui/ListView.h"
#include "ui/Text.h"

USING_NS_CC;

namespace {

MFSView* sMFSViewInstance = nullptr;
bool sNeedRecreateOnLanguageChange = false;

}  // namespace

MFSView* MFSView::GetInstance() {
    // The static pointer holds a reference of its own, taken below, so the panel outlives the
    // screens that borrow and drop it. If making a new one fails, the pointer stays null and the
    // next call tries again.
    if (sMFSViewInstance != nullptr && !sNeedRecreateOnLanguageChange) return sMFSViewInstance;
    DestroyInstance();
    sMFSViewInstance = create();
    if (sMFSViewInstance != nullptr) sMFSViewInstance->retain();
    sNeedRecreateOnLanguageChange = false;
    return sMFSViewInstance;
}

void MFSView::DestroyInstance() {
    if (sMFSViewInstance == nullptr) return;
    MFSView* old = sMFSViewInstance;
    // Cleared before the removal, so nothing run by the detaching can fetch the dying panel
    // through the pointer.
    sMFSViewInstance = nullptr;
    old->removeFromParentAndCleanup(true);
    old->release();
}

MFSView* MFSView::create() {
    auto* made = new (std::nothrow) MFSView();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

// The section map stores its comparator as a plain function pointer, which this static method
// supplies. The order it defines is also the order of the sections in the list.
bool MFSView::CompareLetters(char32_t a, char32_t b) {
    return FriendLetters::Compare(a, b);
}

bool MFSView::init() {
    if (!Node::init()) return false;
    _listKind = 0;
    _alphabeticView = true;
    _multiSelection = false;
    _searchBar = SearchBar::create();
    if (_searchBar == nullptr) return false;
    _searchBar->setAnchorPoint(Vec2::ZERO);
    // The panel has no size yet, so the widths taken in init are zero; setContentSize later gives
    // the bar, the list, the rows and the strip their real measures.
    _searchBar->setContentSize(Size(getContentSize().width, kSearchBarHeight));
    _searchBar->setSearchCallback([this](const std::string& text) { OnSearchTextEntered(text); });
    _searchBar->setSelectAllCallback([this](bool selected) { OnSelectAllSelection(selected); });
    addChild(_searchBar, 2);
    _listView = ui::ListView::create();
    _listView->setDirection(ui::ScrollView::Direction::VERTICAL);
    _listView->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    _listView->setScrollBarPositionFromCornerForVertical(Vec2(2, 5));
    _listView->setScrollBarWidth(4);
    _listView->setBounceEnabled(true);
    _listView->setSwallowTouches(false);
    addChild(_listView);
    // The map holds bare pointers; the list view takes the references when the sections are pushed
    // below. A letter that comes twice keeps its first section, since emplace does not replace.
    for (char32_t letter : FriendLetters::Localised()) {
        FBUserList* section = FBUserList::create();
        if (section == nullptr) break;
        section->SetHeader(FriendLetters::Encode(letter));
        section->setAnchorPoint(Vec2::ZERO);
        section->setClickCallback([this](FBFriendMenuItem* row) { OnFriendClick(row); });
        section->setSelectionCallback(
            [this](FBFriendMenuItem* row, bool selected) { OnFriendSelection(row, selected); });
        _sections.emplace(letter, section);
    }
    // "#" is the last section whatever its place in the letters text.
    for (const auto& [letter, section] : _sections) _listView->pushBackCustomItem(section);
    // The strip is optional, and its users check for null. It is anchored at its lower right
    // corner, so an x equal to the panel's width puts it against the right edge.
    _letterIndex = FBLetterIndex::create();
    if (_letterIndex != nullptr) {
        _letterIndex->setAnchorPoint(Vec2(1, 0));
        _letterIndex->setIgnoreAnchorPointForPosition(false);
        _letterIndex->setPosition(Vec2(getContentSize().width, 0));
        _letterIndex->addClickEventListener([this](Ref* sender) { OnIndexClicked(sender); });
        addChild(_letterIndex, 1);
    }
    // The handlers use the bar, the list and the sections, so they are registered once these
    // exist. The two refreshes below return at once, as the kind is still 0: rows appear after
    // SetTypeOfFriendsListToShow.
    RegisterEvents(true);
    RefreshFBFriends();
    RefreshFBInvitableFriends(false);
    return true;
}

MFSView::~MFSView() {
    RegisterEvents(false);
}

// Both lists must name the same handlers: one missing from the second would leave the event
// manager with a pointer to a destroyed panel.
void MFSView::RegisterEvents(bool on) {
    EventManager* events = EventManager::GetInstance();
    if (on) {
        events->RegisterForEvent(this, &MFSView::OnFacebookFriendListAvailable);
        events->RegisterForEvent(this, &MFSView::OnFacebookInvitableFriendListAvailableEvent);
        events->RegisterForEvent(this, &MFSView::OnGameRefresh);
        events->RegisterForEvent(this, &MFSView::OnLogOut);
        events->RegisterForEvent(this, &MFSView::OnLanguageChangeEvent);
        return;
    }
    events->UnRegisterForEvent(this, &MFSView::OnFacebookFriendListAvailable);
    events->UnRegisterForEvent(this, &MFSView::OnFacebookInvitableFriendListAvailableEvent);
    events->UnRegisterForEvent(this, &MFSView::OnGameRefresh);
    events->UnRegisterForEvent(this, &MFSView::OnLogOut);
    events->UnRegisterForEvent(this, &MFSView::OnLanguageChangeEvent);
}

void MFSView::setContentSize(const Size& size) {
    // The base call goes first because Layout reads the size back. With a panel of 200 by 300, a
    // bar that fits in 40 and a strip 20 wide, the list gets 200 by 260, the rows are 180 wide and
    // the strip is 260 high; a bar that needs 52 leaves 248 for the list.
    Node::setContentSize(size);
    if (_searchBar == nullptr) return;
    // The bar is 40 high unless its two rows need more at this window's art: then the field would lie
    // over the select-all row and reach down over the list's first row and the strip's first letter.
    _searchBar->setContentSize(Size(size.width, std::max(kSearchBarHeight, _searchBar->getFittingHeight())));
    _listView->setContentSize(Size(size.width, size.height - _searchBar->getContentSize().height));
    // The rows end where the letter strip begins: their check boxes stand at the rows' right ends,
    // and under the strip a tap on a box reached a letter instead.
    const float strip =
        _letterIndex != nullptr && _letterIndex->isVisible() ? _letterIndex->getContentSize().width : 0;
    for (const auto& [letter, section] : _sections) section->setWidth(size.width - strip);
    if (_letterIndex != nullptr) {
        _letterIndex->setPosition(Vec2(size.width, 0));
        _letterIndex->setHeight(size.height - _searchBar->getContentSize().height);
    }
    Layout();
}

void MFSView::EnableAlphabeticView(bool enabled) {
    // An unchanged setting returns early, as the work below ends in Layout, which throws the
    // player's scroll position away.
    if (enabled == _alphabeticView) return;
    _alphabeticView = enabled;
    for (const auto& [letter, section] : _sections) section->EnableAlphabeticView(enabled);
    if (_letterIndex != nullptr) _letterIndex->setVisible(enabled);
    // The rows take the strip's room, or give it back.
    setContentSize(getContentSize());
}

void MFSView::EnableMultiSelection(bool enabled) {
    // Rows added later take their check box from _multiSelection, so the flag and the present rows
    // change together.
    if (enabled == _multiSelection) return;
    _multiSelection = enabled;
    for (const auto& [letter, section] : _sections) section->EnableMultiSelection(enabled);
    Layout();
}

void MFSView::SelectAll(bool selected) {
    _searchBar->setSelectAllSelected(selected);
    for (const auto& [letter, section] : _sections) section->SelectAll(selected);
}

unsigned MFSView::GetNumOfFriends() const {
    unsigned count = 0;
    for (const auto& [letter, section] : _sections) count += section->GetNumOfFriends();
    return count;
}

unsigned MFSView::GetNumOfSelectedFriends() const {
    unsigned count = 0;
    for (const auto& [letter, section] : _sections) count += section->GetNumOfSelectedFriends();
    return count;
}

void MFSView::SetStatusTextOfAllMenuItems(const std::string& text) {
    for (const auto& [letter, section] : _sections) section->SetStatusTextOfAllMenuItems(text);
}

void MFSView::SetSearchText(const std::string& text) {
    if (text == _searchText) return;
    _searchBar->setSearchText(text);
    ApplySearch(text);
}

void MFSView::SetTypeOfFriendsListToShow(unsigned kind) {
    if (kind == _listKind) return;
    _listKind = kind;
    // Clear also empties the excluded names and the search, so a caller that needs both a kind and
    // exclusions sets the kind first.
    Clear();
    RefreshFBFriends();
    RefreshFBInvitableFriends(false);
}

void MFSView::SetExcludedFriendsByName(const std::set<std::string>& names) {
    if (names == _excludedNames) return;
    // Clear wipes the excluded names, so the new set is stored after it and before the refreshes
    // that filter by it. The panel's own set passed back in is not lost: it compares equal and
    // returns above.
    Clear();
    _excludedNames = names;
    RefreshFBFriends();
    RefreshFBInvitableFriends(false);
}

// Keeps the kind, so after a logout the next friend list event fills the panel again for the same
// kind. The maps are emptied along with the sections because their row pointers are not references
// and must not outlive the rows.
void MFSView::Clear() {
    _shownFriends.clear();
    _shownInvitable.clear();
    _excludedNames.clear();
    for (const auto& [letter, section] : _sections) section->ClearList();
    _searchBar->setSearchText("");
    _searchText.clear();
    _searchBar->setSelectAllSelected(false);
}

// The pointers are borrowed from the sections. Clear or a refresh may remove the rows behind them,
// so they are meant for use at once.
std::vector<FBFriendMenuItem*> MFSView::GetSelectedFriends() const {
    std::vector<FBFriendMenuItem*> selected;
    for (const auto& [letter, section] : _sections) section->GetSelectedFriends(selected);
    return selected;
}

FBUserList* MFSView::GetSection(char32_t letter) const {
    const auto found = _sections.find(letter);
    return found != _sections.end() ? found->second : nullptr;
}

FBUserList* MFSView::SectionOf(const std::string& name) const {
    // A letter without a section of its own falls to the kOther section; null comes back only when
    // that one is missing too.
    if (FBUserList* section = GetSection(FriendLetters::First(name))) return section;
    return GetSection(FriendLetters::kOther);
}

void MFSView::RefreshFBFriends() {
    // The kind is a set of bits, so 3 passes this test and the one for people to invite. This
    // refresh only adds rows; they go away through Clear or OnGameRefresh.
    if ((_listKind & kFriendsWhoPlay) == 0) return;
    for (const FacebookImpl::UserInfo* user : FacebookImpl::GetInstance()->GetFriendList()) {
        if (user != nullptr && _excludedNames.count(user->name) == 0) AddFBFriend(user);
    }
    Layout();
}

void MFSView::AddFBFriend(const FacebookImpl::UserInfo* user) {
    const uint64_t socialId = FBUserList::ParseSocialId(user->id);
    // Zero stands for "none" in both lookups: a friend needs a readable id and a known player id,
    // and must not have a game with the player already.
    if (socialId == 0 || UserManager::GetInstance()->GetIDByFacebookID(socialId) == 0) return;
    if (Util::DoesPlayerHaveGameWithFacebookFriendID(socialId)) return;
    if (_shownFriends.count(socialId) != 0) return;
    FBUserList* section = SectionOf(user->name);
    if (section == nullptr) return;
    FBFriendMenuItem* row = section->AddUser(user);
    if (row == nullptr) return;
    row->SetCheckBoxVisible(_multiSelection);
    _shownFriends[socialId] = row;
}

void MFSView::RefreshFBInvitableFriends(bool removeShown) {
    if (removeShown) {
        // The row's name leads back to the section it was put in, so it is read while the row
        // still exists, and the map is emptied after the loop. All this comes before the kind
        // test, so old rows go even when this kind is not shown.
        for (const auto& [token, row] : _shownInvitable) {
            if (FBUserList* section = SectionOf(row->GetName())) section->RemoveUser(token);
        }
        _shownInvitable.clear();
    }
    if ((_listKind & kInvitableFriends) == 0) return;
    for (const auto& [token, user] : FacebookImpl::GetInstance()->GetInvitableFriendList()) {
        if (user != nullptr && _excludedNames.count(user->name) == 0) AddFBInvitableFriend(user);
    }
    Layout();
}

void MFSView::AddFBInvitableFriend(const FacebookImpl::UserInfo* user) {
    if (user == nullptr || _shownInvitable.count(user->id) != 0) return;
    FBUserList* section = SectionOf(user->name);
    if (section == nullptr) return;
    FBFriendMenuItem* row = section->AddUser(user);
    if (row == nullptr) return;
    row->SetCheckBoxVisible(_multiSelection);
    _shownInvitable[user->id] = row;
}

// The order matters: the sections settle their own layout, the list then stacks them at once
// instead of on a later frame, and only then is the top right for the jump.
void MFSView::Layout() {
    _searchBar->setPosition(Vec2(0, getContentSize().height - _searchBar->getContentSize().height));
    for (const auto& [letter, section] : _sections) section->Layout();
    _listView->forceDoLayout();
    _listView->jumpToTop();
}

void MFSView::OnFacebookFriendListAvailable(FacebookFriendListIdsMappedEvent*) {
    RefreshFBFriends();
}

void MFSView::OnFacebookInvitableFriendListAvailableEvent(FacebookInvitableFriendListAvailableEvent*) {
    RefreshFBInvitableFriends(true);
    XTracker::GetTracker()->LogCount("yon_qst", "mfs_screen", "friends_count", "", "", "",
                                     static_cast<int>(GetNumOfFriends()));
}

void MFSView::OnGameRefresh(GameRefreshEndEvent*) {
    bool removed = false;
    for (uint64_t socialId : FBUserList::SocialIdsWithActiveGames()) {
        if (_shownFriends.count(socialId) == 0) continue;
        // An id carries no name, so SectionOf cannot help and the sections are tried until one had
        // the row. Layout runs only if a row went, which keeps the scroll position when a refresh
        // changes nothing here.
        for (const auto& [letter, section] : _sections) {
            if (section->RemoveUser(std::to_string(socialId))) {
                removed = true;
                break;
            }
        }
    }
    if (removed) Layout();
}

void MFSView::OnLogOut(LogoutEvent*) {
    Clear();
}

void MFSView::OnLanguageChangeEvent(LanguageChangeEvent*) {
    // The panel is only detached and marked, since destroying it here would free the object whose
    // handler is running. GetInstance replaces it on the next call.
    removeFromParentAndCleanup(false);
    sNeedRecreateOnLanguageChange = true;
}

void MFSView::OnSearchTextEntered(const std::string& text) {
    if (text == _searchText) return;
    ApplySearch(text);
}

void MFSView::ApplySearch(const std::string& text) {
    _searchText = text;
    // The tick stood for the rows of the previous search, so a new search drops it.
    _searchBar->setSelectAllSelected(false);
    for (const auto& [letter, section] : _sections) section->SearchByText(text);
    Layout();
}

void MFSView::OnSelectAllSelection(bool selected) {
    SelectAll(selected);
}

void MFSView::OnFriendClick(FBFriendMenuItem* row) {
    if (_multiSelection && row != nullptr) row->SetSelection(!row->IsSelected());
}

void MFSView::OnFriendSelection(FBFriendMenuItem* row, bool selected) {
    // One row unticked means that not all are selected; ticking rows one by one does not set the
    // tick.
    if (row != nullptr && !selected) _searchBar->setSelectAllSelected(false);
}

void MFSView::OnIndexClicked(Ref* sender) {
    auto* label = dynamic_cast<ui::Text*>(sender);
    if (label == nullptr || label->getString().empty()) return;
    // This lookup is exact, without the fall-back to kOther: a letter that has no section does
    // nothing.
    FBUserList* section = GetSection(FriendLetters::First(label->getString()));
    if (section == nullptr) return;
    const ssize_t index = _listView->getIndex(section);
    // The two (0, 1) ratios line the section's top edge up with the top of the view. An index
    // below 0, for a section that is not in the list, scrolls to the first item.
    _listView->scrollToItem(index < 0 ? 0 : index, Vec2(0, 1), Vec2(0, 1));
}
