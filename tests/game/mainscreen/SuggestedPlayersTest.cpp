// The main screen's suggested players over the loopback server and the social client's lists: how many
// are suggested and when none are, names, a tap that starts one game and dismisses the friend for the
// rest of the run, and the inviter read from app requests.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "FacebookImpl.h"
#include "GameListManager.h"
#include "IncrementalFeatureManager.h"
#include "Links.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "RecentlyJoinedFriendsData.h"
#include "SocialPlugin.h"
#include "SuggestedPlayersMenu.h"
#include "UserManager.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/ui/PopupTypes.h"

namespace gametest {
namespace {

struct SocialFriend {
    std::string id;
    std::string first;
    std::string last;
};

// Fixture that runs the section against a scripted social plugin, logged in with the friends
// permission, and a draw whose seed the tests choose. TearDown undoes the setup while the members
// the hooks point to still exist.
class SuggestedPlayersTest : public MainScreenFixture {
protected:
    void SetUp() override {
        MainScreenFixture::SetUp();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        plugin.loggedIn = true;
        plugin.granted = {"public_profile", "user_friends"};
        // The lambda reads the member at every call, so a test changes the draw just by assigning
        // seed before Repopulate. It holds this, which is why TearDown puts default links back.
        SuggestedPlayersMenu::GetLinks().seed = [this] { return seed; };
    }
    void TearDown() override {
        SuggestedPlayersMenu::GetLinks() = SuggestedPlayersMenu::Links();
        FacebookImpl::GetInstance()->Reset();
        // The plugin is a member of the fixture, so it must be uninstalled before the fixture is
        // destroyed.
        SocialPlugin::Install(nullptr);
        MainScreenFixture::TearDown();
    }
    // Friends with game accounts on the server, mapped to their user ids as the login's lookup does.
    void FriendsWhoPlay(const std::vector<SocialFriend>& friends) {
        // Built by hand as a JSON array body: data is empty only on the first pass, so the comma
        // goes between entries and never in front.
        std::string data;
        for (const SocialFriend& f : friends) {
            server->AddSocialAccount(f.id);
            data += (data.empty() ? "" : ",") + std::string(R"({"id":")") + f.id + R"(","name":")" + f.first +
                    " " + f.last + R"(","first_name":")" + f.first + R"(","last_name":")" + f.last + "\"}";
        }
        FacebookImpl::GetInstance()->onAPI("my_friends", "{\"data\":[" + data + "]}");
        // Only the last friend's mapping is awaited. The list must not be empty, since back()
        // needs an element, and the id must be decimal digits for stoull.
        const std::string last = friends.back().id;
        ASSERT_TRUE(PumpUntil(
            [last] { return UserManager::GetInstance()->GetIDByFacebookID(std::stoull(last)) != 0; }));
    }
    // Ids run on from 600000000000001, so Numbered(3) ends in 1, 2 and 3, and the names are
    // Friend0 to Friend2.
    static std::vector<SocialFriend> Numbered(int count) {
        std::vector<SocialFriend> friends;
        for (int i = 0; i < count; ++i)
            friends.push_back(
                {std::to_string(600000000000001LL + i), "Friend" + std::to_string(i), "Person"});
        return friends;
    }
    // The main screen's section, kept while another state's screen is on top.
    SuggestedPlayersMenu* Menu() {
        // Looked up on first use and then cached, so the first call must come while the main
        // screen is up, after LogIn.
        if (menu == nullptr) menu = Main()->getSuggestedPlayers();
        return menu;
    }
    // Leaves out rows of other types, such as recently joined friends, so an empty set does not
    // mean an empty section.
    std::set<uint64_t> SuggestedSocialIds() {
        std::set<uint64_t> ids;
        for (const auto& [tag, info] : Menu()->GetRows())
            if (info->type == SuggestedPlayerInfo::Suggested) ids.insert(info->socialId);
        return ids;
    }
    // Gives -1 when no row carries the social id.
    int TagOf(uint64_t socialId) {
        for (const auto& [tag, info] : Menu()->GetRows())
            if (info->socialId == socialId) return tag;
        return -1;
    }

    ScriptedSocialPlugin plugin;
    SuggestedPlayersMenu* menu = nullptr;
    unsigned seed = 7;
};

TEST_F(SuggestedPlayersTest, FiveEligibleFriendsGiveThreeAndAnotherSeedMayGiveOthers) {
    LogIn();
    FriendsWhoPlay(Numbered(5));
    Menu()->Repopulate();
    EXPECT_EQ(Menu()->GetNumItems(), 3);
    EXPECT_FALSE(Menu()->HasRecentlyJoinedFriends());
    std::set<uint64_t> seen = SuggestedSocialIds();
    // The set starts with the three drawn by seed 7 and grows with each rebuild. The loop stops
    // once all five have appeared, or fails the last check after seed 19.
    for (seed = 1; seed < 20 && seen.size() < 5; ++seed) {
        Menu()->Repopulate();
        EXPECT_EQ(Menu()->GetNumItems(), 3);
        for (uint64_t id : SuggestedSocialIds()) seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(SuggestedPlayersTest, ATappedFriendIsNeverSuggestedAgainEvenAfterLoggingInAgain) {
    LogIn();
    FriendsWhoPlay(Numbered(4));
    Menu()->Repopulate();
    const uint64_t tapped = *SuggestedSocialIds().begin();
    // The tag is read once, before the first tap, so both taps name the same row even if the
    // section changes in between.
    const int tag = TagOf(tapped);
    Menu()->OnClickHandler(tag, kActionRowBody, nullptr, nullptr);
    // The repeated tap must have no effect: the play event is still logged once.
    Menu()->OnClickHandler(tag, kActionRowBody, nullptr, nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);
    EXPECT_EQ(LoggedCount("recommended_friends", "suggested", "play"), 1);
    PumpFrames(3);
    // With four friends and three places a single draw could miss the tapped friend by chance, so
    // nine seeds are tried.
    for (seed = 1; seed < 10; ++seed) {
        Menu()->Repopulate();
        EXPECT_EQ(SuggestedSocialIds().count(tapped), 0u);
    }
    Menu()->OnLogout();
    Menu()->Repopulate();
    EXPECT_EQ(SuggestedSocialIds().count(tapped), 0u);
    // Three of the four friends remain eligible, just enough to fill the section after the logout.
    EXPECT_EQ(Menu()->GetNumItems(), 3);
}

TEST_F(SuggestedPlayersTest, TenGamesHideSuggestionsButKeepRecentlyJoinedFriends) {
    LogIn();
    FriendsWhoPlay(Numbered(3));
    // Ten games are enough to hide the three friends, who would otherwise be suggested.
    for (int i = 0; i < 10; ++i) MakeGame(900 + i, true, 100 + i, 100 + i);
    auto* record = IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>();
    ASSERT_NE(record, nullptr);
    const Account joined = MakeOpponent("joined@example.test");
    KnowUser(joined.userId, "Joined Friend");
    record->AddFriend(joined.userId, true);
    Menu()->Repopulate();
    // The single row left is the joined friend's, as the empty set of suggested ids below
    // confirms.
    EXPECT_EQ(Menu()->GetNumItems(), 1);
    EXPECT_TRUE(Menu()->HasRecentlyJoinedFriends());
    EXPECT_TRUE(SuggestedSocialIds().empty());
}

TEST_F(SuggestedPlayersTest, AFriendWithAGameSinceTheLoginIsDroppedAtTheNextRebuild) {
    LogIn();
    FriendsWhoPlay(Numbered(1));
    Menu()->Repopulate();
    ASSERT_EQ(Menu()->GetNumItems(), 1);
    // The game is made with the server's user id, not the social id, so the mapping is looked up
    // first.
    const uint64_t user = UserManager::GetInstance()->GetIDByFacebookID(600000000000001ULL);
    KnowUser(user, "Friend0 Person");
    MakeGame(user, true, 100, 100);
    Menu()->Repopulate();
    EXPECT_EQ(Menu()->GetNumItems(), 0);
}

// Both names start with a two-byte UTF-8 character. Taking one byte of the last name would leave
// half of it, so the expected initial is the pair C5 81 followed by a full stop.
TEST_F(SuggestedPlayersTest, ASuggestedNameTakesTheLastNamesWholeFirstCharacter) {
    LogIn();
    FriendsWhoPlay({{"610000000000001", "\xC3\x89lodie", "\xC5\x81ukasz"}});
    Menu()->Repopulate();
    ASSERT_EQ(Menu()->GetRows().size(), 1u);
    EXPECT_EQ(Menu()->GetRows().begin()->second->name, "\xC3\x89lodie \xC5\x81.");
    EXPECT_TRUE(HasText(Menu()->getChildren().at(0), "\xC3\x89lodie \xC5\x81."));
}

TEST_F(SuggestedPlayersTest, TenThousandAppRequestsNameTheOldestLabelledInviter) {
    LogIn();
    std::string data;
    for (int i = 0; i < 10000; ++i) {
        const std::string label = std::to_string(1000 + i);
        // Request 5000 is the oldest.
        const std::string created = i == 5000 ? "2020-01-01" : "2026-01-01";
        data += (data.empty() ? "" : ",") + std::string(R"({"id":")") + std::to_string(100000 + i) +
                R"(","application":{"id":")" + SocialAppId + R"("},"message":"x ?label=)" + label +
                R"(","created_time":")" + created + "\"}";
    }
    FacebookImpl::GetInstance()->onAPI("app_requests", "{\"data\":[" + data + "]}");
    // The request at index 5000 carries label 1000 + 5000 = 6000, and it alone is dated 2020.
    EXPECT_EQ(Menu()->GetAppRequestInviter(), 6000u);
}

// One list of app requests and the inviter expected from it, 0 meaning none.
struct AppRequestCase {
    const char* name;
    // Request id, label (0: none), creation time.
    std::vector<std::tuple<std::string, long long, std::string>> requests;
    long long inviter;
};

class AppRequestInviterTest : public SuggestedPlayersTest,
                              public ::testing::WithParamInterface<AppRequestCase> {};

TEST_P(AppRequestInviterTest, TheOldestLabelledRequestNamesTheInviter) {
    LogIn();
    std::string data;
    for (const auto& [id, label, created] : GetParam().requests) {
        // Label 0 produces a message without any label parameter, which is how a case describes an
        // unlabelled request.
        const std::string message =
            label != 0 ? "come play https://x.example/inv?label=" + std::to_string(label) : "hi";
        data += (data.empty() ? "" : ",") + std::string(R"({"id":")") + id + R"(","application":{"id":")" +
                SocialAppId + R"("},"from":{"id":"1","name":"A"},"message":")" + message +
                R"(","created_time":")" + created + "\"}";
    }
    FacebookImpl::GetInstance()->onAPI("app_requests", "{\"data\":[" + data + "]}");
    EXPECT_EQ(Menu()->GetAppRequestInviter(), static_cast<uint64_t>(GetParam().inviter));
}

// In OldestLabelled, 42 from January beats 41 from February. An unlabelled first request that is
// also the oldest gives 0, and 41 does not take its place. A first request with an empty time does
// not count as oldest, so 41 wins. The case name becomes the test's suffix, so it must be unique
// and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Requests, AppRequestInviterTest,
    ::testing::Values(
        AppRequestCase{"None", {}, 0},
        AppRequestCase{
            "OldestLabelled", {{"1", 0, "2026-03-01"}, {"2", 41, "2026-02-01"}, {"3", 42, "2026-01-01"}}, 42},
        AppRequestCase{"FirstUnlabelledAndOldest", {{"1", 0, "2025-01-01"}, {"2", 41, "2026-02-01"}}, 0},
        AppRequestCase{"FirstWithoutTime", {{"1", 0, ""}, {"2", 41, "2026-02-01"}}, 41}),
    [](const ::testing::TestParamInfo<AppRequestCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
