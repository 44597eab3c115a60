// The friend screens as a player sees them on the launched game at each supported window: the friends
// screen, the friend picker, the share choice over the friends screen and the main screen's suggested
// players, each audited (SceneAudit.h) and compared with its golden picture. Long and hostile lists
// (10,000 friends, names of 10,000 bytes, ids that are no social id) draw as a short one does: the rows
// near the view, readable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "AppDelegate.h"
#include "FBFriendMenuItem.h"
#include "FBInviteScene.h"
#include "FBLetterIndex.h"
#include "FBUserList.h"
#include "FacebookImpl.h"
#include "ImageCache.h"
#include "MFSView.h"
#include "ScreenTable.h"
#include "SocialPlugin.h"
#include "SocialSharePopup.h"
#include "SuggestedPlayersMenu.h"
#include "UserManager.h"
#include "game/ScriptedSocialPlugin.h"
#include "ui/CheckBox.h"
#include "ui/Text.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

using namespace cocos2d;

namespace gametest {
namespace {

// Social ids of the made-up friends who play; their game user ids are the index plus kFriendUser.
constexpr uint64_t kFriendSocialId = 610000000000001ULL;
constexpr uint64_t kFriendUser = 9000;

struct Friend {
    std::string id;
    std::string first;
    std::string last;
};

// The friend screens over the launched game, with the client's friends as the social network's answers
// give them.
class FriendScreensFixture : public ScreenAuditTest {
protected:
    void TearDown() override {
        if (director()->getRunningScene()) Clear();
        MFSView::DestroyInstance();
        SuggestedPlayersMenu::GetLinks() = SuggestedPlayersMenu::Links();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(nullptr);
        ScreenAuditTest::TearDown();
        ImageCache::GetInstance()->Reset();
        UserManager::GetInstance()->Reset();
    }
    // After the launch: the social network's answers come from the script, the suggestions' draw from
    // one seed.
    void LaunchWithFriendsAt(const WindowSize& window) {
        // A new process has no pictures yet, nor downloads of them.
        ImageCache::GetInstance()->Reset();
        LaunchAt(window);
        ASSERT_TRUE(MainShown());
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        SuggestedPlayersMenu::GetLinks().seed = [] { return 7u; };
    }

    // The client's friends, the first `accounts` of them with a game account: each mapped to a game user
    // as the login's lookup does (ids that are no social id map to nobody).
    static void FriendsWhoPlay(const std::vector<Friend>& friends, size_t accounts = SIZE_MAX) {
        std::string data;
        for (const Friend& f : friends) {
            data += (data.empty() ? "" : ",") + std::string(R"({"id":")") + f.id + R"(","name":")" + f.first +
                    " " + f.last + R"(","first_name":")" + f.first + R"(","last_name":")" + f.last + "\"}";
        }
        FacebookImpl::GetInstance()->onAPI("my_friends", "{\"data\":[" + data + "]}");
        uint64_t user = kFriendUser;
        for (size_t i = 0; i < std::min(accounts, friends.size()); ++i) {
            const uint64_t socialId = FBUserList::ParseSocialId(friends[i].id);
            if (socialId != 0) UserManager::GetInstance()->MapIDToFacebookID(user++, socialId);
        }
    }
    static std::vector<Friend> FewFriends() {
        return {
            {"700", "Ada", "Berg"}, {"701", "Ben", "Costa"}, {"702", "Mia", "Stone"}, {"703", "Zoe", "Hart"}};
    }
    static void InvitablePeople() {
        FacebookImpl::GetInstance()->onAPI(
            "invitable_friends",
            R"({"data":[{"id":"tok-a","name":"Amy Fox"},{"id":"tok-b","name":"Bo Lind"}]})");
    }
    // 10,000 friends over the letters, the first four with names of 10,000 bytes, and three more whose
    // ids are no social id.
    static std::vector<Friend> HostileFriends() {
        std::vector<Friend> friends;
        for (int i = 0; i < 10000; ++i) {
            const std::string n = std::to_string(i);
            friends.push_back({std::to_string(kFriendSocialId + static_cast<uint64_t>(i)),
                               std::string(1, static_cast<char>('A' + i % 26)) + "name" + n, "Last" + n});
        }
        for (int i = 0; i < 3; ++i) friends[static_cast<size_t>(i)].first = std::string(10000, "ABC"[i]);
        friends[3].last = std::string(10000, 'x');
        friends.push_back({"12x", "Ann", "Twelve"});
        friends.push_back({"18446744073709551616", "Bea", "Past"});
        friends.push_back({"-1", "Cy", "Minus"});
        return friends;
    }
    // Game accounts under the numbers a lax reading of those ids would give ("12x" as 12, "-1" and the
    // number past 64 bits as the largest one): such a reading would list their people.
    static void AccountsForLaxReadings() {
        UserManager::GetInstance()->MapIDToFacebookID(kFriendUser - 1, 12);
        UserManager::GetInstance()->MapIDToFacebookID(kFriendUser - 2, UINT64_MAX);
    }

    Scene* RunningScene() const { return director()->getRunningScene(); }
    // The screens this test put over the game go; the game's own stay.
    void Clear() {
        for (Node* node : added) node->removeFromParent();
        added.clear();
        if (Node* share = RunningScene()->getChildByTag(SocialSharePopup::kTag)) share->removeFromParent();
        stepFrame();
    }
    template <typename T>
    T* Add(T* node) {
        EXPECT_NE(node, nullptr);
        if (node == nullptr) return nullptr;
        RunningScene()->addChild(node, 4);
        added.push_back(node);
        return node;
    }
    // The rows' pictures come from the network: a picture is taken once they are in.
    bool PicturesIn() {
        return AwaitIdle() &&
               FramesUntil([] {
                   auto* cache = ImageCache::GetInstance();
                   return cache->GetDownloadsInFlight() == 0 && cache->GetWaitingDownloads() == 0;
               }, 600);
    }
    // The main screen on the running scene: the launch's scene hands over at a drawn frame.
    bool MainShown() {
        return BackToMain() && FramesUntil([this] { return director()->getNextScene() == nullptr; }, 60);
    }
    FBInviteScene* Invite() const { return dynamic_cast<FBInviteScene*>(TopScreen()); }
    // The friends screen as the create-game popup's invite opens it, with the friends known now.
    FBInviteScene* FriendsScreen() {
        if (!MainShown()) return nullptr;
        Board()->setState(GameboardModel::STATE_FB_INVITE, true, true);
        if (!FramesUntil([this] { return Invite() != nullptr; }, 120) || !Settled()) return nullptr;
        Invite()->Refresh();
        if (!PicturesIn()) return nullptr;
        return Invite();
    }
    MFSView* Picker(unsigned kind) {
        MFSView* panel = Add(MFSView::GetInstance());
        if (panel == nullptr) return nullptr;
        panel->setContentSize(director()->getVisibleSize());
        panel->setPosition(director()->getVisibleOrigin());
        panel->EnableMultiSelection(true);
        panel->SetTypeOfFriendsListToShow(kind);
        return panel;
    }
    // The section as the main screen lays it: across the window, hanging from its place 20 below the
    // top of the list.
    SuggestedPlayersMenu* Suggested() {
        SuggestedPlayersMenu* menu = Add(SuggestedPlayersMenu::create());
        if (menu == nullptr) return nullptr;
        menu->Repopulate();
        const Rect visible = Window().visible;
        menu->setPosition(Vec2(visible.getMinX(), visible.getMaxY() - 20));
        return PicturesIn() ? menu : nullptr;
    }
    // The texts of the labels shown under the node.
    static std::vector<std::string> ShownTexts(Node* node) {
        std::vector<std::string> texts;
        if (!node->isVisible()) return texts;
        if (auto* label = dynamic_cast<Label*>(node)) texts.push_back(label->getString());
        for (Node* child : node->getChildren())
            for (std::string& text : ShownTexts(child)) texts.push_back(std::move(text));
        return texts;
    }
    // Audited without a fault.
    void ExpectReadable(Node* root, const std::string& what) {
        const std::vector<std::string> faults = Audit(root);
        std::string listed;
        for (const std::string& fault : faults) listed += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << what << " at " << SizeName(size) << ":" << listed;
    }
    // A long list opens on readable rows, and so does its middle after a jump there: rows the frames
    // passed by while far from the view are drawn where they stand. Only rows near the places shown have
    // made their drawn parts.
    void ExpectReadableTopAndMiddle(Node* screen, ui::ScrollView* list, const std::vector<FBUserList*>& sections) {
        ExpectReadable(screen, "the top");
        list->jumpToPercentVertical(50);
        ExpectReadable(screen, "the middle");
        EXPECT_LT(RowsWithParts(sections), 200);
    }
    // The rows of the sections under the node that have made their drawn parts.
    static int RowsWithParts(const std::vector<FBUserList*>& sections) {
        int made = 0;
        for (const FBUserList* section : sections)
            for (const FBFriendMenuItem* row : section->GetRows()) made += row->HasParts() ? 1 : 0;
        return made;
    }
    static std::vector<FBUserList*> Sections(const std::function<FBUserList*(char32_t)>& section) {
        std::vector<FBUserList*> all;
        for (char32_t letter = U'A'; letter <= U'Z'; ++letter)
            if (FBUserList* found = section(letter)) all.push_back(found);
        if (FBUserList* other = section(U'#')) all.push_back(other);
        return all;
    }

    std::vector<Node*> added;
    ScriptedSocialPlugin plugin;
};

class FriendScreens : public FriendScreensFixture {
public:
    static const std::vector<ScreenRow<FriendScreens>>& Rows();

    bool FriendsScreenShown() {
        FriendsWhoPlay(FewFriends());
        FBInviteScene* screen = FriendsScreen();
        return screen != nullptr && screen->GetNumOfFriends() == 4u;
    }
    // The picker lists the four who play and the two who can be invited; a letter's people are ticked.
    bool PickerShown() {
        if (!MainShown()) return false;
        Clear();
        InvitablePeople();
        MFSView* panel = Picker(MFSView::kFriendsWhoPlay | MFSView::kInvitableFriends);
        if (panel == nullptr || panel->GetNumOfFriends() != 6u) return false;
        panel->GetSection(U'B')->SelectAll(true);
        return PicturesIn();
    }
    bool ShareChoiceShown() {
        Clear();
        if (FriendsScreen() == nullptr) return false;
        SocialSharePopup::Show([](SocialSharePopup::SelectionTypes) {});
        return ShareChoice() != nullptr;
    }
    // The friends screen and the picker stand over the main screen here: each is audited alone.
    Node* ScreenNode() { return added.empty() ? nullptr : added.back(); }
    template <typename T>
    static void Under(Node* node, std::vector<T*>& found) {
        if (!node->isVisible()) return;
        if (auto* match = dynamic_cast<T*>(node)) found.push_back(match);
        for (Node* child : node->getChildren()) Under(child, found);
    }
    static Rect WorldRect(const Node* node) {
        const Size s = node->getContentSize();
        return RectApplyAffineTransform(Rect(0, 0, s.width, s.height), node->getNodeToWorldAffineTransform());
    }
    // The rows' check boxes end before the letter strip, which would take their taps.
    void CheckBoxesClearOfTheStrip() {
        std::vector<FBLetterIndex*> strips;
        std::vector<ui::CheckBox*> boxes;
        Under(MFSView::GetInstance(), strips);
        Under(MFSView::GetInstance(), boxes);
        ASSERT_EQ(strips.size(), 1u);
        ASSERT_FALSE(boxes.empty());
        const float strip = WorldRect(strips[0]).getMinX();
        int rows = 0;
        for (const ui::CheckBox* box : boxes) {
            if (dynamic_cast<const FBFriendMenuItem*>(box->getParent()) == nullptr) continue;
            ++rows;
            EXPECT_LE(WorldRect(box).getMaxX(), strip);
        }
        EXPECT_GT(rows, 0);
    }
    // The pictures do not come (no picture host): each row's loading ring stands inside its row and the
    // window, clear of the name and the status.
    void RingsInsideTheirRows() {
        std::vector<FBFriendMenuItem*> rows;
        Under(Invite(), rows);
        int shown = 0;
        for (const FBFriendMenuItem* row : rows) {
            if (!row->HasParts() || row->GetPicture() == nullptr || !screenaudit::shown(row->GetPicture())) continue;
            ++shown;
            const Rect ring = WorldRect(row->GetPicture());
            const Rect own = WorldRect(row);
            EXPECT_TRUE(own.containsPoint(ring.origin) && own.containsPoint(Vec2(ring.getMaxX(), ring.getMaxY())))
                << row->GetStatusText() << ": ring " << ring.origin.x << "," << ring.origin.y << " "
                << ring.size.width << "x" << ring.size.height << " in the row";
            EXPECT_GE(ring.getMinX(), Window().visible.getMinX());
            EXPECT_FALSE(ring.intersectsRect(WorldRect(row->GetStatusLabel()))) << "the ring covers the status";
            EXPECT_FALSE(ring.intersectsRect(WorldRect(row->GetNameLabel()))) << "the ring covers the name";
        }
        EXPECT_GT(shown, 0);
    }
    Node* ShareChoice() { return RunningScene()->getChildByTag(SocialSharePopup::kTag); }
    bool SuggestedShown() {
        Clear();
        FriendsWhoPlay({{"800", "\xC3\x89lodie", "\xC5\x81ukasz"},
                        {"801", "Maximilianus", "Longname"},
                        {"802", "Ola", "Berg"},
                        {"803", "Tim", "Cole"}});
        SuggestedPlayersMenu* menu = Suggested();
        return menu != nullptr && menu->GetNumItems() == 3;
    }
};

const std::vector<ScreenRow<FriendScreens>>& FriendScreens::Rows() {
    using F = FriendScreens;
    static const std::vector<ScreenRow<FriendScreens>> rows = {
        {"friends_screen", &F::FriendsScreenShown, nullptr, &F::RingsInsideTheirRows},
        {"friend_picker", &F::PickerShown, &F::ScreenNode, &F::CheckBoxesClearOfTheStrip},
        {"share_choice", &F::ShareChoiceShown, &F::ShareChoice, nullptr},
        {"suggested_players", &F::SuggestedShown, &F::ScreenNode, nullptr},
    };
    return rows;
}

TEST_P(FriendScreens, AreReachableReadableAndLookAsBefore) {
    LaunchWithFriendsAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, FriendScreens, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

// Long and hostile lists cost seconds each on the sanitizer build: they are checked on the smallest
// window, where the fewest rows show and a name runs out of room soonest, on one launch.
class FriendScreensHostile : public FriendScreensFixture {};

// Among 10,000 friends with hostile names and ids, the four with a game account, whose names are 10,000
// bytes long, give the three suggestions, their names cut short; ids that are no social id give none.
// Once all of them play, the friends screen and the picker open on their first rows, drawn and readable
// like a short list's; only the rows near the view make their parts, and ids that are no social id list
// nobody.
TEST_P(FriendScreensHostile, TenThousandHostileFriendsOpenOnReadableRowsAndGiveThreeSuggestions) {
    LaunchWithFriendsAt(GetParam());
    const std::vector<Friend> friends = HostileFriends();
    FriendsWhoPlay(friends, 4);
    AccountsForLaxReadings();
    {
        SCOPED_TRACE("suggested players");
        SuggestedPlayersMenu* menu = Suggested();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->GetNumItems(), 3);
        for (const auto& [tag, info] : menu->GetRows())
            EXPECT_TRUE(info->socialId >= kFriendSocialId && info->socialId < kFriendSocialId + 4)
                << info->socialId;
        for (const std::string& text : ShownTexts(menu)) {
            for (char letter : {'A', 'B', 'C'})
                EXPECT_EQ(text.find(std::string(13, letter)), std::string::npos) << text.substr(0, 40);
        }
        ExpectReadable(menu, "suggested players");
        Clear();
    }
    // Now every one of them plays.
    for (size_t i = 4; i < friends.size(); ++i) {
        const uint64_t socialId = FBUserList::ParseSocialId(friends[i].id);
        if (socialId != 0) UserManager::GetInstance()->MapIDToFacebookID(kFriendUser + i, socialId);
    }
    {
        SCOPED_TRACE("friends screen");
        FBInviteScene* screen = FriendsScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetNumOfFriends(), 10000u);
        ExpectReadableTopAndMiddle(screen, screen->GetScrollView(),
                                   Sections([screen](char32_t l) { return screen->GetSection(l); }));
        Clear();
    }
    SCOPED_TRACE("picker");
    MFSView* panel = Picker(MFSView::kFriendsWhoPlay);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetNumOfFriends(), 10000u);
    ExpectReadableTopAndMiddle(panel, panel->GetListView(),
                               Sections([panel](char32_t l) { return panel->GetSection(l); }));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FriendScreensHostile, ::testing::Values(SupportedWindows()[0]), sizeTestName);

}  // namespace
}  // namespace gametest
