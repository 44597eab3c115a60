// Records nested deeper than the login bundle can carry: the server refuses them however they are
// written, so that no player's bundle ever nests deeper than the game's JSON reader reads.
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include "GameServerFixture.h"
#include "base/JsonReader.h"

namespace {

using gameservertest::GameServerFixture;
using gameservertest::Login;

// The bundle, then its section, hold each record.
constexpr int kDeepestRecord = static_cast<int>(cocos2d::JsonReader::kMaxDepth) - 2;

// A JSON object nested `levels` deep.
std::string NestedRecord(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"a\":";
    text += "0";
    text.append(static_cast<size_t>(levels), '}');
    return text;
}

class DeepRecordTest : public GameServerFixture {
public:
    void SetUp() override {
        GameServerFixture::SetUp();
        victim = CreateAccount("victim@example.test");
        opponent = CreateAccount("opponent@example.test");
        userKey = std::to_string(opponent.userId) + ":user";
    }

    std::string Call(const std::string& path, const std::string& session, const std::string& key,
                     const std::string& body, const std::string& extra = "") {
        const std::string target = "/mobile_controller/blob/" + path + Plain() +
                                   "key=" + httplib::detail::encode_query_param(key) +
                                   "&bucket=&session_id=" + session + extra;
        return ErrorOf(PostJson(target, body));
    }

    // What the server holds under the key; empty when nothing.
    std::string Held(const std::string& key) {
        const auto reply = client->Get(("/mobile_controller/blob/read" + Plain() +
                                        "key=" + httplib::detail::encode_query_param(key) +
                                        "&bucket=&session_id=" + victim.session)
                                           .c_str());
        return reply && reply->has_header("blob-revision") ? reply->body : "";
    }

    Login victim;
    Login opponent;
    std::string userKey;
};

struct WriteCase {
    const char* name;
    // Writes the opponent's user record with these bytes; the error name, empty on success.
    std::function<std::string(DeepRecordTest&, const std::string& record)> write;
};

class DeepRecordWrite : public DeepRecordTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(DeepRecordWrite, TheDeepestTheBundleCarriesIsKeptAndOneLevelMoreRefused) {
    const std::string deepest = NestedRecord(kDeepestRecord);
    EXPECT_EQ(GetParam().write(*this, deepest), "");
    EXPECT_EQ(Held(userKey), deepest);
    EXPECT_EQ(GetParam().write(*this, NestedRecord(kDeepestRecord + 1)), "invalid_params");
    EXPECT_EQ(Held(userKey), deepest);
}

// Each write starts from a shallow record where it needs one, then writes the bytes.
INSTANTIATE_TEST_SUITE_P(
    Ways, DeepRecordWrite,
    ::testing::Values(
        WriteCase{"Store",
                  [](DeepRecordTest& t, const std::string& record) {
                      return t.Call("store", t.opponent.session, t.userKey, record);
                  }},
        WriteCase{"CompareAndStore",
                  [](DeepRecordTest& t, const std::string& record) {
                      const std::string held = t.Held(t.userKey);
                      if (held.empty())
                          return t.Call("cas", t.opponent.session, t.userKey, record, "&revision=0");
                      // The record is at revision 1 after the first write.
                      return t.Call("cas", t.opponent.session, t.userKey, record, "&revision=1");
                  }},
        WriteCase{"CreateThenStoreAgain",
                  [](DeepRecordTest& t, const std::string& record) {
                      const std::string error = t.Call("create", t.opponent.session, t.userKey, record);
                      return error == "existing_key" ? t.Call("store", t.opponent.session, t.userKey, record)
                                                     : error;
                  }},
        WriteCase{"AppendedPieceByPiece",
                  [](DeepRecordTest& t, const std::string& record) {
                      // Half the opening brackets, then the rest: the record is measured as it grows.
                      const std::string held = t.Held(t.userKey);
                      const std::string key = t.userKey + (held.empty() ? "" : "2");
                      const size_t half = record.find('0') / 2;
                      std::string error = t.Call("create", t.opponent.session, key, record.substr(0, half));
                      if (error.empty())
                          error = t.Call("append", t.opponent.session, key, record.substr(half));
                      return error;
                  }}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

std::string Inflate(const std::string& packed) {
    std::vector<unsigned char> out(4 * 1024 * 1024);
    uLongf length = out.size();
    if (uncompress(out.data(), &length, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK)
        return "";
    return std::string(out.begin(), out.begin() + static_cast<long>(length));
}

// The victim plays the opponent whose record is as deep as the server keeps: the victim's bundle
// still reads.
TEST_F(DeepRecordTest, ABundleHoldingTheDeepestRecordReads) {
    const std::string deepest = NestedRecord(kDeepestRecord);
    ASSERT_EQ(Call("store", opponent.session, userKey, deepest), "");
    const std::string list = "[{\"ID\":\"" + std::to_string(victim.userId) +
                             ":game_x\",\"OpponentID\":" + std::to_string(opponent.userId) +
                             ",\"CreationTime\":1,\"IsRandom\":false}]";
    const std::string listKey = std::to_string(victim.userId) + ":gamelist";
    ASSERT_EQ(Call("create", victim.session, listKey, list), "");
    const auto reply = client->Get(("/mobile_controller/blob/init_app" + Plain() +
                                    "key=" + httplib::detail::encode_query_param(listKey) +
                                    "&bucket=&session_id=" + victim.session + "&revision=0")
                                       .c_str());
    ASSERT_TRUE(reply && reply->has_header("blob-revision"));
    const std::string bundle = Inflate(reply->body);
    rapidjson::Document document;
    std::string error;
    ASSERT_TRUE(cocos2d::JsonReader::parse(bundle, document, &error)) << error;
    const std::string opponentId = std::to_string(opponent.userId);
    ASSERT_TRUE(document["users"].HasMember(opponentId.c_str()));
}

}  // namespace
