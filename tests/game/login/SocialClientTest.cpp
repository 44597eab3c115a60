// The social client over a scripted plug-in that notes every call and answers when the test says:
// friend paging, invitable pages, app requests with their labels and deletions, permissions, shares,
// app-to-user requests, the login's answers, and hostile replies.

#include "FacebookImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EventManager.h"
#include "FacebookAppRequestsAvailableEvent.h"
#include "FacebookFriendListAvailableEvent.h"
#include "FacebookInvitableFriendListAvailableEvent.h"
#include "GameSettings.h"
#include "InviteFriendsWithInviteIdsResultEvent.h"
#include "Links.h"
#include "ScriptedSocialPlugin.h"
#include "game/ui/BundleUIFixture.h"

namespace gametest {
namespace {

// Event counts as the screens would see them.
class SocialEventLog {
public:
    // Registers the object by address, so it must stay in place until the destructor has taken the
    // same four handlers out again.
    SocialEventLog() {
        EventManager* events = EventManager::GetInstance();
        events->RegisterForEvent(this, &SocialEventLog::OnFriends);
        events->RegisterForEvent(this, &SocialEventLog::OnInvitable);
        events->RegisterForEvent(this, &SocialEventLog::OnRequests);
        events->RegisterForEvent(this, &SocialEventLog::OnInviteResult);
    }
    // Mirrors the constructor; a handler left behind would be called on a destroyed object by the
    // next test's events.
    ~SocialEventLog() {
        EventManager* events = EventManager::GetInstance();
        events->UnRegisterForEvent(this, &SocialEventLog::OnFriends);
        events->UnRegisterForEvent(this, &SocialEventLog::OnInvitable);
        events->UnRegisterForEvent(this, &SocialEventLog::OnRequests);
        events->UnRegisterForEvent(this, &SocialEventLog::OnInviteResult);
    }
    void OnFriends(FacebookFriendListAvailableEvent*) { ++friendLists; }
    void OnInvitable(FacebookInvitableFriendListAvailableEvent*) { ++invitablePages; }
    void OnRequests(FacebookAppRequestsAvailableEvent*) { ++requestReplies; }
    // Keeps the outcomes in order of arrival, so a test can check both their number and their
    // values.
    void OnInviteResult(InviteFriendsWithInviteIdsResultEvent* event) {
        inviteResults.push_back(event->success);
    }

    // Counts announcements of a list, not the friends in it.
    int friendLists = 0;
    int invitablePages = 0;
    int requestReplies = 0;
    std::vector<bool> inviteResults;
};

// Builds a reply whose friends have the ids 1000 + i: first 500 and count 100 give 1500 to 1599. A
// count of 0 gives an empty list. The paging text is a bare JSON member without a leading comma,
// or empty for none.
std::string SocialFriendsPage(int first, int count, const std::string& paging) {
    std::string data;
    for (int i = first; i < first + count; ++i) {
        data += (data.empty() ? "" : ",") + std::string(R"({"id":")") + std::to_string(1000 + i) +
                R"(","name":"Friend )" + std::to_string(i) + R"(","picture":{"data":{"url":"x"}}})";
    }
    return R"({"data":[)" + data + "]" + (paging.empty() ? "" : "," + paging) + "}";
}

// Names both a cursor and a next page. A reply with the cursor alone counts as the last page.
std::string SocialNextPaging(const std::string& after) {
    return R"("paging":{"cursors":{"after":")" + after + R"("},"next":"https://graph/next"})";
}

// The message member goes in as it stands, so it must be empty or end with a comma to keep the
// reply valid JSON.
std::string SocialAppRequest(const std::string& id, const std::string& appId,
                             const std::string& messageMember) {
    return R"({"id":")" + id + R"(","application":{"id":")" + appId +
           R"("},"from":{"id":"77","name":"Ann"},)" + messageMember +
           R"("created_time":"2026-12-01T10:00:00+0000"})";
}

// Connects the client, a single shared instance, to a plug-in that answers nothing by itself. A
// test calls the client, checks what the plug-in noted and hands in the reply under the same tag.
class SocialClientTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        // Installed before the client is fetched and reset, so whatever those steps call already
        // reaches the script.
        SocialPlugin::Install(&plugin);
        client = FacebookImpl::GetInstance();
        client->Reset();
    }
    void TearDown() override {
        // The client is reset while the plug-in is still installed. The plug-in is then taken out
        // because it is a member of this fixture and ends with it.
        client->Reset();
        SocialPlugin::Install(nullptr);
        BundleUIFixture::TearDown();
    }
    // Passes the text to the client as an answer from the plug-in. No matching call is needed
    // first: the app-request tests reply without one.
    void Reply(const std::string& tag, const std::string& body) { client->onAPI(tag, body); }
    std::string LastAfter(const std::string& tag) const {
        const auto calls = plugin.CallsTagged(tag);
        if (calls.empty()) return "<none>";
        const auto found = calls.back().params.find("after");
        return found == calls.back().params.end() ? "" : found->second;
    }

    ScriptedSocialPlugin plugin;
    FacebookImpl* client = nullptr;
    // Listens from before SetUp until after TearDown, since members outlive both.
    SocialEventLog events;
};

// --- Friends ---

TEST_F(SocialClientTest, AFullPageAsksForTheNextAndOnlyTheLastPageAnnouncesTheList) {
    client->FetchFriends();
    // The next link makes the client ask again, with cursor c1, and hold back the announcement.
    Reply("my_friends", SocialFriendsPage(0, 500, SocialNextPaging("c1")));
    EXPECT_EQ(events.friendLists, 0);
    ASSERT_EQ(plugin.CallsTagged("my_friends").size(), 2u);
    EXPECT_EQ(plugin.CallsTagged("my_friends")[1].path, "/me/friends");
    EXPECT_EQ(LastAfter("my_friends"), "c1");
    // A cursor without a next link ends the paging: 500 and 100 friends make 600, announced once,
    // with no third request.
    Reply("my_friends", SocialFriendsPage(500, 100, R"("paging":{"cursors":{"after":"c2"}})"));
    EXPECT_EQ(events.friendLists, 1);
    EXPECT_EQ(client->GetFriendList().size(), 600u);
    EXPECT_EQ(plugin.CallsTagged("my_friends").size(), 2u);
}

TEST_F(SocialClientTest, ARefetchReplacesTheListInsteadOfShowingEveryFriendTwice) {
    // The second round returns the same three friends; adding instead of replacing would give six.
    for (int round = 0; round < 2; ++round) {
        client->FetchFriends();
        Reply("my_friends", SocialFriendsPage(0, 3, ""));
    }
    EXPECT_EQ(client->GetFriendList().size(), 3u);
    EXPECT_EQ(events.friendLists, 2);
}

TEST_F(SocialClientTest, ACursorGivenAgainEndsThePaging) {
    client->FetchFriends();
    Reply("my_friends", SocialFriendsPage(0, 2, SocialNextPaging("same")));
    // The reply names a next page but repeats the cursor that was just sent. Following it would
    // fetch the same page for ever, so the list ends here with 2 + 2 friends.
    Reply("my_friends", SocialFriendsPage(2, 2, SocialNextPaging("same")));
    EXPECT_EQ(plugin.CallsTagged("my_friends").size(), 2u);
    EXPECT_EQ(events.friendLists, 1);
    EXPECT_EQ(client->GetFriendList().size(), 4u);
}

// Pairs the length of the list and the granted permission with the setting that must result.
struct ReadPermissionCase {
    const char* name;
    int friends;
    bool granted;
    bool expected;
};

class FriendListPermissionTest : public SocialClientTest,
                                 public ::testing::WithParamInterface<ReadPermissionCase> {};

TEST_P(FriendListPermissionTest, TheEndOfTheListSetsTheReadPermissionSetting) {
    if (GetParam().granted) plugin.granted = {"user_friends"};
    // Starts from the opposite of the expected value, so the check passes only if the end of the
    // list really wrote the setting.
    GameSettings::SetFacebookReadPermission(!GetParam().expected);
    client->FetchFriends();
    Reply("my_friends", SocialFriendsPage(0, GetParam().friends, ""));
    EXPECT_EQ(GameSettings::GetFacebookReadPermission(), GetParam().expected);
}

// Friends in the list prove the permission by themselves, so two friends give true even when it is
// not listed as granted. For an empty list the granted permissions decide.
const ReadPermissionCase kReadPermissionCases[] = {
    {"EmptyListNotGranted", 0, false, false},
    {"EmptyListGranted", 0, true, true},
    {"FriendsNotGranted", 2, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FriendListPermissionTest, ::testing::ValuesIn(kReadPermissionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Invitable friends ---

TEST_F(SocialClientTest, InvitablePagesFollowTheCursorAndStartAgainAfterTheLast) {
    client->FetchInvitableFriends();
    EXPECT_EQ(LastAfter("invitable_friends"), "");
    // The page brings tokA and the cursor i1, which the next fetch has to send.
    Reply("invitable_friends",
          R"({"data":[{"id":"tokA","name":"A B","picture":{"data":{"url":"http://p/a"}}}],)" +
              SocialNextPaging("i1") + "}");
    ASSERT_EQ(client->GetInvitableFriendList().size(), 1u);
    EXPECT_EQ(client->GetInvitableFriendList().at("tokA")->picture, "http://p/a");
    client->FetchInvitableFriends();
    EXPECT_EQ(LastAfter("invitable_friends"), "i1");
    // This page replaces the first, so tokA is gone, and its repeated id is held once. It has no
    // paging, so the following fetch starts again without a cursor.
    Reply("invitable_friends", R"({"data":[{"id":"tokB"},{"id":"tokB"}]})");
    EXPECT_EQ(client->GetInvitableFriendList().size(), 1u);
    EXPECT_EQ(client->GetInvitableFriendList().count("tokB"), 1u);
    client->FetchInvitableFriends();
    EXPECT_EQ(LastAfter("invitable_friends"), "");
    // Two replies, two announcements; the third fetch was not answered.
    EXPECT_EQ(events.invitablePages, 2);
}

// --- App requests ---

struct LabelCase {
    const char* name;
    // The message as a JSON member with its trailing comma, or empty for a request without one.
    const char* messageMember;
    // 0 stands for a request without a usable label.
    long long label;
};

class AppRequestLabelTest : public SocialClientTest, public ::testing::WithParamInterface<LabelCase> {};

// Replies with one request of this game and checks the number read out of its message.
TEST_P(AppRequestLabelTest, TheLabelIsTheNumberAfterTheLastLabelMark) {
    Reply("app_requests",
          std::string(R"({"data":[)") + SocialAppRequest("r1", SocialAppId, GetParam().messageMember) + "]}");
    ASSERT_EQ(client->GetAppRequests().count("r1"), 1u);
    EXPECT_EQ(client->GetAppRequests().at("r1").label, GetParam().label);
    EXPECT_EQ(client->GetAppRequests().at("r1").fromName, "Ann");
}

// With "?label=5 then ?label=6" the last mark wins and gives 6. Digits end at the first other
// character, so "77 and more" gives 77. 9223372036854775808 is one above the largest signed 64-bit
// number and gives 0, not a wrapped value.
const LabelCase kLabelCases[] = {
    {"AtTheEnd", R"("message":"Play me! http://x?label=12345",)", 12345},
    {"FollowedByWords", R"("message":"go ?label=77 and more",)", 77},
    {"TwoLabels", R"("message":"?label=5 then ?label=6",)", 6},
    {"NoLabel", R"("message":"hello",)", 0},
    {"NoMessage", "", 0},
    {"MessageNotText", R"("message":12,)", 0},
    {"PastSigned64Bits", R"("message":"?label=9223372036854775808",)", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, AppRequestLabelTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SocialClientTest, OwnRequestsAreKeptOnceAndDeletedOnceOthersAreLeftAlone) {
    const std::string first = std::string(R"({"data":[)") +
                              SocialAppRequest("r1", SocialAppId, R"("message":"a",)") + "," +
                              SocialAppRequest("r2", "111111111111111", "") + "]}";
    // r1 belongs to this game and is kept and deleted on the server; r2 carries another
    // application's id and must be neither.
    Reply("app_requests", first);
    // r1 comes again before its deletion has taken effect, so it must not be deleted twice. r3 is
    // new, which leaves r1 and r3 held.
    Reply("app_requests", std::string(R"({"data":[)") +
                              SocialAppRequest("r1", SocialAppId, R"("message":"changed",)") + "," +
                              SocialAppRequest("r3", SocialAppId, "") + "]}");
    EXPECT_EQ(client->GetAppRequests().size(), 2u);
    EXPECT_EQ(client->GetAppRequests().count("r2"), 0u);
    std::vector<std::string> deleted;
    for (const auto& call : plugin.CallsTagged("delete_app_requests")) {
        EXPECT_EQ(call.method, "DELETE");
        deleted.push_back(call.path);
    }
    EXPECT_EQ(deleted, (std::vector<std::string>{"r1", "r3"}));
    EXPECT_EQ(events.requestReplies, 2);
}

TEST_F(SocialClientTest, AnUnreadableRequestsReplyStillAnnouncesTheHeldRequests) {
    // The JSON is cut short. The event must still come, or a screen waiting for the requests would
    // wait for ever.
    Reply("app_requests", "{\"data\":[");
    EXPECT_EQ(events.requestReplies, 1);
    EXPECT_TRUE(client->GetAppRequests().empty());
}

// --- Permissions, shares, requests ---

TEST_F(SocialClientTest, AReadRequestWithoutCallbackLeavesThePublishCallbackToGetTheAnswer) {
    std::vector<std::string> answers;
    client->RequestPublishPermission(
        [&answers](const std::string& result) { answers.push_back("publish:" + result); });
    // Asking without a callback must not displace the publish callback that is still waiting.
    client->RequestReadPermission(nullptr);
    client->onPermission(true, "ok");
    // The first answer used up the callback, so the second finds nobody to call.
    client->onPermission(true, "again");
    EXPECT_EQ(answers, (std::vector<std::string>{"publish:ok"}));
    EXPECT_EQ(plugin.readRequests, (std::vector<std::vector<std::string>>{{"user_friends"}}));
    EXPECT_EQ(plugin.publishRequests, (std::vector<std::vector<std::string>>{{"publish_actions"}}));
}

TEST_F(SocialClientTest, ACancelledShareAnswersOnceWithTheEmptyText) {
    std::vector<std::string> answers;
    client->DialogLink("https://x", "t", "m", "i",
                       [&answers](const std::string& result) { answers.push_back(result); });
    // A cancel is passed on as an empty text and uses up the callback, so the late success is
    // dropped.
    client->onSharedCancel();
    client->onSharedSuccess("late");
    EXPECT_EQ(answers, (std::vector<std::string>{""}));
}

TEST_F(SocialClientTest, APhotoThatIsNotThereIsNotShared) {
    bool called = false;
    // The file does not exist, so nothing reaches the plug-in and the callback is not kept: the
    // success reported next must not call it.
    client->SharePhoto("t", "no/such/file.png", [&called](const std::string&) { called = true; });
    client->onSharedSuccess("x");
    EXPECT_TRUE(plugin.shares.empty());
    EXPECT_FALSE(called);
}

TEST_F(SocialClientTest, AnAppToUserRequestGoesOnceToAStoredId) {
    FacebookImpl::UserInfo one;
    one.id = "4242";
    // The same id is stored twice but allows one request: the first send succeeds, the second is
    // refused.
    client->StorePossibleFBIds({one, one});
    EXPECT_TRUE(client->SendA2uNotification(4242, false));
    EXPECT_FALSE(client->SendA2uNotification(4242, false));
    // 0 is refused as a recipient.
    EXPECT_FALSE(client->SendA2uNotification(0, false));
    ASSERT_EQ(plugin.requests.size(), 1u);
    EXPECT_EQ(plugin.requests[0].recipients, (std::vector<std::string>{"4242"}));
    EXPECT_EQ(plugin.requests[0].title, "app request");
}

TEST_F(SocialClientTest, AnAppToUserRequestGoesOnlyToAFriendOnTheList) {
    client->FetchFriends();
    Reply("my_friends", SocialFriendsPage(0, 1, ""));
    // With true the friend list decides: 999 is not on it, while 1000 is the first id
    // SocialFriendsPage makes.
    EXPECT_FALSE(client->SendA2uNotification(999, true));
    ASSERT_TRUE(client->SendA2uNotification(1000, true));
    ASSERT_EQ(plugin.requests.size(), 1u);
    EXPECT_EQ(plugin.requests[0].recipients, (std::vector<std::string>{"1000"}));
    EXPECT_FALSE(plugin.requests[0].message.empty());
    // Any "{{" left in the message would be a placeholder that was not filled in.
    EXPECT_EQ(plugin.requests[0].message.find("{{"), std::string::npos);
    client->onInviteFriendsWithInviteIdsResult(true, "");
    EXPECT_EQ(events.inviteResults, (std::vector<bool>{true}));
}

// --- The login's answers ---

TEST_F(SocialClientTest, AFailedProfileReadAfterAnInviteLoginLogsOutAndAnswersTheCallbackOnce) {
    std::vector<std::string> answers;
    // The plug-in grants the login during the call, so the profile request is already noted when
    // InviteForEmailUsers returns.
    plugin.loginAnswer = ScriptedSocialPlugin::LoginAnswer::Grant;
    client->InviteForEmailUsers([&answers](const std::string& result) { answers.push_back(result); });
    EXPECT_TRUE(client->IsRequestedForInvite());
    ASSERT_EQ(plugin.CallsTagged("me").size(), 1u);
    // An error instead of a profile must undo the login: the invite mark is cleared, the plug-in
    // is logged out and the callback gets "error".
    Reply("me", R"({"message":"Invalid OAuth access token."})");
    EXPECT_FALSE(client->IsRequestedForInvite());
    EXPECT_EQ(plugin.logouts, 1);
    EXPECT_EQ(answers, (std::vector<std::string>{"error"}));
    // A second logout must not answer the callback again.
    client->Logout();
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(SocialClientTest, LogoutForgetsEverythingAndAnswersWhatWaits) {
    plugin.loggedIn = true;
    std::vector<std::string> answers;
    // The share and the read permission stay unanswered, so the logout has to answer both with
    // "error", the share first.
    client->DialogLink("l", "t", "m", "i",
                       [&answers](const std::string& r) { answers.push_back("share:" + r); });
    client->RequestReadPermission([&answers](const std::string& r) { answers.push_back("read:" + r); });
    client->FetchFriends();
    Reply("my_friends", SocialFriendsPage(0, 2, ""));
    Reply("me", R"({"id":"55","name":"Me Myself","email":"me@x"})");
    EXPECT_EQ(client->GetUserID(), "55");
    client->Logout();
    EXPECT_EQ(client->GetUserID(), "");
    EXPECT_TRUE(client->GetFriendList().empty());
    EXPECT_EQ(answers, (std::vector<std::string>{"share:error", "read:error"}));
    // The share was already answered by the logout, so its late success must not add a third
    // answer.
    client->onSharedSuccess("late");
    EXPECT_EQ(answers.size(), 2u);
}

TEST_F(SocialClientTest, AProfileKeepsWhatAMemberOfAnotherKindWouldHaveReplaced) {
    Reply("me", R"({"id":"55","name":"Me Myself","email":"me@x"})");
    // The numeric id, the list as name and the null e-mail are of the wrong kind and leave the
    // earlier values alone, while first_name is a text and is taken.
    Reply("me", R"({"id":55,"name":["x"],"email":null,"first_name":"Me"})");
    EXPECT_EQ(client->GetUserID(), "55");
    EXPECT_EQ(client->GetEmailAddress(), "me@x");
    EXPECT_EQ(client->GetFirstName(), "Me");
}

// --- Hostile replies ---

struct HostileCase {
    const char* name;
    std::string body;
};

// Nests 10000 arrays; a parser that calls itself for each level could run out of stack here.
std::string SocialDeepReply() {
    return std::string(R"({"data":)") + std::string(10000, '[') + std::string(10000, ']') + "}";
}

// Mixes a friend with wrongly typed members, entries that are not objects and one sound friend,
// with paging whose members are of the wrong kind as well.
std::string SocialWrongTypes() {
    return R"({"data":[{"id":12,"name":{"x":1},"first_name":true},7,"text",null,)"
           R"({"id":"9","name":"Kept"}],"paging":{"next":5,"cursors":[]}})";
}

std::string SocialHugeMessage() {
    return R"({"data":[],"message":")" + std::string(1024 * 1024, 'm') + "\"}";
}

class HostileReplyTest : public SocialClientTest, public ::testing::WithParamInterface<HostileCase> {};

// Gives the same body to every kind of request. Each list must be announced exactly once, and a
// broken paging member must not lead to a second friends request.
TEST_P(HostileReplyTest, EachListEndsWithWhatItCouldReadAndAsksForNothingMore) {
    client->FetchFriends();
    client->FetchInvitableFriends();
    Reply("my_friends", GetParam().body);
    Reply("invitable_friends", GetParam().body);
    Reply("app_requests", GetParam().body);
    Reply("permissions", GetParam().body);
    EXPECT_EQ(events.friendLists, 1);
    EXPECT_EQ(events.invitablePages, 1);
    EXPECT_EQ(events.requestReplies, 1);
    EXPECT_EQ(plugin.CallsTagged("my_friends").size(), 1u);
    EXPECT_TRUE(client->GetAppRequests().empty());
    // Entries that were only partly readable must be marked as friends too.
    for (const FacebookImpl::UserInfo* info : client->GetFriendList()) EXPECT_TRUE(info->isFriend);
}

// The cut body keeps 40 characters and so ends just after the first friend's name, inside an
// object that is never closed.
INSTANTIATE_TEST_SUITE_P(Cases, HostileReplyTest,
                         ::testing::Values(HostileCase{"NestedTenThousandDeep", SocialDeepReply()},
                                           HostileCase{"SocialWrongTypes", SocialWrongTypes()},
                                           HostileCase{"OneMebibyteMessage", SocialHugeMessage()},
                                           HostileCase{"Cut", SocialFriendsPage(0, 3, "").substr(0, 40)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SocialClientTest, AWrongTypedFriendIsKeptWithOnlyItsTexts) {
    client->FetchFriends();
    Reply("my_friends", SocialWrongTypes());
    // Of the five entries the two objects are kept, and 7, "text" and null are dropped. The
    // numeric id 12 becomes an empty text instead of being converted.
    ASSERT_EQ(client->GetFriendList().size(), 2u);
    EXPECT_EQ(client->GetFriendList()[0]->id, "");
    EXPECT_EQ(client->GetFriendList()[1]->name, "Kept");
}

TEST_F(SocialClientTest, TenThousandFriendsOnOnePageAreAllKept) {
    client->FetchFriends();
    // No paging follows, so all ids from 1000 to 10999 come in one reply with one announcement.
    Reply("my_friends", SocialFriendsPage(0, 10000, ""));
    EXPECT_EQ(client->GetFriendList().size(), 10000u);
    EXPECT_EQ(events.friendLists, 1);
}

TEST_F(SocialClientTest, AProfileReplyOfAnotherKindFailsTheLogin) {
    // An array, an empty reply and a bare text: none is an object that could hold a profile.
    for (const char* body : {"[1,2]", "", "\"text\""}) {
        // Each round logs in again with a good profile, so the empty id at the end comes from this
        // round's bad reply and not from an earlier one.
        plugin.loggedIn = true;
        Reply("me", R"({"id":"55"})");
        Reply("me", body);
        EXPECT_EQ(client->GetUserID(), "") << body;
    }
}

}  // namespace
}  // namespace gametest
