// The loopback social network: the graph calls its clients make, each with the access token of a
// test login in an "Authorization: Bearer" header. A bad token is answered with a top-level
// "message", as the social network answers it.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "GameServer.h"
#include "Storage.h"

namespace gameserver {

namespace {

using GraphWriter = rapidjson::Writer<rapidjson::StringBuffer>;

constexpr int kMaxFriendsPage = 500;
constexpr int kMaxInvitablePage = 50;
// The refusal text in SendGraphRequests spells this number out, so the two change together.
constexpr size_t kMaxGraphRecipients = 50;
constexpr size_t kMaxGraphText = 1024;
// Must stay below the server's whole-body limit of 9 MiB, or a large photo is refused before its
// handler can answer with the graph's own error. That error's text names the 8 MiB too.
constexpr size_t kMaxGraphPhotoBytes = 8 * 1024 * 1024;
// Scrambles page offsets into cursors a client can only hand back.
constexpr unsigned long long kGraphCursorMask = 0x5bd1e9955bd1e995ULL;

// A 1 x 1 grey PNG: every profile picture of the loopback network.
const unsigned char kGraphPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3a, 0x7e, 0x9b, 0x55, 0x00,
    0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81,
    0x77, 0xcd, 0x72, 0xb6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

Reply GraphJson(const std::string& body, int status = 200) {
    return Reply{status, "application/json", body, {}};
}

// The message goes out twice, at the top level and inside "error", so a client reading either
// place finds it. Bad parameters use the default 400; a bad token passes 401.
Reply GraphError(const std::string& message, int status = 400) {
    rapidjson::StringBuffer buffer;
    GraphWriter w(buffer);
    w.StartObject();
    w.Key("message");
    w.String(message.c_str());
    w.Key("error");
    w.StartObject();
    w.Key("message");
    w.String(message.c_str());
    w.Key("type");
    w.String("OAuthException");
    w.EndObject();
    w.EndObject();
    return GraphJson(buffer.GetString(), status);
}

// Splits at commas and drops empty items: "a,,b" gives "a" and "b", and an empty text gives an
// empty list. Spaces are kept as part of an item.
std::vector<std::string> SplitGraphList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        // After the last comma find returns npos, which min turns into the text's length. That
        // takes the last item and lets start pass the end; without it, npos + 1 would wrap to 0
        // and the loop would start over forever.
        const size_t comma = std::min(text.find(',', start), text.size());
        if (comma > start) items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

// The offset is XORed with the mask and written as 16 zero-padded hex digits, the exact shape
// DecodeGraphCursor demands. Offset 0 gives "5bd1e9955bd1e995" and offset 25 gives
// "5bd1e9955bd1e98c".
std::string EncodeGraphCursor(size_t offset) {
    char text[24];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(offset) ^ kGraphCursorMask);
    return text;
}

// The offset a cursor stands for; nullopt for one this server did not make.
std::optional<size_t> DecodeGraphCursor(const std::string& cursor) {
    // strtoull would also take signs, leading spaces and a "0x" prefix, so the shape is checked
    // first. Sixteen hex digits fit 64 bits, so the conversion cannot overflow.
    if (cursor.size() != 16 || cursor.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    const unsigned long long offset = std::strtoull(cursor.c_str(), nullptr, 16) ^ kGraphCursorMask;
    // An invented cursor of the right shape usually unmasks to a huge number and is refused here.
    // An offset merely past the end of the list still passes; GraphPeoplePage clamps it.
    if (offset > (1ULL << 32)) return std::nullopt;
    return static_cast<size_t>(offset);
}

// The page size of "limit": nullopt when it is not a whole number from 1 to the most.
std::optional<int> GraphPageLimit(const Call& call, int most) {
    // A call without a limit gets the largest page.
    if (!call.Has("limit")) return most;
    const std::string text = call.Param("limit");
    // Allowing digits alone refuses "-5" and "5x", and four characters at most keep atoi within
    // int. Leading zeros count towards the length: "0050" is read as 50, "00050" is refused.
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int limit = std::atoi(text.c_str());
    if (limit < 1 || limit > most) return std::nullopt;
    return limit;
}

// The address follows the picture route added in AddGraphCalls, so the two must change together.
// No slash is put before "graph/" because the base URL ends with one.
void WriteGraphPicture(GraphWriter& w, const std::string& base, const std::string& id) {
    w.Key("picture");
    w.StartObject();
    w.Key("data");
    w.StartObject();
    w.Key("url");
    w.String((base + "graph/" + id + "/picture").c_str());
    w.EndObject();
    w.EndObject();
}

// The id written may differ from user.id: the list of invitable friends passes an invite token.
// The picture address still uses user.id, because the picture route matches a numeric id.
void WriteGraphPerson(GraphWriter& w, const SocialGraph::User& user, const std::string& id,
                      const std::string& base) {
    w.StartObject();
    w.Key("id");
    w.String(id.c_str());
    w.Key("name");
    w.String(user.name.c_str());
    w.Key("first_name");
    w.String(user.firstName.c_str());
    w.Key("last_name");
    w.String(user.lastName.c_str());
    WriteGraphPicture(w, base, user.id);
    w.EndObject();
}

// One page of people: {"data":[...],"paging":{"cursors":{...},"next":...}}, "next" only when more
// follow.
Reply GraphPeoplePage(const Call& call, const std::vector<SocialGraph::User>& people, int most,
                      const std::function<std::string(const SocialGraph::User&)>& idOf,
                      const std::string& base, const std::string& path) {
    const std::optional<int> limit = GraphPageLimit(call, most);
    if (!limit) return GraphError("(#100) limit must be between 1 and " + std::to_string(most));
    // An offset of 0 is a set value, so a call without "after" starts at the first person and is
    // not mistaken for one with a bad cursor, which leaves the optional empty.
    std::optional<size_t> offset = size_t{0};
    if (call.Has("after")) offset = DecodeGraphCursor(call.Param("after"));
    if (!offset) return GraphError("(#100) invalid cursor");
    // Both ends are clamped to the list. With 120 people and a limit of 50, offset 100 gives the
    // last 20 and no "next"; offset 500 gives first = end = 120, an empty page rather than an
    // error.
    const size_t first = std::min(*offset, people.size());
    const size_t end = std::min(first + static_cast<size_t>(*limit), people.size());
    rapidjson::StringBuffer buffer;
    GraphWriter w(buffer);
    w.StartObject();
    w.Key("data");
    w.StartArray();
    for (size_t i = first; i < end; ++i) WriteGraphPerson(w, people[i], idOf(people[i]), base);
    w.EndArray();
    w.Key("paging");
    w.StartObject();
    w.Key("cursors");
    w.StartObject();
    w.Key("before");
    w.String(EncodeGraphCursor(first).c_str());
    w.Key("after");
    w.String(EncodeGraphCursor(end).c_str());
    w.EndObject();
    if (end < people.size()) {
        w.Key("next");
        // The link repeats the limit in use and continues at end, the first person not yet sent.
        // It carries no access token, so the client must send its header again.
        w.String(
            (base + path + "?limit=" + std::to_string(*limit) + "&after=" + EncodeGraphCursor(end)).c_str());
    }
    w.EndObject();
    w.EndObject();
    return GraphJson(buffer.GetString());
}

// The user's friends, split by whether they have a game account.
std::vector<SocialGraph::User> GraphFriendsOf(Call& call, const SocialGraph& graph,
                                              const SocialGraph::User& user, bool withAccount) {
    // The friends keep the order of user.friends. Page cursors count positions in this filtered
    // list, which is built anew for each page request.
    std::vector<SocialGraph::User> friends;
    for (const std::string& id : user.friends) {
        std::optional<SocialGraph::User> person = graph.UserById(id);
        if (!person) continue;
        // A friend has a game account when the identity bucket holds a blob under his social id.
        // The lookup runs in the call's own transaction, one read per friend, whatever the page
        // size.
        const bool hasAccount = call.storage.ReadBlob(kSocialIdentityBucket, id).has_value();
        if (hasAccount == withAccount) friends.push_back(std::move(*person));
    }
    return friends;
}

Reply GraphMe(const SocialGraph::User& user) {
    rapidjson::StringBuffer buffer;
    GraphWriter w(buffer);
    w.StartObject();
    // The first pair spells out its type so that the compiler can deduce the list's element type;
    // the bare braces after it then convert. The pointers refer to the caller's user, which
    // outlives the loop.
    for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"id", &user.id},
                                      {"name", &user.name},
                                      {"first_name", &user.firstName},
                                      {"last_name", &user.lastName},
                                      {"email", &user.email}}) {
        w.Key(name);
        w.String(value->c_str());
    }
    w.EndObject();
    return GraphJson(buffer.GetString());
}

Reply GraphPermissionList(const SocialGraph& graph, const std::string& userId) {
    rapidjson::StringBuffer buffer;
    GraphWriter w(buffer);
    w.StartObject();
    w.Key("data");
    w.StartArray();
    for (const auto& [name, granted] : graph.Permissions(userId)) {
        w.StartObject();
        w.Key("permission");
        w.String(name.c_str());
        w.Key("status");
        w.String(granted ? "granted" : "declined");
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return GraphJson(buffer.GetString());
}

Reply GraphAppRequests(const SocialGraph& graph, const SocialGraph::User& user) {
    rapidjson::StringBuffer buffer;
    GraphWriter w(buffer);
    w.StartObject();
    w.Key("data");
    w.StartArray();
    for (const SocialGraph::AppRequest& request : graph.RequestsTo(user.id)) {
        // The sender may be unknown to the graph. The request is still listed then, with its
        // fromId and an empty name.
        const std::optional<SocialGraph::User> from = graph.UserById(request.fromId);
        w.StartObject();
        w.Key("id");
        w.String(request.id.c_str());
        w.Key("application");
        w.StartObject();
        w.Key("id");
        w.String(request.appId.c_str());
        w.EndObject();
        w.Key("from");
        w.StartObject();
        w.Key("id");
        w.String(request.fromId.c_str());
        w.Key("name");
        w.String(from ? from->name.c_str() : "");
        w.EndObject();
        w.Key("message");
        w.String(request.message.c_str());
        w.Key("created_time");
        w.String(request.createdTime.c_str());
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return GraphJson(buffer.GetString());
}

// Checks the whole send before storing any of it: one unknown recipient refuses the call and no
// request is added. The limit counts items after splitting, so a "to" of ",," has none and is
// refused.
Reply SendGraphRequests(Call& call, SocialGraph& graph, const SocialGraph::User& user) {
    const std::vector<std::string> to = SplitGraphList(call.Param("to"));
    if (to.empty() || to.size() > kMaxGraphRecipients) return GraphError("(#100) 1 to 50 recipients");
    const std::string message = call.Param("message");
    // The lengths are in bytes, so text outside ASCII reaches the limit with fewer characters.
    if (message.size() > kMaxGraphText || call.Param("title").size() > kMaxGraphText)
        return GraphError("(#100) text too long");
    std::vector<std::string> ids;
    for (const std::string& recipient : to) {
        // A recipient may be an invite token from the invitable friends list or a plain user id.
        // The token is tried first, together with the sender's id, since InviteToken made it from
        // inviter and friend.
        std::optional<std::string> id = graph.FriendOfInviteToken(user.id, recipient);
        if (!id && graph.UserById(recipient)) id = recipient;
        if (!id) return GraphError("(#100) unknown recipient");
        ids.push_back(*id);
    }
    const std::string requestId = graph.AddRequests(call.Param("app_id"), user.id, ids, message, call.now);
    rapidjson::StringBuffer buffer;
    GraphWriter w(buffer);
    w.StartObject();
    w.Key("request");
    w.String(requestId.c_str());
    w.Key("to");
    w.StartArray();
    // Answers with the resolved user ids, so a client that sent invite tokens gets ids back in
    // their place.
    for (const std::string& id : ids) w.String(id.c_str());
    w.EndArray();
    w.EndObject();
    return GraphJson(buffer.GetString());
}

// Judges the type by the body's leading bytes, not by a header. rfind from position 0 compares at
// the start alone, where find would search through megabytes of photo. The rest of the image is
// not parsed.
bool IsGraphPhoto(const std::string& body) {
    static const std::string kPng("\x89PNG\r\n\x1a\n", 8);
    static const std::string kJpeg("\xff\xd8\xff", 3);
    return body.rfind(kPng, 0) == 0 || body.rfind(kJpeg, 0) == 0;
}

// A share dialog: posts unless an answer was set, notes the dialog in the server's output (sizes only:
// captions are the players' own words), and answers {"id"} for a post or {"answer"} with the set text.
Reply GraphShareDialog(SocialGraph& graph, const std::string& kind, SocialGraph::Post post) {
    // Read before the post is moved into OpenDialog, after which its photo can no longer be relied
    // on.
    const size_t photoBytes = post.photo.size();
    const SocialGraph::Dialog dialog = graph.OpenDialog(kind, std::move(post));
    std::printf("gameserver: graph %s dialog of %s (%zu bytes): %s\n", kind.c_str(), dialog.userId.c_str(),
                photoBytes, dialog.posted ? "posted" : "answered without a post");
    // Output to a pipe or file is buffered in blocks; the flush lets a process reading it see the
    // dialog at once.
    std::fflush(stdout);
    rapidjson::StringBuffer buffer;
    GraphWriter w(buffer);
    w.StartObject();
    w.Key(dialog.posted ? "id" : "answer");
    // The explicit length keeps an answer whole even if it holds a zero byte.
    w.String(dialog.answer.c_str(), static_cast<rapidjson::SizeType>(dialog.answer.size()));
    w.EndObject();
    return GraphJson(buffer.GetString());
}

// A call made with a token the graph issued: the handler gets the token's user.
using GraphHandler = std::function<Reply(Call&, const SocialGraph::User&)>;

}  // namespace

// Registers the graph's routes. They use Form::Open, which skips the application name and
// signature checks, so for calls registered through add the bearer token alone says who is
// calling. The handlers hold references to the server and its graph, which both must outlive them.
void AddGraphCalls(GameServer& server) {
    SocialGraph& graph = server.GetSocialGraph();
    const auto add = [&server, &graph](const char* path, Method method, GraphHandler handler) {
        // The handler is captured by copy because the parameter is gone when add returns, while
        // the route calls it later.
        server.AddCall(path, method, Form::Open, ReplyKind::Json, [&graph, handler](Call& call) {
            const std::optional<SocialGraph::User> user = graph.UserOfToken(call.bearer);
            if (!user) return GraphError("Invalid OAuth access token.", 401);
            return handler(call, *user);
        });
    };
    // Registered without add, since a client has no token before this call.
    server.AddCall("graph/test_login", Method::Post, Form::Open, ReplyKind::Json, [&graph](Call& call) {
        const std::optional<std::string> token =
            graph.IssueToken(call.Param("user"), SplitGraphList(call.Param("permissions")));
        if (!token) return GraphError("(#100) unknown test user");
        const std::optional<SocialGraph::User> user = graph.UserOfToken(*token);
        return GraphJson("{\"access_token\":\"" + *token + "\",\"id\":\"" + user->id + "\"}");
    });
    add("graph/me", Method::Get, [](Call&, const SocialGraph::User& user) { return GraphMe(user); });
    add("graph/me/friends", Method::Get, [&graph, &server](Call& call, const SocialGraph::User& user) {
        return GraphPeoplePage(
            call, GraphFriendsOf(call, graph, user, true), kMaxFriendsPage,
            [](const SocialGraph::User& u) { return u.id; }, server.BaseURL(), "graph/me/friends");
    });
    add("graph/me/invitable_friends", Method::Get,
        [&graph, &server](Call& call, const SocialGraph::User& user) {
            // The id given out is a token tied to this inviter. SendGraphRequests resolves it with
            // the sender's id, so the same user has to send the invitation.
            const std::string inviter = user.id;
            return GraphPeoplePage(
                call, GraphFriendsOf(call, graph, user, false), kMaxInvitablePage,
                [inviter](const SocialGraph::User& u) { return SocialGraph::InviteToken(inviter, u.id); },
                server.BaseURL(), "graph/me/invitable_friends");
        });
    add("graph/me/permissions", Method::Get,
        [&graph](Call&, const SocialGraph::User& user) { return GraphPermissionList(graph, user.id); });
    add("graph/me/permissions", Method::Post, [&graph](Call& call, const SocialGraph::User& user) {
        // Granting comes first, so the list returned already shows the new permissions.
        graph.Grant(user.id, SplitGraphList(call.Param("permissions")));
        return GraphPermissionList(graph, user.id);
    });
    add("graph/me/apprequests", Method::Get,
        [&graph](Call&, const SocialGraph::User& user) { return GraphAppRequests(graph, user); });
    add("graph/apprequests", Method::Post,
        [&graph](Call& call, const SocialGraph::User& user) { return SendGraphRequests(call, graph, user); });
    add("graph/me/photos", Method::Post, [&graph](Call& call, const SocialGraph::User& user) {
        // The request body is the photo itself, so the caption comes from the URL's query. The
        // cheap size test runs before the type test.
        if (call.body.size() > kMaxGraphPhotoBytes || !IsGraphPhoto(call.body))
            return GraphError("(#324) a PNG or JPEG photo of at most 8 MiB");
        if (call.Param("caption").size() > kMaxGraphText) return GraphError("(#100) text too long");
        SocialGraph::Post post;
        post.userId = user.id;
        post.caption = call.Param("caption");
        post.photo = call.body;
        return GraphShareDialog(graph, "photo", std::move(post));
    });
    add("graph/me/feed", Method::Post, [&graph](Call& call, const SocialGraph::User& user) {
        // The texts are checked before a dialog opens, so a refused call leaves no post and no
        // line in the output.
        for (const char* name : {"link", "message", "name"}) {
            if (call.Param(name).size() > kMaxGraphText) return GraphError("(#100) text too long");
        }
        SocialGraph::Post post;
        post.userId = user.id;
        post.caption = call.Param("message");
        post.link = call.Param("link");
        post.title = call.Param("name");
        return GraphShareDialog(graph, "feed", std::move(post));
    });
    // Asks for no token, because the picture addresses in the people lists carry none. The number
    // is not looked up: an id the graph does not know gets the same picture.
    server.AddCall("graph/(\\d+)/picture", Method::Get, Form::Open, ReplyKind::Json, [](Call&) {
        // The picture contains zero bytes, so its string is built with an explicit length; from
        // the pointer alone it would end at the first of them.
        return Reply{200,
                     "image/png",
                     std::string(reinterpret_cast<const char*>(kGraphPicture), sizeof(kGraphPicture)),
                     {}};
    });
    add("graph/(\\d+)", Method::Delete, [&graph](Call& call, const SocialGraph::User& user) {
        // The first path match is the number in the address, since the server leaves out the match
        // of the whole path. The token's user is passed along with it, so the graph knows whose
        // request is meant.
        if (!graph.DeleteRequest(user.id, call.pathMatches.at(0)))
            return GraphError("(#100) no such request");
        return GraphJson("{\"success\":true}");
    });
}

}  // namespace gameserver
