// The loopback social network under "graph/": test logins, the own profile, friends with and without
// a game account in pages, permissions, app requests between friends, posts, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameServerFixture.h"

namespace gameservertest {
namespace {

// Ids of two users in the graph that Configure builds, kept as text because that is how they
// travel in queries and JSON.
constexpr char kAnn[] = "501";
constexpr char kBen[] = "502";

// Serves a small made-up network and wraps its calls. A test logs in by login name, gets a token,
// and passes that token to Call or Json. The readers below return an empty value when a field is
// absent, so a refused call fails an expectation instead of crashing the test.
class GraphCallsTest : public GameServerFixture {
protected:
    // Ann (501) has 122 friends: Ben (502), Cy (503) and 120 people with the ids 9000 to 9119,
    // enough to fill several pages. Ben's entry declines publish_actions from the start. The bare
    // 7 and the entry without an id are malformed on purpose: the other users must still load
    // around them.
    void Configure(gameserver::Options& options) override {
        std::string friends = R"("502","503")";
        std::string people;
        for (int i = 0; i < 120; ++i) {
            friends += ",\"" + std::to_string(9000 + i) + "\"";
            // Each person starts with a comma, because the list is appended after the fixed
            // entries of the users array.
            people += R"(,{"id":")" + std::to_string(9000 + i) + R"(","name":"F)" + std::to_string(i) + "\"}";
        }
        options.socialGraph =
            R"({"users":[{"id":"501","login":"ann","name":"Ann Lee","email":"ann@x",)"
            R"("friends":[)" +
            friends +
            R"(]},{"id":"502","login":"ben","name":"Ben","friends":["501"],"declined":["publish_actions"]},)"
            R"({"id":"503","name":"Cy","friends":["501"]},7,{"name":"no id"})" +
            people + "]}";
    }
    // Takes the login name, not the id, and returns "" when no token was given. The default
    // permissions are the ones the friend tests rely on.
    std::string LogIn(const std::string& user,
                      const std::string& permissions = "public_profile,user_friends") {
        const auto reply = Parse(client->Post(
            ("/graph/test_login?user=" + user + "&permissions=" + permissions).c_str(), "", "text/plain"));
        return reply.IsObject() && reply.HasMember("access_token") ? reply["access_token"].GetString() : "";
    }
    // A method other than POST or DELETE is sent as GET, and the body is used by POST alone. The
    // binary content type keeps photo bytes from being read as form parameters.
    httplib::Result Call(const std::string& method, const std::string& target, const std::string& token,
                         const std::string& body = "") {
        const httplib::Headers headers = {{"Authorization", "Bearer " + token}};
        if (method == "POST") return client->Post(target.c_str(), headers, body, "application/octet-stream");
        if (method == "DELETE") return client->Delete(target.c_str(), headers);
        return client->Get(target.c_str(), headers);
    }
    rapidjson::Document Json(const std::string& method, const std::string& target, const std::string& token,
                             const std::string& body = "") {
        return Parse(Call(method, target, token, body));
    }
    // The text of a refusal, or "" when the reply has none; the tests compare it with "" to tell
    // whether a call was refused.
    static std::string MessageOf(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("message") && reply["message"].IsString()
                   ? reply["message"].GetString()
                   : "";
    }
    // Zero for an empty list and also for a reply without one, so tests of a refusal check
    // MessageOf too.
    static size_t DataSize(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("data") && reply["data"].IsArray() ? reply["data"].Size()
                                                                                      : 0;
    }
    // The cursor is returned only when the reply also has a "next", which is what marks a further
    // page. "" therefore means the last page and ends the paging loops.
    static std::string After(const rapidjson::Document& reply) {
        if (!reply.IsObject() || !reply.HasMember("paging") || !reply["paging"].HasMember("next")) return "";
        return reply["paging"]["cursors"]["after"].GetString();
    }
};

TEST_F(GraphCallsTest, ATestLoginGivesATokenForTheUsersProfile) {
    // A login name the graph does not hold gets no token.
    EXPECT_EQ(LogIn("nobody"), "");
    const std::string token = LogIn("ann");
    // A lower bound on the length only; the token's form is left to the server.
    ASSERT_GE(token.size(), 20u);
    const auto me = Json("GET", "/graph/me?fields=name,id,email", token);
    ASSERT_TRUE(me.IsObject());
    EXPECT_STREQ(me["id"].GetString(), kAnn);
    EXPECT_STREQ(me["email"].GetString(), "ann@x");
}

// One call that needs a token: the method and target to try with bad ones.
struct BadTokenCase {
    const char* name;
    const char* method;
    const char* target;
};

class GraphBadTokenTest : public GraphCallsTest, public ::testing::WithParamInterface<BadTokenCase> {};

TEST_P(GraphBadTokenTest, ABadTokenIsAnsweredWithATopLevelMessage) {
    // A real token has been issued by now, so the refusals below are about the token sent and not
    // about a network that nobody has logged in to.
    LogIn("ann");
    // An empty token and one that was never issued have to be answered alike.
    for (const std::string& token : {std::string(), std::string("forged")}) {
        const auto reply = Call(GetParam().method, GetParam().target, token);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 401);
        EXPECT_FALSE(MessageOf(Parse(reply)).empty());
    }
}

// The calls cover reading, sending and deleting. No request has been sent in this test, so the 401
// for Delete shows that the token is checked before the id is looked up.
INSTANTIATE_TEST_SUITE_P(Calls, GraphBadTokenTest,
                         ::testing::Values(BadTokenCase{"Me", "GET", "/graph/me"},
                                           BadTokenCase{"Friends", "GET", "/graph/me/friends"},
                                           BadTokenCase{"Requests", "POST", "/graph/apprequests?to=502"},
                                           BadTokenCase{"Delete", "DELETE", "/graph/900000000001"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphCallsTest, FriendsWithAGameAccountAreListedTheOthersCanBeInvitedInPagesOfFifty) {
    const std::string token = LogIn("ann");
    // Ann has friends, but none of them has a game account yet, so the list is empty.
    EXPECT_EQ(DataSize(Json("GET", "/graph/me/friends", token)), 0u);
    // Gives Ben a game account, which moves him from the invitable friends to the listed ones.
    ASSERT_GT(server->AddSocialAccount(kBen), 0);
    // 500 is the largest limit accepted; 501 is among the refusals tested below.
    const auto friends = Json("GET", "/graph/me/friends?limit=500", token);
    ASSERT_EQ(DataSize(friends), 1u);
    EXPECT_STREQ(friends["data"][0]["id"].GetString(), kBen);
    EXPECT_EQ(After(friends), "") << "one page, no next";

    size_t invitable = 0;
    std::string after;
    int pages = 0;
    // With Ben gone from the list, 122 - 1 = 121 friends remain, and they arrive as pages of 50,
    // 50 and 21. The bound of ten pages ends the loop if a cursor should keep leading to another
    // page.
    do {
        const auto page =
            Json("GET", "/graph/me/invitable_friends" + (after.empty() ? "" : "?after=" + after), token);
        EXPECT_LE(DataSize(page), 50u);
        invitable += DataSize(page);
        after = After(page);
        ++pages;
    } while (!after.empty() && pages < 10);
    EXPECT_EQ(invitable, 121u);
    EXPECT_EQ(pages, 3);
}

// A paging query that must be refused.
struct PageRefusalCase {
    const char* name;
    const char* query;
};

class GraphPageRefusalTest : public GraphCallsTest, public ::testing::WithParamInterface<PageRefusalCase> {};

// The refusal has to carry a message and no list, so a bad limit is not quietly replaced by a
// usable one.
TEST_P(GraphPageRefusalTest, AnOutOfRangeLimitOrAForeignCursorIsRefused) {
    const auto reply = Json("GET", std::string("/graph/me/friends?") + GetParam().query, LogIn("ann"));
    EXPECT_FALSE(MessageOf(reply).empty());
    EXPECT_EQ(DataSize(reply), 0u);
}

// The limits sit just outside the range of 1 to 500 or are no number at all. One cursor is
// well-formed hex that was not handed out, the other is not hex.
INSTANTIATE_TEST_SUITE_P(Cases, GraphPageRefusalTest,
                         ::testing::Values(PageRefusalCase{"LimitZero", "limit=0"},
                                           PageRefusalCase{"LimitPastFiveHundred", "limit=501"},
                                           PageRefusalCase{"LimitNotANumber", "limit=ten"},
                                           PageRefusalCase{"MadeUpCursor", "after=0000000000000001"},
                                           PageRefusalCase{"CursorNotHex", "after=zz"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ben logs in with the public profile alone and then asks for two more permissions, one of which
// his entry in the graph declines.
TEST_F(GraphCallsTest, AskedPermissionsAreGrantedUnlessDeclined) {
    const std::string token = LogIn("ben", "public_profile");
    const auto granted =
        Json("POST", "/graph/me/permissions?permissions=user_friends,publish_actions", token);
    ASSERT_TRUE(granted.IsObject() && granted["data"].IsArray());
    std::vector<std::string> statuses;
    for (const auto& entry : granted["data"].GetArray())
        statuses.push_back(std::string(entry["permission"].GetString()) + "=" + entry["status"].GetString());
    // The reply lists the permission held since login first, then the new ones in the order asked.
    // A declined one is reported with its status and does not make the call fail.
    EXPECT_EQ(statuses, (std::vector<std::string>{"public_profile=granted", "user_friends=granted",
                                                  "publish_actions=declined"}));
}

// Ann sends one request, Ben finds it in his inbox, and then each of them tries to delete it.
TEST_F(GraphCallsTest, ARequestReachesItsRecipientWithTheSendersAppIdAndOnlyTheRecipientDeletesIt) {
    const std::string ann = LogIn("ann");
    const std::string ben = LogIn("ben");
    // The message is percent-encoded with a question mark and an equals sign inside, so it shows
    // that decoding happens after the query is split.
    const auto sent =
        Json("POST", "/graph/apprequests?to=502&message=hi%20%3Flabel%3D7&app_id=714025938162547", ann);
    ASSERT_TRUE(sent.IsObject() && sent.HasMember("request"));
    const std::string id = sent["request"].GetString();
    const auto inbox = Json("GET", "/graph/me/apprequests", ben);
    ASSERT_EQ(DataSize(inbox), 1u);
    // The recipient sees the app id the sender gave, which lets a client tell which app a request
    // belongs to.
    EXPECT_STREQ(inbox["data"][0]["application"]["id"].GetString(), "714025938162547");
    EXPECT_STREQ(inbox["data"][0]["from"]["id"].GetString(), kAnn);
    EXPECT_STREQ(inbox["data"][0]["message"].GetString(), "hi ?label=7");
    // Tried before Ben's deletion, while the request still exists, so the refusal is about who
    // asks.
    EXPECT_FALSE(MessageOf(Json("DELETE", "/graph/" + id, ann)).empty()) << "the sender is no recipient";
    EXPECT_EQ(Call("DELETE", "/graph/" + id + "?request_id=d1", ben)->status, 200);
    // The same request_id as before: a client that lost the first answer can repeat the call and
    // get 200, although the request is already gone.
    EXPECT_EQ(Call("DELETE", "/graph/" + id + "?request_id=d1", ben)->status, 200) << "a repeat is answered";
    EXPECT_EQ(DataSize(Json("GET", "/graph/me/apprequests", ben)), 0u);
}

// Both posts carry the same request_id, as a client's retry would, and the inbox must hold one
// request, not two.
TEST_F(GraphCallsTest, ARepeatedRequestIdSendsTheRequestOnce) {
    const std::string ann = LogIn("ann");
    const std::string ben = LogIn("ben");
    for (int i = 0; i < 2; ++i) Json("POST", "/graph/apprequests?to=502&message=x&request_id=same", ann);
    EXPECT_EQ(DataSize(Json("GET", "/graph/me/apprequests", ben)), 1u);
}

// The query of an app request that breaks one limit.
struct RequestRefusalCase {
    const char* name;
    std::string query;
};

class GraphRequestRefusalTest : public GraphCallsTest,
                                public ::testing::WithParamInterface<RequestRefusalCase> {};

// Ben's inbox is read after the refusal, because a message alone would not show that nothing was
// delivered.
TEST_P(GraphRequestRefusalTest, ARequestOutsideTheLimitsIsRefused) {
    const auto reply = Json("POST", "/graph/apprequests?" + GetParam().query, LogIn("ann"));
    EXPECT_FALSE(MessageOf(reply).empty());
    EXPECT_EQ(DataSize(Json("GET", "/graph/me/apprequests", LogIn("ben"))), 0u);
}

// Builds "to=9000,9001,..." from ids that are Ann's friends in the graph, so a refusal can only be
// about their number.
std::string ManyGraphRecipients(int count) {
    std::string to = "to=";
    for (int i = 0; i < count; ++i) to += (i == 0 ? "" : ",") + std::to_string(9000 + i);
    return to;
}

// Two cases go one past a limit: 51 recipients, and a message of 1025 bytes against 1024.
// UnknownRecipient names Ben beside an id the graph lacks, and Ben must still receive nothing: a
// request is sent to all its recipients or to none.
INSTANTIATE_TEST_SUITE_P(Cases, GraphRequestRefusalTest,
                         ::testing::Values(RequestRefusalCase{"NoRecipient", "to=&message=x"},
                                           RequestRefusalCase{"FiftyOneRecipients",
                                                              ManyGraphRecipients(51) + "&message=x"},
                                           RequestRefusalCase{"MessagePastOneKibibyte",
                                                              "to=502&message=" + std::string(1025, 'm')},
                                           RequestRefusalCase{"UnknownRecipient", "to=502,777&message=x"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A request body and whether it must be accepted as a photo.
struct PhotoCase {
    const char* name;
    std::string body;
    bool taken;
};

// Fills the body with "p" and writes the magic bytes over its start, so the total length stays
// exactly "size" as long as the magic is no longer than that. GraphPhoto("GIF89a", 100) is 6 bytes
// of magic and 94 of filler.
std::string GraphPhoto(const std::string& magic, size_t size) {
    std::string body(size, 'p');
    body.replace(0, magic.size(), magic);
    return body;
}

class GraphPhotoTest : public GraphCallsTest, public ::testing::WithParamInterface<PhotoCase> {};

// An id in the reply is the sign of acceptance. The bodies are images in their first bytes only,
// so the server must judge by those and by the size, without decoding the picture.
TEST_P(GraphPhotoTest, APngOrJpegOfAtMostEightMebibytesIsPosted) {
    const auto reply = Json("POST", "/graph/me/photos?caption=x", LogIn("ann"), GetParam().body);
    EXPECT_EQ(reply.IsObject() && reply.HasMember("id"), GetParam().taken);
}

// Eight mebibytes exactly, 8388608 bytes with the magic included, are still taken: the limit is
// inclusive.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphPhotoTest,
    ::testing::Values(PhotoCase{"SmallPng", GraphPhoto("\x89PNG\r\n\x1a\n", 100), true},
                      PhotoCase{"Jpeg", GraphPhoto("\xff\xd8\xff", 100), true},
                      PhotoCase{"EightMebibytes", GraphPhoto("\x89PNG\r\n\x1a\n", 8 * 1024 * 1024), true},
                      PhotoCase{"NineMebibytes", GraphPhoto("\x89PNG\r\n\x1a\n", 9 * 1024 * 1024), false},
                      PhotoCase{"NotAnImage", GraphPhoto("GIF89a", 100), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Follows a photo from the request into the graph's list of posts.
TEST_F(GraphCallsTest, APostedPhotoIsKeptWithItsCaption) {
    const std::string photo = GraphPhoto("\x89PNG\r\n\x1a\n", 300);
    // The caption ends in a two-byte UTF-8 letter, sent as %C3%A9 and expected back as the same
    // two bytes.
    const auto reply = Json("POST", "/graph/me/photos?caption=look%20%C3%A9", LogIn("ann"), photo);
    ASSERT_TRUE(reply.IsObject() && reply.HasMember("id"));
    const std::vector<gameserver::SocialGraph::Post> posts = server->GetSocialGraph().Posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].id, reply["id"].GetString());
    EXPECT_EQ(posts[0].userId, kAnn);
    EXPECT_EQ(posts[0].caption, "look \xC3\xA9");
    // The whole body is compared, so a photo cut short or altered on the way in would be noticed.
    EXPECT_EQ(posts[0].photo, photo);
}

// What a share dialog answers follows the graph's setting: a post and its id by default, or the set text
// (the way the network's client reports a cancelled or failed dialog) and no post. Each dialog is noted.
struct DialogAnswerCase {
    const char* name;
    std::optional<std::string> answer;
};

class GraphDialogAnswerTest : public GraphCallsTest,
                              public ::testing::WithParamInterface<DialogAnswerCase> {};

// Opens one photo dialog and one feed dialog under the same setting, then checks the replies, the
// posts and the noted dialogs.
TEST_P(GraphDialogAnswerTest, EachDialogIsNotedAndAnsweredAsSet) {
    const std::optional<std::string>& answer = GetParam().answer;
    // Set before the dialogs are opened, since it decides how they are answered.
    server->GetSocialGraph().SetDialogAnswer(answer);
    const std::string token = LogIn("ann");
    const auto photo = Json("POST", "/graph/me/photos?caption=c", token, GraphPhoto("\xff\xd8\xff", 50));
    const auto feed =
        Json("POST", "/graph/me/feed?link=https%3A%2F%2Fx.example%2Finv&name=t&message=m", token);
    // Both kinds must follow the setting, and a reply has either an answer or an id, not both.
    for (const rapidjson::Document* reply : {&photo, &feed}) {
        ASSERT_TRUE(reply->IsObject());
        if (answer) {
            ASSERT_TRUE(reply->HasMember("answer") && !reply->HasMember("id"));
            EXPECT_EQ((*reply)["answer"].GetString(), *answer);
        } else {
            ASSERT_TRUE(reply->HasMember("id") && !reply->HasMember("answer"));
        }
    }
    const std::vector<gameserver::SocialGraph::Post> posts = server->GetSocialGraph().Posts();
    // With an answer set nothing is posted; otherwise each of the two dialogs leaves a post.
    ASSERT_EQ(posts.size(), answer ? 0u : 2u);
    if (!answer) {
        // The feed call came second, so its post is at index 1. Its "name" parameter is kept as
        // the title and its "message" as the caption.
        EXPECT_EQ(posts[1].link, "https://x.example/inv");
        EXPECT_EQ(posts[1].title, "t");
        EXPECT_EQ(posts[1].caption, "m");
    }
    const std::vector<gameserver::SocialGraph::Dialog> dialogs = server->GetSocialGraph().Dialogs();
    // Dialogs are noted in the order opened even when they post nothing, so a test can see that
    // one was shown and cancelled.
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, "photo");
    EXPECT_EQ(dialogs[1].kind, "feed");
    for (const auto& dialog : dialogs) {
        EXPECT_EQ(dialog.userId, kAnn);
        EXPECT_EQ(dialog.posted, !answer);
        if (answer) {
            EXPECT_EQ(dialog.answer, *answer);
        }
    }
}

// Quoted holds quotation marks and a line end, which come back unchanged only if the server
// escapes them in its JSON. Empty tells a set but empty answer from no answer.
INSTANTIATE_TEST_SUITE_P(Answers, GraphDialogAnswerTest,
                         ::testing::Values(DialogAnswerCase{"Posted", std::nullopt},
                                           DialogAnswerCase{"Cancelled", std::string("cancelled")},
                                           DialogAnswerCase{"Quoted", std::string("say \"no\"\n")},
                                           DialogAnswerCase{"Empty", std::string()}),
                         [](const auto& info) { return std::string(info.param.name); });

// Opens five dialogs more than the graph keeps, numbering each in its message.
TEST_F(GraphCallsTest, OnlyTheNewestPostsAndDialogsAreKept) {
    const std::string token = LogIn("ann");
    const size_t dialogs = gameserver::SocialGraph::kMaxDialogsKept + 5;
    for (size_t i = 0; i < dialogs; ++i) Call("POST", "/graph/me/feed?message=" + std::to_string(i), token);
    const std::vector<gameserver::SocialGraph::Post> posts = server->GetSocialGraph().Posts();
    ASSERT_EQ(posts.size(), gameserver::SocialGraph::kMaxPostsKept);
    // Numbers start at 0, so the last message is dialogs - 1. Finding it at the back shows that
    // the oldest posts were dropped, not the newest.
    EXPECT_EQ(posts.back().caption, std::to_string(dialogs - 1));
    EXPECT_EQ(server->GetSocialGraph().Dialogs().size(), gameserver::SocialGraph::kMaxDialogsKept);
}

// Ann's login has already granted user_friends. Declining it afterwards must take it away, and
// asking again must not bring it back.
TEST_F(GraphCallsTest, ADeclinedPermissionIsTakenBackAndNotGrantedAgain) {
    const std::string token = LogIn("ann");
    server->GetSocialGraph().Decline(kAnn, "user_friends");
    const auto asked = Json("POST", "/graph/me/permissions?permissions=user_friends", token);
    ASSERT_TRUE(asked.IsObject() && asked["data"].IsArray());
    std::vector<std::string> statuses;
    for (const auto& entry : asked["data"].GetArray())
        statuses.push_back(std::string(entry["permission"].GetString()) + "=" + entry["status"].GetString());
    // The public profile was not declined and stays granted.
    EXPECT_EQ(statuses, (std::vector<std::string>{"public_profile=granted", "user_friends=declined"}));
}

// The call carries no token, unlike the other graph calls here.
TEST_F(GraphCallsTest, APictureIsAPngForAnyId) {
    const auto reply = client->Get("/graph/502/picture?width=200&height=200");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // A PNG begins with one byte that is not a letter, followed by "PNG", hence the offset of 1.
    EXPECT_EQ(reply->body.substr(1, 3), "PNG");
}

// The login comes before the fault is armed, so it cannot use it up.
TEST_F(GraphCallsTest, FaultsApplyToGraphCalls) {
    const std::string token = LogIn("ann");
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::ServerError;
    // Written without the leading slash that the request target has.
    fault.path = "graph/me";
    server->GetFaults().Add(fault);
    EXPECT_EQ(Call("GET", "/graph/me", token)->status, 500);
    // The fault was spent on the first call, so the same call now succeeds with the same token.
    EXPECT_EQ(Call("GET", "/graph/me", token)->status, 200);
}

// Ties the two halves of the server together: a token from the social network is used to log in to
// the game.
TEST_F(GraphCallsTest, ASocialLoginTakesOnlyATokenIssuedForItsId) {
    const std::string token = LogIn("ann");
    // The token is genuine but Ann's, sent with Ben's id. Accepting it would let one player log in
    // as another.
    const auto wrongId = GetJson("/mobile_controller/create_facebook_login" + Signed() +
                                 "fb_access_token=" + token + "&fbid=" + kBen);
    EXPECT_EQ(ErrorOf(wrongId), "invalid_access_token");
    const auto made = GetJson("/mobile_controller/create_facebook_login" + Signed() +
                              "fb_access_token=" + token + "&fbid=" + kAnn);
    ASSERT_TRUE(made.IsObject() && made.HasMember("user_id"));
    // Logging in with the same token and id finds the account just made, shown by the equal user
    // ids.
    const auto again = GetJson("/mobile_controller/facebook_login" + Signed() + "fb_access_token=" + token +
                               "&fbid=" + kAnn);
    ASSERT_TRUE(again.IsObject() && again.HasMember("user_id"));
    EXPECT_EQ(again["user_id"].GetInt64(), made["user_id"].GetInt64());
}

// The text breaks off inside an array. Loading happens while the server is constructed, so the
// outcome can be asked without starting it.
TEST_F(GraphCallsTest, AGraphFileThatIsNoGraphIsRefusedWhole) {
    gameserver::Options options;
    options.socialGraph = "[1,2";
    gameserver::GameServer broken(options);
    EXPECT_FALSE(broken.SocialGraphLoaded());
}

// The graph `make run` serves: its four players are friends of each other, and each can invite the same
// sixty people who do not play, in pages of fifty.
class LocalPlayGraphTest : public GameServerFixture {
protected:
    void Configure(gameserver::Options& options) override {
        // The path starts from the test data folder and climbs to the tool's own graph file, so
        // this tests the file in use and not a copy.
        std::ifstream file(std::string(CC_TEST_DATA_DIR) + "/../../tools/gameserver/social-graph.json");
        std::stringstream text;
        text << file.rdbuf();
        options.socialGraph = text.str();
    }
    // Collects the names from a paged list in the order served, following the cursor while a
    // "next" is given. Five pages of fifty are the most it reads, well above the two that sixty
    // people need, so a list without an end cannot hang the test.
    std::vector<std::string> People(const std::string& path, const std::string& token) {
        std::vector<std::string> names;
        std::string after;
        for (int page = 0; page < 5; ++page) {
            httplib::Headers headers = {{"Authorization", "Bearer " + token}};
            const auto reply =
                Parse(client->Get((path + (after.empty() ? "" : "?after=" + after)).c_str(), headers));
            if (!reply.IsObject() || !reply["data"].IsArray()) break;
            EXPECT_LE(reply["data"].Size(), 50u);
            for (const auto& person : reply["data"].GetArray()) names.push_back(person["name"].GetString());
            if (!reply["paging"].HasMember("next")) break;
            after = reply["paging"]["cursors"]["after"].GetString();
        }
        return names;
    }
};

TEST_F(LocalPlayGraphTest, ThePlayersAreFriendsWithSixtyPeopleToInvite) {
    ASSERT_TRUE(server->SocialGraphLoaded());
    const std::vector<std::string> players = {"100000000000001", "100000000000002", "100000000000003",
                                              "100000000000004"};
    // All four get game accounts before the first list is read; a player without one would be
    // counted among the people to invite.
    for (const std::string& id : players) ASSERT_GT(server->AddSocialAccount(id), 0);
    std::vector<std::string> firstInvitable;
    // Player numbers start at 1 because they are part of the login names, "player1" to "player4".
    for (int n = 1; n <= 4; ++n) {
        const auto login = PostJson(
            "/graph/test_login?user=player" + std::to_string(n) + "&permissions=public_profile,user_friends",
            "");
        ASSERT_TRUE(login.IsObject() && login.HasMember("access_token")) << n;
        const std::string token = login["access_token"].GetString();
        std::vector<std::string> friends = People("/graph/me/friends", token);
        // The order of friends is not what is tested, so it is levelled before comparing with a
        // list built in ascending order.
        std::sort(friends.begin(), friends.end());
        std::vector<std::string> others;
        // The other three players: for n = 2 these are Player 1, Player 3 and Player 4.
        for (int m = 1; m <= 4; ++m) {
            if (m != n) others.push_back("Player " + std::to_string(m));
        }
        EXPECT_EQ(friends, others) << n;
        std::vector<std::string> invitable = People("/graph/me/invitable_friends", token);
        EXPECT_EQ(invitable.size(), 60u) << n;
        // A set drops repeats, so sixty here as well means that no person appears on two pages.
        EXPECT_EQ(std::set<std::string>(invitable.begin(), invitable.end()).size(), 60u) << n;
        // The first player's list is the reference for the later ones; for that player itself the
        // comparison below holds trivially.
        if (n == 1) firstInvitable = invitable;
        EXPECT_EQ(invitable, firstInvitable) << "the same people in the same order";
    }
}

}  // namespace
}  // namespace gameservertest
