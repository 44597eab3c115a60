#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/Node.h"
#include "FacebookImpl.h"

namespace cocos2d::ui {
class ListView;
}

class FacebookFriendListIdsMappedEvent;
class FacebookInvitableFriendListAvailableEvent;
class FBFriendMenuItem;
class FBLetterIndex;
class FBUserList;
class GameRefreshEndEvent;
class LanguageChangeEvent;
class LogoutEvent;
class SearchBar;

// The friend picker that screens borrow: a search field with a select-all tick, letter sections of
// friends who play and have no game with the player yet (kind 1) and of people to invite, a page at a
// time (kind 2), check boxes when several may be chosen, and a letter strip that jumps to a section.
// One panel per process; a language change makes a new one at the next GetInstance.
class MFSView : public cocos2d::Node {
public:
    static constexpr unsigned kFriendsWhoPlay = 1;
    static constexpr unsigned kInvitableFriends = 2;
    static constexpr float kSearchBarHeight = 40;

    // Null when the panel cannot be made.
    static MFSView* GetInstance();
    // Drops the panel (tests and shut-down).
    static void DestroyInstance();
    static MFSView* create();
    static bool CompareLetters(char32_t a, char32_t b);

    bool init() override;
    ~MFSView() override;
    void setContentSize(const cocos2d::Size& size) override;

    bool IsAlphabeticViewEnabled() const { return _alphabeticView; }
    void EnableAlphabeticView(bool enabled);
    bool IsMultiSelectionEnabled() const { return _multiSelection; }
    void EnableMultiSelection(bool enabled);
    // Ticks or unticks the rows the search shows.
    void SelectAll(bool selected);
    unsigned GetNumOfFriends() const;
    unsigned GetNumOfSelectedFriends() const;
    void SetStatusTextOfAllMenuItems(const std::string& text);
    const std::string& GetSearchText() const { return _searchText; }
    // Puts the text in the field and applies it to the rows.
    void SetSearchText(const std::string& text);
    unsigned GetTypeOfFriendsListToShow() const { return _listKind; }
    void SetTypeOfFriendsListToShow(unsigned kind);
    void SetExcludedFriendsByName(const std::set<std::string>& names);
    const std::set<std::string>& GetExcludedFriendsByName() const { return _excludedNames; }
    void Clear();
    // Shown and ticked rows, sections in letter order, rows in list order.
    std::vector<FBFriendMenuItem*> GetSelectedFriends() const;

    void RefreshFBFriends();
    void RefreshFBInvitableFriends(bool removeShown);
    void Layout();

    void OnFacebookFriendListAvailable(FacebookFriendListIdsMappedEvent* event);
    void OnFacebookInvitableFriendListAvailableEvent(FacebookInvitableFriendListAvailableEvent* event);
    void OnGameRefresh(::GameRefreshEndEvent* event);
    void OnLogOut(LogoutEvent* event);
    void OnLanguageChangeEvent(LanguageChangeEvent* event);
    void OnSearchTextEntered(const std::string& text);
    void OnSelectAllSelection(bool selected);
    void OnFriendClick(FBFriendMenuItem* row);
    void OnFriendSelection(FBFriendMenuItem* row, bool selected);
    void OnIndexClicked(cocos2d::Ref* sender);

    SearchBar* GetSearchBar() const { return _searchBar; }
    cocos2d::ui::ListView* GetListView() const { return _listView; }
    FBLetterIndex* GetLetterIndex() const { return _letterIndex; }
    FBUserList* GetSection(char32_t letter) const;

private:
    using SectionMap = std::map<char32_t, FBUserList*, bool (*)(char32_t, char32_t)>;

    void AddFBFriend(const FacebookImpl::UserInfo* user);
    void AddFBInvitableFriend(const FacebookImpl::UserInfo* user);
    FBUserList* SectionOf(const std::string& name) const;
    void ApplySearch(const std::string& text);
    void RegisterEvents(bool on);

    SectionMap _sections{&MFSView::CompareLetters};
    std::unordered_map<uint64_t, FBFriendMenuItem*> _shownFriends;
    std::map<std::string, FBFriendMenuItem*> _shownInvitable;
    unsigned _listKind = 0;
    SearchBar* _searchBar = nullptr;
    FBLetterIndex* _letterIndex = nullptr;
    cocos2d::ui::ListView* _listView = nullptr;
    std::string _searchText;
    bool _alphabeticView = true;
    bool _multiSelection = false;
    std::set<std::string> _excludedNames;
};
