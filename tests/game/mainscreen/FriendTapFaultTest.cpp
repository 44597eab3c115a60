// A double tap on a friend who plays, on the social friends screen or on the main screen's suggested
// rows, while the lookup of his social id or the creation of the game meets a fault on the loopback
// server: one game, told once to the friend, and the game-start state entered once. And the inviter
// named by an app request hears once that the player joined, whatever happens to the append.

#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE
#include <rapidjson/document.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CommandManager.h"
#include "ExperimentManager.h"
#include "FBFriendMenuItem.h"
#include "FBInviteScene.h"
#include "FBInviteScreenController.h"
#include "FBUserList.h"
#include "FacebookImpl.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "Links.h"
#include "MainScene.h"
#include "MainScreenFixture.h"
#include "RecentlyJoinedFriendsData.h"
#include "Secrets.h"
#include "SocialPlugin.h"
#include "SuggestedPlayerInfo.h"
#include "SuggestedPlayersMenu.h"
#include "UserManager.h"
#include "Util.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/model/GameListState.h"
#include "game/ui/PopupTypes.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {
namespace {

// The same id in two forms that must stay equal: the text goes into the graph JSON, the friend
// list and the login address, the number into the UserManager lookup and the comparison with a
// suggested row's socialId.
constexpr char kTapFaultPalId[] = "500000000000077";
constexpr uint64_t kTapFaultPalNumber = 500000000000077ULL;
// Part of the request path. It picks the calls a fault applies to, and CreatedGameKeys also looks
// for the creation path inside each received target.
constexpr char kTapFaultLookup[] = "mobile_controller/mobile_user_lookup";
constexpr char kTapFaultCreate[] = "mobile_controller/blob/create";

// Counts the board's entries into the game-start state, each as it is posted.
class GameStartEntries : public cocos2d::Ref {
public:
    // Observes from construction to destruction, with nullptr as the sender so that a post from
    // any object counts. A test makes it on the stack after its setup, so only the entries caused
    // by the taps are counted. The centre keeps a plain pointer, so the destructor has to remove
    // it.
    GameStartEntries() {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, callfuncO_selector(GameStartEntries::OnChange), GameboardModel::kStateChangeNotification,
            nullptr);
    }
    ~GameStartEntries() override {
        cocos2d::__NotificationCenter::getInstance()->removeObserver(
            this, GameboardModel::kStateChangeNotification);
    }
    void OnChange(cocos2d::Ref* object) {
        // The comparison adds 1 for the game-start state and 0 for another state.
        count += GameboardModel::stateFromNotification(object) == GameboardModel::STATE_GAME_START;
    }

    int count = 0;
};

// Counts the places where part begins. The search goes on one character after the last hit, so
// overlapping hits count too: "aa" is found twice in "aaa". The tests use it to tell one queued
// command from a repeated one.
int OccurrencesOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The screen element that takes the two taps: a row on the friends screen, or a row of the main
// screen's suggested section.
enum class TapRoute { FriendRow, SuggestedRow };

// One row of the table: where the taps go, which request meets the fault and how it fails. Unless
// refused is set, the test expects the game to come about in spite of the fault.
struct TapFaultCase {
    const char* name;
    TapRoute route;
    const char* path;
    gameserver::FaultKind kind;
    // The server refused the creation itself: no game, and the player is told once.
    bool refused = false;
};

// Setup shared by the double tap table and the inviter tests: a scripted social client, one friend
// in the server's social graph, and helpers that find, tap and count.
class FriendTapFaultTest : public MainScreenFixture {
protected:
    void Configure(gameserver::Options& serverOptions) override {
        // The login "pal" is the name PalSignsUp passes to test_login, and the id is the one that
        // the friend list and the account creation use. All three have to name the same person.
        serverOptions.socialGraph =
            std::string(R"({"users":[{"id":")") + kTapFaultPalId +
            R"(","login":"pal","name":"Ada Lane","first_name":"Ada","last_name":"Lane"}]})";
    }
    void SetUp() override {
        MainScreenFixture::SetUp();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        plugin.loggedIn = true;
        plugin.granted = {"public_profile", "user_friends"};
        // A constant seed, so whatever the section draws from it comes out the same in each run.
        SuggestedPlayersMenu::GetLinks().seed = [] { return 7u; };
        // FriendRow enters STATE_FB_INVITE, which needs both the screen's factory and its
        // controller in place.
        ScreenManager::sharedManager()->registerScreen(ScreenID::FB_INVITE, &FBInviteScene::createScreen);
        Board()->setController(GameboardModel::STATE_FB_INVITE, new FBInviteScreenController());
    }
    // The installed plugin is a member of this fixture, so it is taken out here, before the member
    // is destroyed, and before the base class tears down the rest.
    void TearDown() override {
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(nullptr);
        MainScreenFixture::TearDown();
    }
    // The friend's own first social login, and the command queue his client makes.
    Account PalSignsUp() {
        // Talks to the loopback server with its own HTTP client, not through the game, so the
        // local player's login and session stay as they are.
        httplib::Client client("127.0.0.1", port);
        const auto login =
            client.Post("/graph/test_login?user=pal&permissions=public_profile", "", "text/plain");
        rapidjson::Document token;
        // A failed request is parsed as "null", which gives a valid JSON value that is not an
        // object. The check below then reports the failure and returns an empty account, where
        // reading the missing body would crash.
        token.Parse(login ? login->body.c_str() : "null");
        EXPECT_TRUE(token.IsObject() && token.HasMember("access_token"));
        // EXPECT_TRUE only records the failure and runs on, and ASSERT_TRUE can't be used in a
        // function that returns a value, so the early return is written out.
        if (!token.IsObject() || !token.HasMember("access_token")) return {};
        // Signed with the same app name and device id as the query below sends. The comma is plain
        // here and escaped there: "iPhone9%2C1" is decoded to "iPhone9,1".
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
        const std::string target =
            "/mobile_controller/"
            "create_facebook_login?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
            signature + "&sku=paid&v=1&fb_access_token=" + token["access_token"].GetString() +
            "&fbid=" + kTapFaultPalId;
        const auto made = client.Get(target.c_str());
        rapidjson::Document account;
        account.Parse(made ? made->body.c_str() : "null");
        EXPECT_TRUE(account.IsObject() && account.HasMember("session_id"));
        if (!account.IsObject() || !account.HasMember("session_id")) return {};
        Account pal;
        pal.userId = account["user_id"].GetUint64();
        pal.session = account["session_id"].GetString();
        // The queue's key is the user id plus a suffix, so user 42 has "42:commandqueue". It must
        // exist before the taps, because the test reads the add_game command from it.
        EXPECT_TRUE(CreateBlobAs(pal, std::to_string(pal.userId) + ":commandqueue", "\n"));
        return pal;
    }
    // The social client's friend list names him; the login maps him to his account.
    void PalIsAFriend() {
        // Hands the reply straight to the social client's callback, so no friend list request is
        // needed.
        FacebookImpl::GetInstance()->onAPI(
            "my_friends", std::string(R"({"data":[{"id":")") + kTapFaultPalId +
                              R"(","name":"Ada Lane","first_name":"Ada","last_name":"Lane"}]})");
        // An id of 0 means that the friend isn't mapped to an account yet. Waiting here keeps this
        // mapping out of the part of the test that runs under the fault.
        ASSERT_TRUE(
            PumpUntil([] { return UserManager::GetInstance()->GetIDByFacebookID(kTapFaultPalNumber) != 0; }));
    }
    cocos2d::Node* FriendRow() {
        Board()->setState(GameboardModel::STATE_FB_INVITE, false, true);
        EXPECT_TRUE(Settled());
        // The cast gives null when another screen is on top, and the result is then null as well.
        // DoubleTap refuses a null row, so a missing row fails the test there.
        auto* friends = dynamic_cast<FBInviteScene*>(TopScreen());
        // Sections go by the initial of the shown name, so Ada Lane is under A.
        FBUserList* section = friends != nullptr ? friends->GetSection(U'A') : nullptr;
        return section != nullptr && !section->GetRows().empty() ? section->GetRows().front() : nullptr;
    }
    // The suggested row's tag on the rebuilt section; -1 when he is not suggested.
    int SuggestedRowTag() {
        SuggestedPlayersMenu* menu = Main()->getSuggestedPlayers();
        // The section is rebuilt because the friend became known after the main screen was first
        // shown; the frames after it let the rows settle before they are read.
        menu->Repopulate();
        PumpFrames(3);
        for (const auto& [rowTag, info] : menu->GetRows()) {
            if (info->socialId == kTapFaultPalNumber) return rowTag;
        }
        return -1;
    }
    // Two taps on the suggested row, as the section's list reports each (the section lies below the
    // fold of the 480 x 320 window).
    void DoubleTapSuggested(int tag) {
        ASSERT_GE(tag, 0);
        // The main screen's section, kept while the game-start screen comes on top.
        SuggestedPlayersMenu* menu = Main()->getSuggestedPlayers();
        for (int i = 0; i < 2; ++i) {
            // Calls the list's handler directly with the row's tag. The two frames after each call
            // let the first tap take effect, so the second arrives while the game is already being
            // started.
            menu->OnClickHandler(tag, kActionRowBody, nullptr, nullptr);
            PumpFrames(2);
        }
    }
    // Two taps at the row's middle, as a hasty finger gives them.
    void DoubleTap(cocos2d::Node* row) {
        ASSERT_NE(row, nullptr);
        const cocos2d::Vec2 at = CentreOf(row);
        const cocos2d::Size window = cocos2d::Director::getInstance()->getVisibleSize();
        // A tap outside the visible area would miss the row, and the test would then fail later
        // for a reason that is hard to see.
        ASSERT_TRUE(at.x > 0 && at.y > 0 && at.x < window.width && at.y < window.height) << "on the window";
        Tap(at.x, at.y);
        // No frames are pumped here between the two taps, unlike in DoubleTapSuggested.
        Tap(at.x, at.y);
    }
    // The game keys the client asked the server to create, each once.
    std::set<std::string> CreatedGameKeys() {
        // A set, because a creation sent again after a fault names the same key and still stands
        // for one game. A second game would bring a second key.
        std::set<std::string> keys;
        for (const auto& call : server->GetReceived()) {
            if (call.target.find(kTapFaultCreate) == std::string::npos) continue;
            const size_t at = call.target.find("key=");
            // Takes the text between "key=" and the next "&". In "key=7%3Agame_9&v=1" that is
            // "7%3Agame_9", decoded to "7:game_9". With no "&" after it, the length is huge and
            // substr stops at the end of the target.
            const std::string key = httplib::detail::decode_url(
                call.target.substr(at + 4, call.target.find('&', at) - at - 4), true);
            // Other blobs are created through the same path, so only keys with ":game_" count. The
            // colon can be matched only after decoding.
            if (key.find(":game_") != std::string::npos) keys.insert(key);
        }
        return keys;
    }

    ScriptedSocialPlugin plugin;
};

// Adds the table parameter in a class of its own, as the inviter tests share the fixture but take
// another parameter type.
class FriendTapFaultTableTest : public FriendTapFaultTest,
                                public ::testing::WithParamInterface<TapFaultCase> {};

// Each case sets up the friend without faults, arms one fault, taps twice and waits for the
// outcome. The checks then cover the server's record, the friend's queue, the local game list and
// the number of state entries.
TEST_P(FriendTapFaultTableTest, ADoubleTapMakesOneGameAndEntersTheGameStartOnce) {
    const TapFaultCase& c = GetParam();
    LogIn();
    const Account pal = PalSignsUp();
    PalIsAFriend();
    // The row is found before the fault is armed, since opening the screen or rebuilding the
    // section may itself send requests.
    cocos2d::Node* row = c.route == TapRoute::FriendRow ? FriendRow() : nullptr;
    const int tag = c.route == TapRoute::SuggestedRow ? SuggestedRowTag() : -1;
    // From here on the log holds only what the taps cause. The friend's sign-up creates a blob
    // too, and the fault must not be spent on it.
    server->ClearReceived();
    server->GetFaults().Add({c.kind, 0, nullptr, c.path, ""});
    GameStartEntries entries;
    if (c.route == TapRoute::FriendRow) {
        DoubleTap(row);
    } else {
        DoubleTapSuggested(tag);
    }
    // In a refused case the creation is not carried out, so the player sees the error while the
    // friend's queue and the local list stay without a game.
    if (c.refused) {
        ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.create_game"); }));
        ASSERT_TRUE(AwaitIdle());
        // Time for a late retry or a second entry to show itself before the counts are taken.
        PumpFrames(120);
        EXPECT_EQ(entries.count, 1);
        // One key although no game exists: the log holds what was asked for, not what was made.
        EXPECT_EQ(CreatedGameKeys().size(), 1u);
        EXPECT_EQ(OccurrencesOf(QueueOf(pal.userId), "\"add_game\""), 0);
        EXPECT_EQ(GameListManager::GetInstance()->FindLocalGameListState()->GetGameIDWithOpponent(pal.userId),
                  nullptr);
        return;
    }
    // Both ends must be reached: the game is in the local list and the friend's queue holds the
    // command. Either may come first.
    ASSERT_TRUE(PumpUntil([this, &pal] {
        const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
        return list != nullptr && list->GetGameIDWithOpponent(pal.userId) != nullptr &&
               OccurrencesOf(QueueOf(pal.userId), "\"add_game\"") > 0;
    }));
    // Idle, then 120 frames, then idle again: a request that a timer starts during those frames is
    // also finished before the counting, so a duplicate can't slip in after the checks.
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(120);
    ASSERT_TRUE(AwaitIdle());

    EXPECT_EQ(entries.count, 1);
    const std::set<std::string> created = CreatedGameKeys();
    // Must stop the test on failure, because the next line reads the first element of the set.
    ASSERT_EQ(created.size(), 1u);
    const std::string key = *created.begin();
    EXPECT_FALSE(ServerRecord(key).empty());
    const std::string queue = QueueOf(pal.userId);
    EXPECT_EQ(OccurrencesOf(queue, "\"add_game\""), 1) << queue;
    // The key is counted apart from the command name, so the one add_game is shown to be for this
    // very game.
    EXPECT_EQ(OccurrencesOf(queue, key), 1) << queue;
    const char* listed =
        GameListManager::GetInstance()->FindLocalGameListState()->GetGameIDWithOpponent(pal.userId);
    // The list gives null when it knows no game with him, and a std::string can't be built from
    // null. The empty text makes the comparison fail cleanly.
    EXPECT_EQ(std::string(listed != nullptr ? listed : ""), key);
    EXPECT_FALSE(ShowsError("errors.create_game"));
}

// Seven faults for each of the two routes: three on the lookup and four on the creation. Only a
// plain ServerError on the creation is marked as refused. The same fault on the lookup is expected
// to be overcome, as is a 500 sent after the creation was carried out.
const TapFaultCase kTapFaultCases[] = {
    {"FriendRowLookupCarriedOutReplyDropped", TapRoute::FriendRow, kTapFaultLookup,
     gameserver::FaultKind::CarryOutThenDropReply},
    {"FriendRowLookup500", TapRoute::FriendRow, kTapFaultLookup, gameserver::FaultKind::ServerError},
    {"FriendRowLookupCut", TapRoute::FriendRow, kTapFaultLookup, gameserver::FaultKind::TruncateBody},
    {"FriendRowCreationCarriedOutReplyDropped", TapRoute::FriendRow, kTapFaultCreate,
     gameserver::FaultKind::CarryOutThenDropReply},
    {"FriendRowCreationCarriedOutThen500", TapRoute::FriendRow, kTapFaultCreate,
     gameserver::FaultKind::CarryOutThenServerError},
    {"FriendRowCreationRefused500", TapRoute::FriendRow, kTapFaultCreate, gameserver::FaultKind::ServerError,
     true},
    {"FriendRowCreationCut", TapRoute::FriendRow, kTapFaultCreate, gameserver::FaultKind::TruncateBody},
    {"SuggestedRowLookupCarriedOutReplyDropped", TapRoute::SuggestedRow, kTapFaultLookup,
     gameserver::FaultKind::CarryOutThenDropReply},
    {"SuggestedRowLookup500", TapRoute::SuggestedRow, kTapFaultLookup, gameserver::FaultKind::ServerError},
    {"SuggestedRowLookupCut", TapRoute::SuggestedRow, kTapFaultLookup, gameserver::FaultKind::TruncateBody},
    {"SuggestedRowCreationCarriedOutReplyDropped", TapRoute::SuggestedRow, kTapFaultCreate,
     gameserver::FaultKind::CarryOutThenDropReply},
    {"SuggestedRowCreationCarriedOutThen500", TapRoute::SuggestedRow, kTapFaultCreate,
     gameserver::FaultKind::CarryOutThenServerError},
    {"SuggestedRowCreationRefused500", TapRoute::SuggestedRow, kTapFaultCreate,
     gameserver::FaultKind::ServerError, true},
    {"SuggestedRowCreationCut", TapRoute::SuggestedRow, kTapFaultCreate, gameserver::FaultKind::TruncateBody},
};

INSTANTIATE_TEST_SUITE_P(Faults, FriendTapFaultTableTest, ::testing::ValuesIn(kTapFaultCases),
                         [](const ::testing::TestParamInfo<TapFaultCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// An app request names the player who invited this one: the inviter's queue gets one "recently joined"
// command however its append goes, and he shows among the recently joined friends.
struct InviterAppendCase {
    const char* name;
    gameserver::FaultKind kind;
};

class InviterAppendFaultTest : public FriendTapFaultTest,
                               public ::testing::WithParamInterface<InviterAppendCase> {
protected:
    void RequestFrom(const Account& inviter) {
        // The inviter's user id travels in the message after "label=", so user 42 gives "play
        // ?label=42". The sender's id is a different one, 1, so the check on GetAppRequestInviter
        // can pass only with the id from the label. The request id is fixed, which makes a second
        // call a repeat of the same request.
        FacebookImpl::GetInstance()->onAPI(
            "app_requests", std::string(R"({"data":[{"id":"900000000001","application":{"id":")") +
                                SocialAppId + R"("},"from":{"id":"1","name":"Ivy"},"message":"play ?label=)" +
                                std::to_string(inviter.userId) + R"(","created_time":"2026-01-01"}]})");
    }
};

TEST_P(InviterAppendFaultTest, TheInvitersCommandIsAppendedOnce) {
    LogIn();
    // The install check the inviter's command goes with asks the tracking service, as after a login.
    ASSERT_TRUE(AskForVariants());
    // The record of recently joined friends has to be there before the request comes in, as the
    // test later reads the inviter from the section it feeds.
    ASSERT_TRUE(PumpUntil([] {
        return IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>() != nullptr;
    }));
    const Account inviter = MakeOpponent("ivy@example.test");
    KnowUser(inviter.userId, "Ivy Inviter");
    // The fault is bound to the inviter's queue by its key, so appends to other blobs go through.
    server->GetFaults().Add({GetParam().kind, 0, nullptr, "mobile_controller/blob/append",
                             std::to_string(inviter.userId) + ":commandqueue"});
    RequestFrom(inviter);
    // The command in the queue is not enough: when the append was carried out but its reply
    // dropped, it is there while the client still holds it as undelivered. The other two
    // conditions wait until the client has finished with it as well.
    ASSERT_TRUE(PumpUntil([this, &inviter] {
        return OccurrencesOf(QueueOf(inviter.userId), "recently_joined_friend") > 0 &&
               CommandManager::GetInstance()->GetUndeliveredCommands() == 0 &&
               GameSettings::GetPendingInviteCheck().empty();
    }));
    // The same requests fetched again change nothing.
    RequestFrom(inviter);
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(60);
    ASSERT_TRUE(AwaitIdle());
    const std::string queue = QueueOf(inviter.userId);
    EXPECT_EQ(OccurrencesOf(queue, "\"recently_joined_friend\""), 1) << queue;
    SuggestedPlayersMenu* menu = Main()->getSuggestedPlayers();
    EXPECT_TRUE(menu->HasRecentlyJoinedFriends());
    EXPECT_EQ(menu->GetAppRequestInviter(), inviter.userId);
}

// The three ways the append can fail: carried out with no reply, answered with an error, and
// answered with a body cut short.
INSTANTIATE_TEST_SUITE_P(
    Faults, InviterAppendFaultTest,
    ::testing::Values(InviterAppendCase{"CarriedOutReplyDropped",
                                        gameserver::FaultKind::CarryOutThenDropReply},
                      InviterAppendCase{"ServerError", gameserver::FaultKind::ServerError},
                      InviterAppendCase{"Cut", gameserver::FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<InviterAppendCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
