/*
 * Keeps one section of a friend list: a header and the rows below it. AddUser only appends a row
 * and marks the order stale; Layout sorts if needed, stacks the visible rows and sets the
 * section's height, so it has to run after rows are added, removed or filtered. A row's visibility
 * is the only record of a search, and counting, selecting and placing all ask IsShown for it. Taps
 * and ticks pass from a row through the section to the callbacks set on it.
 */
#include "FBUserList.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <locale>

#include "DisplaySettings.h"
#include "FBFriendMenuItem.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "UserManager.h"
#include "Util.h"
#include "game/model/UserData.h"
#include "ui/Text.h"

USING_NS_CC;

// The largest 64-bit value, 18446744073709551615, has 20 digits, so longer text is refused unread.
// Twenty nines pass that test, but strtoull reports ERANGE and the result is 0. The digit test
// also keeps out signs and leading spaces, which strtoull would accept.
uint64_t FBUserList::ParseSocialId(const std::string& text) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    // strtoull leaves errno alone on success, so an old ERANGE would turn a good id into 0.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : value;
}

std::vector<uint64_t> FBUserList::SocialIdsWithActiveGames() {
    std::vector<uint64_t> ids;
    for (const GameListManager::Entry* entry : GameListManager::GetInstance()->GetActiveGames()) {
        if (entry == nullptr || GameDataManager::GetInstance()->GetGameData(entry->id) == nullptr) continue;
        UserData* opponent = UserManager::GetInstance()->GetUserData(entry->opponent);
        if (opponent == nullptr) continue;
        uint64_t socialId = opponent->GetFacebookID();
        // The mapping by user id is the second source, for an opponent whose record carries no
        // social id. One without an id in either is left out, and one met in two games is listed
        // twice.
        if (socialId == 0) socialId = UserManager::GetInstance()->GetFacebookIDByID(entry->opponent);
        if (socialId != 0) ids.push_back(socialId);
    }
    return ids;
}

// Two missing rows compare false both ways, as the sort requires of equal elements. Capitals have
// smaller bytes than small letters, so "Zoe" goes before "adam".
bool CompareFBUser(const FBFriendMenuItem* a, const FBFriendMenuItem* b) {
    if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
    // Byte order: std::string compares its characters as unsigned bytes.
    return a->GetName() < b->GetName();
}

FBUserList* FBUserList::create() {
    auto* made = new (std::nothrow) FBUserList();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool FBUserList::init() {
    if (!ui::Widget::init()) return false;
    _header = ui::Text::create(" ", Fonts::GOTHAM_BLACK, 8);
    if (_header == nullptr) return false;
    _header->setTextColor(Color4B::BLACK);
    // Without this the label would size itself to its text, and the sizes set here and in setWidth
    // would not hold.
    _header->ignoreContentAdaptWithSize(false);
    // The one-space text gives the height of a line, so the header's height is settled before
    // SetHeader brings the letter.
    const Size natural = _header->getContentSize();
    _header->setContentSize(Size(natural.width, natural.height + DisplaySettings::DoubleMarginY));
    _header->setAnchorPoint(Vec2::ZERO);
    _header->setPositionX(DisplaySettings::DefaultMarginX);
    addChild(_header);
    return true;
}

// Gives back the references AddUser took; the ones held by the child list go with the node itself.
FBUserList::~FBUserList() {
    for (FBFriendMenuItem* row : _rows) row->release();
}

void FBUserList::SetHeader(const std::string& text) {
    _header->setString(text);
}

void FBUserList::setWidth(float width) {
    if (width == getContentSize().width) return;
    setContentSize(Size(width, getContentSize().height));
    _header->setContentSize(Size(width, _header->getContentSize().height));
    // Rows make their parts once near the view; those still without them take the section's width.
    for (FBFriendMenuItem* row : _rows)
        if (!row->HasParts()) row->setContentSize(Size(width, row->getContentSize().height));
}

FBFriendMenuItem* FBUserList::AddUser(const FacebookImpl::UserInfo* user) {
    if (user == nullptr) return nullptr;
    FBFriendMenuItem* row = FBFriendMenuItem::create();
    if (row == nullptr) return nullptr;
    const uint64_t socialId = ParseSocialId(user->id);
    row->setAnchorPoint(Vec2::ZERO);
    // As wide as the section: the picker narrows it to leave the letter strip its room.
    if (getContentSize().width > 0) row->setContentSize(Size(getContentSize().width, row->getContentSize().height));
    row->SetName(user->name);
    row->SetFacebookId(socialId);
    if (socialId == 0) {
        row->SetFacebookUserToken(user->id);
        row->LoadImage(user->picture);
    }
    // The callback is looked up at the tap, so setClickCallback also works for rows added before
    // it.
    row->SetClickCallback([this](FBFriendMenuItem* tapped) {
        if (_clickCallback) _clickCallback(tapped);
    });
    row->SetSelectionCallback([this](FBFriendMenuItem* ticked, bool selected) {
        if (_selectionCallback) _selectionCallback(ticked, selected);
    });
    // This reference belongs to _rows, apart from the one addChild takes. It keeps the pointers in
    // _rows valid until RemoveUser, ClearList or the destructor gives it back.
    row->retain();
    addChild(row);
    _rows.push_back(row);
    _sorted = false;
    return row;
}

bool FBUserList::RemoveUser(const std::string& key) {
    const uint64_t socialId = ParseSocialId(key);
    const auto found = std::find_if(_rows.begin(), _rows.end(), [&](const FBFriendMenuItem* row) {
        return socialId != 0 ? row->GetFacebookId() == socialId : row->GetFacebookUserToken() == key;
    });
    if (found == _rows.end()) return false;
    FBFriendMenuItem* row = *found;
    // Taken out of _rows first, because Release may destroy the row. The rest keep their order, so
    // _sorted needs no change.
    _rows.erase(found);
    Release(row);
    return true;
}

void FBUserList::Release(FBFriendMenuItem* row) {
    row->removeFromParentAndCleanup(true);
    row->release();
}

void FBUserList::ClearList() {
    // The list is emptied before the first row is released, so nothing that runs during the
    // removal can find a destroyed row in _rows.
    std::vector<FBFriendMenuItem*> rows = std::move(_rows);
    _rows.clear();
    for (FBFriendMenuItem* row : rows) Release(row);
}

void FBUserList::SetStatusTextOfAllMenuItems(const std::string& text) {
    for (FBFriendMenuItem* row : _rows) row->SetStatusText(text);
}

void FBUserList::EnableAlphabeticView(bool enabled) {
    _alphabeticView = enabled;
    _header->setVisible(enabled);
}

void FBUserList::EnableMultiSelection(bool enabled) {
    _multiSelection = enabled;
    for (FBFriendMenuItem* row : _rows) row->SetCheckBoxVisible(enabled);
}

bool FBUserList::IsShown(const FBFriendMenuItem* row) const {
    return row != nullptr && row->isVisible();
}

void FBUserList::SelectAll(bool selected) {
    for (FBFriendMenuItem* row : _rows) {
        if (IsShown(row)) row->SetSelection(selected);
    }
}

unsigned FBUserList::GetNumOfFriends() const {
    return static_cast<unsigned>(std::count_if(_rows.begin(), _rows.end(),
                                               [this](const FBFriendMenuItem* row) { return IsShown(row); }));
}

unsigned FBUserList::GetNumOfSelectedFriends() const {
    return static_cast<unsigned>(
        std::count_if(_rows.begin(), _rows.end(),
                      [this](const FBFriendMenuItem* row) { return IsShown(row) && row->IsSelected(); }));
}

// Appends without clearing out, so one vector can gather the ticked rows of several sections.
void FBUserList::GetSelectedFriends(std::vector<FBFriendMenuItem*>& out) const {
    for (FBFriendMenuItem* row : _rows) {
        if (IsShown(row) && row->IsSelected()) out.push_back(row);
    }
}

FBFriendMenuItem* FBUserList::FindRow(uint64_t socialId) const {
    const auto found = std::find_if(_rows.begin(), _rows.end(), [socialId](const FBFriendMenuItem* row) {
        return row->GetFacebookId() == socialId;
    });
    return found != _rows.end() ? *found : nullptr;
}

// Changes visibility only; the gaps left by hidden rows close at the next Layout.
void FBUserList::SearchByText(const std::string& text) {
    // The classic locale folds ASCII letters only: bytes of other characters are compared as they are.
    static const std::locale classic = std::locale::classic();
    for (FBFriendMenuItem* row : _rows)
        row->setVisible(Util::StringSearch(row->GetName(), text, false, classic));
}

void FBUserList::Layout() {
    if (!_sorted) {
        // A stable sort keeps people with the same name in the order they were added.
        std::stable_sort(_rows.begin(), _rows.end(), CompareFBUser);
        _sorted = true;
    }
    float height = 0;
    FBFriendMenuItem* bottom = nullptr;
    // Goes backwards because y grows upwards: the last name stands at 0 and the first name ends up
    // on top.
    for (auto it = _rows.rbegin(); it != _rows.rend(); ++it) {
        FBFriendMenuItem* row = *it;
        if (!IsShown(row)) continue;
        if (bottom == nullptr) bottom = row;
        row->setPosition(Vec2(0, height));
        // Set again at every layout, since a search or a removal may have changed which row is the
        // lowest.
        row->SetSeparatorVisible(true);
        height += row->getContentSize().height;
    }
    if (_alphabeticView && bottom != nullptr) bottom->SetSeparatorVisible(false);
    if (_alphabeticView) {
        const float headerHeight = _header->getContentSize().height;
        // With two rows of 40 and a header 16 high, the rows stand at 0 and 40, the header at 80 +
        // 5 = 85, and the section becomes 80 + 25.6 = 105.6 high.
        _header->setPosition(Vec2(DisplaySettings::DefaultMarginX, height + headerHeight / 3.2f));
        height += headerHeight * 1.6f;
    }
    setContentSize(Size(getContentSize().width, height));
}
