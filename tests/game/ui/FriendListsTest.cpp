// The friend lists over the social client's real lists: sections, rows and their order, the search,
// ticks, the letter strip and the multi-friend selector's kinds, exclusions, pages and refreshes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "BundleUIFixture.h"
#include "EventManager.h"
#include "FBFriendMenuItem.h"
#include "FBLetterIndex.h"
#include "FBUserList.h"
#include "FacebookFriendListIdsMappedEvent.h"
#include "FacebookImpl.h"
#include "FriendLetters.h"
#include "LocalizationManager.h"
#include "MFSView.h"
#include "SearchBar.h"
#include "UserManager.h"
#include "XTracker.h"
#include "game/ScriptedSocialPlugin.h"
#include "ui/ListView.h"
#include "ui/Text.h"

namespace {

using Person = std::pair<std::string, std::string>;

// The social client, the user manager and the panel are singletons that outlive a test, so their
// state is cleared both before and after each one.
class FriendListsTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        UserManager::GetInstance()->Reset();
    }
    void TearDown() override {
        // The panel goes first, while the lists it shows are still in place.
        MFSView::DestroyInstance();
        FacebookImpl::GetInstance()->Reset();
        // The installed plugin is a member of this fixture, so the pointer to it has to be
        // withdrawn before the fixture is destroyed.
        SocialPlugin::Install(nullptr);
        UserManager::GetInstance()->Reset();
        BundleUIFixture::TearDown();
    }

    // Builds the JSON reply of a friends request, for example
    // {"data":[{"id":"t1","name":"Bob","picture":{"data":{"url":""}}}]}. Ids and names are pasted
    // in unescaped: a quote or backslash would break the JSON, while raw bytes that are not valid
    // UTF-8 reach the parser unchanged.
    static std::string People(const std::vector<Person>& people) {
        std::string data;
        for (const auto& [id, name] : people) {
            data += (data.empty() ? "" : ",") + std::string(R"({"id":")") + id + R"(","name":")" + name +
                    R"(","picture":{"data":{"url":""}}})";
        }
        return "{\"data\":[" + data + "]}";
    }
    // A page of friends arrives and those with a game account are mapped to user ids 1, 2, ...
    void FriendsWhoPlay(const std::vector<Person>& people) {
        FacebookImpl::GetInstance()->onAPI("my_friends", People(people));
        uint64_t user = 1;
        // Ids given here must be decimal numbers, since std::stoull throws on text without leading
        // digits and on values too large for it. User ids follow the order of the people, starting
        // at 1.
        for (const auto& [id, name] : people)
            UserManager::GetInstance()->MapIDToFacebookID(user++, std::stoull(id));
        // Fired after the loop, so that a listener finds every id of the page already mapped.
        FacebookFriendListIdsMappedEvent mapped;
        EventManager::GetInstance()->FireEvent(&mapped);
    }
    // Invitable friends carry opaque tokens in place of numeric ids, so there is nothing to map to
    // a user.
    void InvitablePage(const std::vector<Person>& people) {
        FacebookImpl::GetInstance()->onAPI("invitable_friends", People(people));
    }
    // Call it once in a test: the panel is a shared instance, and a node that already has a parent
    // cannot be added again. To show another kind, call SetTypeOfFriendsListToShow on the panel
    // returned.
    MFSView* Panel(unsigned kind, bool multi) {
        MFSView* panel = MFSView::GetInstance();
        // EXPECT and not ASSERT, because a fatal assertion can only return from a function without
        // a result.
        EXPECT_NE(panel, nullptr);
        director()->getRunningScene()->addChild(panel);
        panel->setContentSize(director()->getVisibleSize());
        panel->EnableMultiSelection(multi);
        panel->SetTypeOfFriendsListToShow(kind);
        stepFrame();
        return panel;
    }
    // The names shown, top to bottom: sections in the list's order, each section's rows by height.
    static std::vector<std::string> Shown(MFSView* panel) {
        std::vector<std::string> names;
        for (cocos2d::ui::Widget* item : panel->GetListView()->getItems()) {
            auto* section = static_cast<FBUserList*>(item);
            std::vector<FBFriendMenuItem*> rows;
            // Rows hidden by the search stay in GetRows, so they have to be filtered out here.
            for (FBFriendMenuItem* row : section->GetRows())
                if (section->IsShown(row)) rows.push_back(row);
            // The order of GetRows is not taken to be the order on screen. Heights grow upwards in
            // cocos2d, so the greatest y comes first.
            std::sort(rows.begin(), rows.end(),
                      [](auto* a, auto* b) { return a->getPositionY() > b->getPositionY(); });
            for (FBFriendMenuItem* row : rows) names.push_back(row->GetName());
        }
        return names;
    }
    // Lets an expected list be written inside an EXPECT_EQ: the call's parentheses shield the
    // commas of the braces from the macro.
    static std::vector<std::string> Names(std::initializer_list<const char*> names) {
        return std::vector<std::string>(names.begin(), names.end());
    }

    gametest::ScriptedSocialPlugin plugin;
};

TEST_F(FriendListsTest, RowsSortByBytesAndTheSectionGrowsByItsRows) {
    FBUserList* section = FBUserList::create();
    director()->getRunningScene()->addChild(section);
    section->setWidth(320);
    // Added in the reverse of the order expected below, so that rows left in order of arrival
    // would fail the test.
    for (const char* name : {"bob", "Bob", "Bo"}) {
        FacebookImpl::UserInfo user;
        user.id = "token-" + std::string(name);
        user.name = name;
        ASSERT_NE(section->AddUser(&user), nullptr);
    }
    section->Layout();
    std::vector<FBFriendMenuItem*> rows = section->GetRows();
    std::sort(rows.begin(), rows.end(),
              [](auto* a, auto* b) { return a->getPositionY() > b->getPositionY(); });
    ASSERT_EQ(rows.size(), 3u);
    // A prefix sorts before the longer name, and upper case before lower case because 'B' is 0x42
    // and 'b' is 0x62.
    EXPECT_EQ(rows[0]->GetName(), "Bo");
    EXPECT_EQ(rows[1]->GetName(), "Bob");
    EXPECT_EQ(rows[2]->GetName(), "bob");
    const float header = section->GetHeader()->getContentSize().height;
    EXPECT_FLOAT_EQ(section->getContentSize().height, 3 * rows[0]->getContentSize().height + 1.6f * header);
    // Two missing rows are equal: neither goes first.
    EXPECT_FALSE(CompareFBUser(nullptr, nullptr));
    // A missing row goes before a real one and not the other way round, which together with the
    // equal case gives std::sort the strict ordering it requires.
    EXPECT_TRUE(CompareFBUser(nullptr, rows[0]));
    EXPECT_FALSE(CompareFBUser(rows[0], nullptr));
    // An empty section still shows its letter; without the letters it takes no room.
    FBUserList* empty = FBUserList::create();
    empty->Layout();
    EXPECT_FLOAT_EQ(empty->getContentSize().height, 1.6f * empty->GetHeader()->getContentSize().height);
    empty->EnableAlphabeticView(false);
    // The height is read only after a new Layout, which is where the section works out its size.
    empty->Layout();
    EXPECT_FLOAT_EQ(empty->getContentSize().height, 0);
}

TEST_F(FriendListsTest, NamesOutsideTheLettersGoToTheLastSection) {
    // The names cover a digit, an accented capital, no name at all, bytes that never occur in
    // UTF-8, a lead byte whose second byte is missing, a plain capital and a lower-case initial.
    InvitablePage({{"t1", "7up"},
                   {"t2", "\xC3\x89mile"},
                   {"t3", ""},
                   {"t4", "\xFF\xFE"},
                   {"t5", "\xC3"},
                   {"t6", "Zed"},
                   {"t7", "alice"}});
    MFSView* panel = Panel(MFSView::kInvitableFriends, false);
    const std::vector<cocos2d::ui::Widget*> items(panel->GetListView()->getItems().begin(),
                                                  panel->GetListView()->getItems().end());
    ASSERT_FALSE(items.empty());
    auto* last = static_cast<FBUserList*>(items.back());
    EXPECT_EQ(last, panel->GetSection(FriendLetters::kOther));
    // The six are all but Zed. "alice" is among them: a lower-case initial is not raised to its
    // capital when the section is chosen.
    EXPECT_EQ(last->GetNumOfFriends(), 6u);
    EXPECT_EQ(panel->GetSection(U'Z')->GetNumOfFriends(), 1u);
    EXPECT_EQ(panel->GetNumOfFriends(), 7u);
    // Zed arrived sixth but is shown first, since the section for the other names comes after Z.
    EXPECT_EQ(Shown(panel).front(), "Zed");
}

TEST_F(FriendListsTest, ASearchHidesRowsWhoseTicksAreKeptButNotCounted) {
    InvitablePage({{"t1", "Bob"}, {"t2", "Jimbo"}, {"t3", "Alice"}});
    MFSView* panel = Panel(MFSView::kInvitableFriends, true);
    // Ticks Alice alone, the one row the search below will hide.
    panel->GetSection(U'A')->SelectAll(true);
    EXPECT_EQ(panel->GetNumOfSelectedFriends(), 1u);
    // The match ignores case and may lie anywhere in the name: "bO" finds Bob at its start and
    // Jimbo at its end.
    panel->OnSearchTextEntered("bO");
    EXPECT_EQ(Shown(panel), Names({"Bob", "Jimbo"}));
    EXPECT_EQ(panel->GetNumOfFriends(), 2u);
    EXPECT_EQ(panel->GetNumOfSelectedFriends(), 0u);
    // Select-all ticks only the rows shown.
    panel->SelectAll(true);
    EXPECT_EQ(panel->GetNumOfSelectedFriends(), 2u);
    EXPECT_EQ(panel->GetSelectedFriends().size(), 2u);
    panel->SetSearchText("");
    EXPECT_EQ(Shown(panel), Names({"Alice", "Bob", "Jimbo"}));
    // Alice's tick from before the search counts again beside the two set during it: 1 + 2 = 3.
    EXPECT_EQ(panel->GetNumOfSelectedFriends(), 3u);
    EXPECT_EQ(panel->GetSearchText(), "");
}

TEST_F(FriendListsTest, TapsToggleTicksAndUntickingClearsSelectAll) {
    InvitablePage({{"t1", "Bob"}, {"t2", "Carl"}});
    MFSView* panel = Panel(MFSView::kInvitableFriends, true);
    panel->OnSelectAllSelection(true);
    EXPECT_TRUE(panel->GetSearchBar()->isSelectAllSelected());
    FBFriendMenuItem* bob = panel->GetSection(U'B')->GetRows().front();
    // A click on the row takes Bob's tick away but leaves the select-all box as it was; the box is
    // cleared only by the row's own checkbox callback below.
    panel->OnFriendClick(bob);
    EXPECT_FALSE(bob->IsSelected());
    EXPECT_TRUE(panel->GetSearchBar()->isSelectAllSelected());
    bob->OnCheckBoxSelected(false);
    EXPECT_FALSE(panel->GetSearchBar()->isSelectAllSelected());
    // Carl is the one still ticked; clearing the select-all box does not untick the others.
    EXPECT_EQ(panel->GetNumOfSelectedFriends(), 1u);
}

TEST_F(FriendListsTest, KindsListWhoPlaysWhoCanBeInvitedOrNobody) {
    FriendsWhoPlay({{"100", "Pat"}, {"101", "Quinn"}});
    InvitablePage({{"tok-a", "Rae"}});
    // The kind is a set of bits, and with none set nobody is listed even though both lists have
    // already arrived.
    MFSView* panel = Panel(0, false);
    EXPECT_EQ(panel->GetNumOfFriends(), 0u);
    panel->SetTypeOfFriendsListToShow(MFSView::kFriendsWhoPlay);
    EXPECT_EQ(Shown(panel), Names({"Pat", "Quinn"}));
    panel->SetTypeOfFriendsListToShow(MFSView::kInvitableFriends);
    EXPECT_EQ(Shown(panel), Names({"Rae"}));
    EXPECT_EQ(panel->GetSection(U'R')->GetRows().front()->GetFacebookUserToken(), "tok-a");
    panel->SetTypeOfFriendsListToShow(MFSView::kFriendsWhoPlay | MFSView::kInvitableFriends);
    EXPECT_EQ(Shown(panel), Names({"Pat", "Quinn", "Rae"}));
    // Excluded names are left out; a new set rebuilds every row and empties the search.
    panel->OnSearchTextEntered("a");
    panel->SetExcludedFriendsByName({"Quinn"});
    EXPECT_EQ(Shown(panel), Names({"Pat", "Rae"}));
    // The rows cannot show that the search was emptied, since Pat and Rae both contain an "a"; the
    // text has to be checked as well.
    EXPECT_EQ(panel->GetSearchText(), "");
}

TEST_F(FriendListsTest, FriendsWithoutAnAccountOrWithHostileIdsAreNotListed) {
    // The reply is delivered directly because FriendsWhoPlay would run these ids through
    // std::stoull. They have a trailing letter, a value of 2^64 that is one past the largest
    // 64-bit number, and a minus sign; only Dee's is a plain number in range.
    FacebookImpl::GetInstance()->onAPI(
        "my_friends",
        People({{"12x", "Ann"}, {"18446744073709551616", "Bea"}, {"-1", "Cy"}, {"200", "Dee"}}));
    // Mapped before the panel is built, so no event is needed to make the list read it.
    UserManager::GetInstance()->MapIDToFacebookID(7, 200);
    MFSView* panel = Panel(MFSView::kFriendsWhoPlay, false);
    EXPECT_EQ(Shown(panel), Names({"Dee"}));
}

TEST_F(FriendListsTest, ANewPageOfInvitableFriendsReplacesTheLastAndIsCounted) {
    InvitablePage({{"p1-a", "Amy"}, {"p1-b", "Ben"}});
    MFSView* panel = Panel(MFSView::kInvitableFriends, false);
    EXPECT_EQ(Shown(panel), Names({"Amy", "Ben"}));
    // No frame is stepped between the reply and the checks, so the open panel has to rebuild its
    // rows during the call.
    InvitablePage({{"p2-a", "Cal"}, {"p2-b", "Dot"}, {"p2-c", "Eve"}});
    EXPECT_EQ(Shown(panel), Names({"Cal", "Dot", "Eve"}));
    EXPECT_EQ(panel->GetNumOfFriends(), 3u);
}

TEST_F(FriendListsTest, TheLetterMBringsItsSectionToTheTop) {
    std::vector<Person> people;
    // Three people for each of 26 letters make 78 rows, which puts M's section about halfway down
    // the list.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (int i = 0; i < 3; ++i)
            people.push_back({std::string("t") + letter + std::to_string(i),
                              std::string(1, letter) + "name" + std::to_string(i)});
    }
    InvitablePage(people);
    MFSView* panel = Panel(MFSView::kInvitableFriends, false);
    cocos2d::ui::Text* letterM = nullptr;
    for (cocos2d::Node* child : panel->GetLetterIndex()->getChildren()) {
        auto* label = static_cast<cocos2d::ui::Text*>(child);
        if (label->getString() == "M") letterM = label;
    }
    ASSERT_NE(letterM, nullptr);
    panel->OnIndexClicked(letterM);
    // The list may scroll over several frames, so the position is read only after it has had time
    // to settle.
    for (int i = 0; i < 120; ++i) stepFrame();
    FBUserList* m = panel->GetSection(U'M');
    cocos2d::ui::ListView* list = panel->GetListView();
    // The top edge of the section in the list's own coordinates. In a list 400 high, a section 100
    // high at y 900 needs the container at -600: -600 + 900 + 100 = 400, the list's upper edge.
    const float top =
        list->getInnerContainer()->getPositionY() + m->getPositionY() + m->getContentSize().height;
    EXPECT_NEAR(top, list->getContentSize().height, 1.0f);
}

TEST_F(FriendListsTest, FarRowsMakeNoPartsUntilScrolledNear) {
    std::vector<Person> people;
    // The names run from "Name 1000" to "Name 1399", so all 400 rows fall in the one section N.
    for (int i = 0; i < 400; ++i)
        people.push_back({"tok" + std::to_string(i), "Name " + std::to_string(1000 + i)});
    InvitablePage(people);
    MFSView* panel = Panel(MFSView::kInvitableFriends, false);
    stepFrame();
    const std::vector<FBFriendMenuItem*>& rows = panel->GetSection(U'N')->GetRows();
    const auto made = std::count_if(rows.begin(), rows.end(), [](auto* row) { return row->HasParts(); });
    // Some rows near the view must have parts, or the upper bound would also pass for a list that
    // shows nothing.
    EXPECT_GT(made, 0);
    EXPECT_LT(made, 100);
}

TEST_F(FriendListsTest, TenThousandPeopleAndLongNamesFillTheListWithoutDrawingThemAll) {
    std::vector<Person> people;
    for (int i = 0; i < 10000; ++i) {
        // The first five names are 10000 letters long, one each of A to E; the other 9995 are
        // short and all start with N.
        const std::string name =
            i < 5 ? std::string(10000, static_cast<char>('A' + i)) : "Name " + std::to_string(i);
        people.push_back({"tok" + std::to_string(i), name});
    }
    InvitablePage(people);
    MFSView* panel = Panel(MFSView::kInvitableFriends, true);
    EXPECT_EQ(panel->GetNumOfFriends(), 10000u);
    panel->SelectAll(true);
    EXPECT_EQ(panel->GetNumOfSelectedFriends(), 10000u);
    // Matches "Name 99", "Name 990" to "Name 999" and "Name 9900" to "Name 9999": 1 + 10 + 100 =
    // 111.
    panel->OnSearchTextEntered("name 99");
    EXPECT_EQ(panel->GetNumOfFriends(), 111u);
    EXPECT_EQ(panel->GetSelectedFriends().size(), 111u);
    stepFrame();
    int made = 0;
    // Counts over every row of the section, hidden ones included, so parts made before the search
    // and still held are counted too.
    for (FBFriendMenuItem* row : panel->GetSection(U'N')->GetRows()) made += row->HasParts() ? 1 : 0;
    EXPECT_LT(made, 200);
}

}  // namespace
