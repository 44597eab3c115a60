// The friend screens as a player sees them with the bundle's art on two phone windows and a tablet
// window: the friends screen, the friend picker, the share choice over the friends screen and the main
// screen's suggested players. Each is audited (SceneAudit.h) and compared with its golden picture. Long
// and hostile lists (10,000 friends, names of 10,000 bytes, ids that are no social id) draw as a short
// one does: the rows near the view, readable.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "AppDelegate.h"
#include "FBFriendMenuItem.h"
#include "FBInviteScene.h"
#include "FBUserList.h"
#include "FacebookImpl.h"
#include "LocalizationManager.h"
#include "MFSView.h"
#include "SceneAudit.h"
#include "SocialPlugin.h"
#include "SocialSharePopup.h"
#include "SoundManager.h"
#include "SuggestedPlayersMenu.h"
#include "UserManager.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/ui/BundleUIFixture.h"
#include "game/ui/MenuPopup.h"
#include "support/TempFolder.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"

using namespace cocos2d;

namespace {

struct FriendScreensWindow {
    const char* name;
    int width;
    int height;
};

// The game's landscape windows, at the design and scale each picks as the program's start-up does.
const FriendScreensWindow kFriendScreensWindows[] = {
    {"480x320", 480, 320}, {"960x640", 960, 640}, {"1136x640", 1136, 640}, {"2048x1536", 2048, 1536}};

// Faults on these screens whose mend is under way: the window ("" for every one) and the start of the
// fault. An entry goes once its screen is mended.
struct KnownFriendFinding {
    const char* window;
    const char* fault;
};
const KnownFriendFinding kKnownFriendFindings[] = {
    // The share choice's close row stands past the window's top edge, its "facebook" text half under
    // the button picture.
    {"", "cocos2d::MenuItem (in cocos2d::Menu) row \"Share\""},
    {"", "cocos2d::MenuItem (in cocos2d::Menu) row at"},
    {"", "label \"facebook\" is covered by the picture"},
    // The picker's letter strip runs past the right edge at 1136 x 640.
    {"1136x640", "cocos2d::ui::Text (in FBLetterIndex)"},
    // The friends screen's "Play" buttons draw their text a fifth smaller than its size at 2048 x 1536.
    {"2048x1536", "label \"Play\" is drawn"},
};

// Golden pictures are kept small, as the other screens' are: the frame shrunk to this width or less,
// compared with a slack that absorbs the renderer's rounding.
constexpr int kFriendGoldenWidth = 240;
constexpr int kFriendGoldenTolerance = 12;

// Text colours the design fixes with the art behind them (see SceneAudit.h): the suggested rows' pale
// second line, as on the main screen.
const std::vector<screenaudit::FixedColour> kFriendFixedColours = {{187, 187, 187}};

// Social ids of the made-up friends who play; their game user ids are the index plus kFriendUser.
constexpr uint64_t kFriendSocialId = 610000000000001ULL;
constexpr uint64_t kFriendUser = 9000;

struct Friend {
    std::string id;
    std::string first;
    std::string last;
};

class FriendScreensAudit : public BundleUIFixture, public ::testing::WithParamInterface<FriendScreensWindow> {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        savedWritable = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(writable.path());
        SoundManager::SetPlayHook([](SoundTrack) {});
        ShowAtWindowSize(GetParam().width, GetParam().height);
        LocalizationManager::GetInstance()->LoadLanguage("en_us");
        AppDelegate::RegisterModelFactories();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        UserManager::GetInstance()->Reset();
        SuggestedPlayersMenu::GetLinks().seed = [] { return 7u; };
    }
    void TearDown() override {
        scene()->removeAllChildren();
        MFSView::DestroyInstance();
        SuggestedPlayersMenu::GetLinks() = SuggestedPlayersMenu::Links();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(nullptr);
        UserManager::GetInstance()->Reset();
        SoundManager::SetPlayHook(nullptr);
        director()->setContentScaleFactor(1);
        FileUtils::getInstance()->setWritablePath(savedWritable);
        BundleUIFixture::TearDown();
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

    FBInviteScene* FriendsScreen() {
        FBInviteScene* screen = FBInviteScene::create();
        EXPECT_NE(screen, nullptr);
        if (screen == nullptr) return nullptr;
        scene()->addChild(screen);
        screen->Refresh();
        return screen;
    }
    MFSView* Picker(unsigned kind) {
        MFSView* panel = MFSView::GetInstance();
        EXPECT_NE(panel, nullptr);
        if (panel == nullptr) return nullptr;
        scene()->addChild(panel);
        panel->setContentSize(director()->getVisibleSize());
        panel->setPosition(director()->getVisibleOrigin());
        panel->EnableMultiSelection(true);
        panel->SetTypeOfFriendsListToShow(kind);
        return panel;
    }
    // The section as the main screen lays it: across the window, hanging from its place 20 below the
    // top of the list.
    SuggestedPlayersMenu* Suggested() {
        SuggestedPlayersMenu* menu = SuggestedPlayersMenu::create();
        EXPECT_NE(menu, nullptr);
        if (menu == nullptr) return nullptr;
        scene()->addChild(menu);
        menu->Repopulate();
        const Rect visible = glView()->getVisibleRect();
        menu->setPosition(Vec2(visible.getMinX(), visible.getMaxY() - 20));
        return menu;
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

    screenaudit::Window Window() const {
        screenaudit::Window w;
        w.visible = glView()->getVisibleRect();
        w.scaleX = glView()->getScaleX();
        w.scaleY = glView()->getScaleY();
        w.viewport = glView()->getViewPortRect().origin;
        w.frameWidth = GetParam().width;
        w.frameHeight = GetParam().height;
        return w;
    }
    // The faults of the screen once popups have zoomed in and lists come to rest; the frame as drawn.
    std::vector<std::string> Audit(Node* root, cctest::RgbaImage& frame) {
        for (int i = 0; i < 30; ++i) stepFrame();
        stepFrame();
        frame = readFrame();
        std::vector<Node*> hidden = screenaudit::hideLabels(root);
        // The same moment without the texts: no time passes.
        stepFrame(0);
        const cctest::RgbaImage bare = readFrame();
        for (Node* label : hidden) label->setVisible(true);
        std::vector<std::string> faults;
        for (const std::string& fault : screenaudit::audit(root, Window(), frame, bare, kFriendFixedColours)) {
            const bool known = std::any_of(
                std::begin(kKnownFriendFindings), std::end(kKnownFriendFindings), [&](const KnownFriendFinding& k) {
                    return (*k.window == 0 || GetParam().name == std::string(k.window)) &&
                           fault.find(k.fault) != std::string::npos;
                });
            if (!known) faults.push_back(fault);
        }
        return faults;
    }
    // Audited without a fault; the frame as drawn.
    cctest::RgbaImage ExpectReadable(Node* root, const std::string& what) {
        cctest::RgbaImage frame;
        const std::vector<std::string> faults = Audit(root, frame);
        std::string listed;
        for (const std::string& fault : faults) listed += "\n  " + fault;
        EXPECT_TRUE(faults.empty()) << what << " at " << GetParam().name << ":" << listed;
        return frame;
    }
    // Audited without a fault and drawn as its golden picture.
    void ExpectReadableAndAsBefore(Node* root, const std::string& name) {
        const cctest::RgbaImage frame = ExpectReadable(root, name);
        EXPECT_TRUE(cctest::matchesGoldenImage(screenaudit::shrink(frame, kFriendGoldenWidth),
                                               "screen_" + name + "_" + GetParam().name,
                                               kFriendGoldenTolerance));
    }
    // A long list opens on readable rows, and so does its middle after a jump there: rows the frames
    // passed by while far from the view are drawn where they stand. Only rows near the places shown have
    // made their drawn parts.
    void ExpectReadableTopAndMiddle(ui::ScrollView* list, const std::vector<FBUserList*>& sections) {
        ExpectReadable(director()->getRunningScene(), "the top");
        list->jumpToPercentVertical(50);
        ExpectReadable(director()->getRunningScene(), "the middle");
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

    cctest::TempFolder writable;
    std::string savedWritable;
    gametest::ScriptedSocialPlugin plugin;
};

TEST_P(FriendScreensAudit, TheFriendsScreenIsReadableAndLooksAsBefore) {
    FriendsWhoPlay(FewFriends());
    FBInviteScene* screen = FriendsScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetNumOfFriends(), 4u);
    ExpectReadableAndAsBefore(director()->getRunningScene(), "friends_screen");
}

TEST_P(FriendScreensAudit, ThePickerIsReadableAndLooksAsBefore) {
    FriendsWhoPlay(FewFriends());
    InvitablePeople();
    MFSView* panel = Picker(MFSView::kFriendsWhoPlay | MFSView::kInvitableFriends);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetNumOfFriends(), 6u);
    panel->GetSection(U'B')->SelectAll(true);
    ExpectReadableAndAsBefore(director()->getRunningScene(), "friend_picker");
}

TEST_P(FriendScreensAudit, TheShareChoiceOverTheFriendsScreenIsReadableAndLooksAsBefore) {
    FriendsWhoPlay(FewFriends());
    ASSERT_NE(FriendsScreen(), nullptr);
    SocialSharePopup::Show([](SocialSharePopup::SelectionTypes) {});
    Node* popup = scene()->getChildByTag(SocialSharePopup::kTag);
    ASSERT_NE(popup, nullptr);
    ExpectReadableAndAsBefore(popup, "share_choice");
    popup->removeFromParent();
}

TEST_P(FriendScreensAudit, TheSuggestedPlayersAreReadableAndLookAsBefore) {
    FriendsWhoPlay({{"800", "\xC3\x89lodie", "\xC5\x81ukasz"},
                    {"801", "Maximilianus", "Longname"},
                    {"802", "Ola", "Berg"},
                    {"803", "Tim", "Cole"}});
    SuggestedPlayersMenu* menu = Suggested();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetNumItems(), 3);
    ExpectReadableAndAsBefore(menu, "suggested_players");
}

// Long and hostile lists cost seconds each on the sanitizer build: they are checked on the smallest
// window, where the fewest rows show and a name runs out of room soonest.
class FriendScreensHostileAudit : public FriendScreensAudit {};

// A list of 10,000 friends with hostile names and ids opens on its first rows, drawn and readable like a
// short list's; only the rows near the view make their parts, and ids that are no social id list nobody.
TEST_P(FriendScreensHostileAudit, TenThousandHostileFriendsOpenOnReadableRowsOfTheFriendsScreen) {
    FriendsWhoPlay(HostileFriends());
    AccountsForLaxReadings();
    FBInviteScene* screen = FriendsScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetNumOfFriends(), 10000u);
    ExpectReadableTopAndMiddle(screen->GetScrollView(),
                               Sections([screen](char32_t l) { return screen->GetSection(l); }));
}

TEST_P(FriendScreensHostileAudit, TenThousandHostileFriendsOpenOnReadableRowsOfThePicker) {
    FriendsWhoPlay(HostileFriends());
    AccountsForLaxReadings();
    MFSView* panel = Picker(MFSView::kFriendsWhoPlay);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetNumOfFriends(), 10000u);
    ExpectReadableTopAndMiddle(panel->GetListView(),
                               Sections([panel](char32_t l) { return panel->GetSection(l); }));
}

// Among 10,000 friends, the four with a game account, whose names are 10,000 bytes long, give the three
// suggestions, their names cut short; ids that are no social id give none.
TEST_P(FriendScreensHostileAudit, TenThousandHostileFriendsGiveThreeReadableSuggestions) {
    FriendsWhoPlay(HostileFriends(), 4);
    AccountsForLaxReadings();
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
}

std::string FriendScreensWindowName(const ::testing::TestParamInfo<FriendScreensWindow>& info) {
    return "Window" + std::string(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Windows, FriendScreensAudit, ::testing::ValuesIn(kFriendScreensWindows),
                         FriendScreensWindowName);
INSTANTIATE_TEST_SUITE_P(Windows, FriendScreensHostileAudit, ::testing::Values(kFriendScreensWindows[0]),
                         FriendScreensWindowName);

}  // namespace
