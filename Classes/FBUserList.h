#pragma once

#include <functional>
#include <string>
#include <vector>

#include "FacebookImpl.h"
#include "ui/Widget.h"

namespace cocos2d::ui {
class Text;
}

class FBFriendMenuItem;

// True when row a goes before row b: by the names' bytes, a name before every longer one it starts;
// a missing row first. Two missing rows are equal.
bool CompareFBUser(const FBFriendMenuItem* a, const FBFriendMenuItem* b);

// One letter section of a friend list: the letter and, below it, the rows of the people whose names
// start with it, sorted by name. A search hides the rows whose names do not hold the text; a hidden
// row keeps its tick and its place among the rows but is not drawn, laid out, counted, selected or
// touched.
class FBUserList : public cocos2d::ui::Widget {
public:
    using ClickCallback = std::function<void(FBFriendMenuItem*)>;
    using SelectionCallback = std::function<void(FBFriendMenuItem*, bool selected)>;

    static FBUserList* create();
    // The social id a friend's id text stands for: a whole unsigned decimal number that fits 64 bits;
    // 0 for anything else (an invite token, "12x", "-1", a number past 64 bits).
    static uint64_t ParseSocialId(const std::string& text);
    // The social ids of the opponents of the active games whose game and opponent records are loaded.
    static std::vector<uint64_t> SocialIdsWithActiveGames();
    bool init() override;
    ~FBUserList() override;

    void SetHeader(const std::string& text);
    void setWidth(float width);
    void setClickCallback(ClickCallback callback) { _clickCallback = std::move(callback); }
    void setSelectionCallback(SelectionCallback callback) { _selectionCallback = std::move(callback); }

    // The row of the person; a friend's numeric id becomes the row's social id, any other id is taken as
    // an invite token with the person's picture address.
    FBFriendMenuItem* AddUser(const FacebookImpl::UserInfo* user);
    // By social id when the key is a whole non-zero decimal number, else by invite token.
    bool RemoveUser(const std::string& key);
    void ClearList();
    void SetStatusTextOfAllMenuItems(const std::string& text);
    void EnableAlphabeticView(bool enabled);
    void EnableMultiSelection(bool enabled);
    void SelectAll(bool selected);
    unsigned GetNumOfFriends() const;
    unsigned GetNumOfSelectedFriends() const;
    void GetSelectedFriends(std::vector<FBFriendMenuItem*>& out) const;
    // ASCII letters match without regard to case; the empty text shows every row.
    void SearchByText(const std::string& text);
    void Layout();

    bool IsShown(const FBFriendMenuItem* row) const;
    const std::vector<FBFriendMenuItem*>& GetRows() const { return _rows; }
    FBFriendMenuItem* FindRow(uint64_t socialId) const;
    cocos2d::ui::Text* GetHeader() const { return _header; }

protected:
    // The section places its header and rows itself: a new size has nothing to pass on to them, and
    // passing it on to thousands of rows at every layout would cost more than the layout.
    void onSizeChanged() override {}

private:
    void Release(FBFriendMenuItem* row);

    cocos2d::ui::Text* _header = nullptr;
    std::vector<FBFriendMenuItem*> _rows;
    bool _alphabeticView = true;
    bool _multiSelection = false;
    bool _sorted = true;
    ClickCallback _clickCallback;
    SelectionCallback _selectionCallback;
};
