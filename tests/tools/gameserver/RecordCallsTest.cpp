// What the game's records need of the loopback server: the login bundle, blob lengths, aimed faults,
// ended sessions and a restart on the same port and file.
#include <zlib.h>

#include <string>

#include "GameServerFixture.h"

namespace {

using gameserver::Fault;
using gameserver::FaultKind;
using namespace gameservertest;

class RecordCallsTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        a = CreateAccount("a%40x.test");
        b = CreateAccount("b%40x.test");
    }

    // The key is put in as it is given, so callers may write its colon plainly or as %3A. Whatever
    // is passed as extra has to begin with "&".
    std::string Blob(const char* call, const Login& who, const std::string& key, const std::string& extra = "") {
        return "/mobile_controller/blob/" + std::string(call) + Plain() + "key=" + key + "&session_id=" +
               who.session + extra;
    }
    // Gives the error's name, or "" when the blob was stored. Without a permission the parameter
    // is left out altogether, not sent empty.
    std::string Create(const Login& who, const std::string& key, const std::string& data,
                       const std::string& permission = "") {
        return ErrorOf(PostJson(Blob("create", who, key, permission.empty() ? "" : "&permission=" + permission), data));
    }
    // Unpacks zlib data, not gzip. The room is fixed at 1 MiB, so a longer text gives "" just as
    // damaged data does.
    static std::string Inflate(const std::string& packed) {
        std::string text(1 << 20, '\0');
        // Holds the room available on the way in and the length really unpacked on the way out, to
        // which the text is then cut.
        uLongf length = text.size();
        if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size()) != Z_OK)
            return "";
        text.resize(length);
        return text;
    }
    std::string Id(const Login& who) const { return std::to_string(who.userId); }

    Login a;
    Login b;
};

TEST_F(RecordCallsTest, TheLoginBundleHoldsWhatTheRecordsRead) {
    const std::string game = Id(a) + ":game_g";
    ASSERT_EQ(Create(a, game, "{\"CurrentPlayer\":1}", "everyone"), "");
    ASSERT_EQ(Create(a, Id(a) + ":nudge_g", "{\"LastNudgeTime\":5}"), "");
    // The list names the game and b as its opponent; the bundle expected below carries the user
    // records of both players.
    ASSERT_EQ(Create(a, Id(a) + ":gamelist",
                     "[{\"ID\":\"" + game + "\",\"OpponentID\":" + Id(b) + ",\"CreationTime\":1,\"IsRandom\":false}]"),
              "");
    ASSERT_EQ(Create(a, Id(a) + ":user", "{\"ID\":" + Id(a) + "}"), "");
    ASSERT_EQ(Create(b, Id(b) + ":user", "{\"ID\":" + Id(b) + "}"), "");
    ASSERT_EQ(Create(a, Id(a) + ":commandqueue", "\n", "everyone"), "");

    const auto reply = client->Get(Blob("init_app", a, Id(a) + "%3Agamelist", "&revision=0").c_str());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->get_header_value("blob-revision"), "1");
    // The size is that of the packed body as sent, not of the JSON inside it.
    EXPECT_EQ(reply->get_header_value("blob-size"), std::to_string(reply->body.size()));
    // Compared as a whole text, so the order of members and the lack of spaces count as well. A
    // record that is an object gets its revision as a further member. The game list is an array
    // and cannot take one, so it is wrapped with the revision beside its value; the command queue
    // is no JSON and is carried as an escaped string.
    EXPECT_EQ(Inflate(reply->body),
              "{\"games\":{\"" + game + "\":{\"CurrentPlayer\":1,\"revision\":1}},\"nudges\":{\"" + Id(a) +
                  ":nudge_g\":{\"LastNudgeTime\":5,\"revision\":1}},\"gamelist\":{\"revision\":1,\"value\":[{\"ID\":\"" +
                  game + "\",\"OpponentID\":" + Id(b) + ",\"CreationTime\":1,\"IsRandom\":false}]},\"users\":{\"" +
                  Id(a) + "\":{\"ID\":" + Id(a) + ",\"revision\":1},\"" + Id(b) + "\":{\"ID\":" + Id(b) +
                  ",\"revision\":1}},\"commandqueue\":{\"" + Id(a) +
                  "\":{\"value\":\"\\n\",\"revision\":1}},\"currencybalance\":{\"gc_mqhr_hard\":0},\"incfeature\":{}}");
}

TEST_F(RecordCallsTest, TheFeatureBlobIsItsOwnersAloneAtAMebibyteAtMostAndRidesInTheLoginBundle) {
    const std::string key = Id(a) + "%3Aincfeature";
    const std::string stored = "[{\"FeatureID\":\"Sales\",\"Data\":\"{}\"}]";
    // Even creating the blob is refused to b, since the number in the key is a's.
    EXPECT_EQ(Create(b, key, stored, "everyone"), "permission");
    // One byte over the limit: 1048577 spaces. The blob does not exist afterwards, so the next
    // create succeeds.
    EXPECT_EQ(Create(a, key, std::string((1 << 20) + 1, ' ')), "invalid_params");
    ASSERT_EQ(Create(a, key, stored, "everyone"), "");
    // The blob was created with permission "everyone", and b may still neither replace it by
    // revision nor store over it.
    EXPECT_EQ(ErrorOf(PostJson(Blob("cas", b, key, "&revision=1"), "[]")), "permission");
    EXPECT_EQ(ErrorOf(PostJson(Blob("store", b, key), "[]")), "permission");
    // The bundle is refused without a game list, so an empty one is enough to get at the feature
    // blob.
    ASSERT_EQ(Create(a, Id(a) + ":gamelist", "[]"), "");

    const auto reply = client->Get(Blob("init_app", a, Id(a) + "%3Agamelist", "&revision=0").c_str());
    ASSERT_TRUE(reply);
    const std::string bundle = Inflate(reply->body);
    // Only the end of the bundle is compared; the closing braces in the text pin the feature blob
    // as its last member. Its value appears as a JSON array, not as a quoted string.
    EXPECT_NE(bundle.find("\"currencybalance\":{\"gc_mqhr_hard\":0},\"incfeature\":{\"" + Id(a) +
                          "\":{\"revision\":1,\"value\":" + stored + "}}}"),
              std::string::npos)
        << bundle;
}

TEST_F(RecordCallsTest, NoLoginBundleWithoutAGameList) {
    const auto reply = client->Get(Blob("init_app", a, Id(a) + "%3Agamelist", "&revision=0").c_str());
    ASSERT_TRUE(reply);
    // The account exists and its session is good; what is lacking is the game list the key names.
    EXPECT_EQ(reply->get_header_value("error_code"), "invalid_key");
}

TEST_F(RecordCallsTest, AFaultAimedAtOneKeyPassesOtherCallsBy) {
    ASSERT_EQ(Create(a, Id(a) + ":one", "1"), "");
    ASSERT_EQ(Create(a, Id(a) + ":two", "2"), "");
    Fault fault;
    fault.kind = FaultKind::ServerError;
    fault.path = "mobile_controller/blob/read";
    // Written with a plain colon although the requests send %3A: the fault is matched against the
    // decoded key.
    fault.key = Id(a) + ":two";
    server->GetFaults().Add(fault);
    // The first call has the right path but another key, the second the right key but another
    // path. Both pass and leave the fault in place for the third, which uses it up, so the fourth
    // is answered normally.
    EXPECT_EQ(client->Get(Blob("read", a, Id(a) + "%3Aone").c_str())->status, 200);
    EXPECT_EQ(client->Get(Blob("car", a, Id(a) + "%3Atwo", "&revision=0").c_str())->status, 200);
    EXPECT_EQ(client->Get(Blob("read", a, Id(a) + "%3Atwo").c_str())->status, 500);
    EXPECT_EQ(client->Get(Blob("read", a, Id(a) + "%3Atwo").c_str())->status, 200);
}

// A key ending in "*" aims at every key that starts with the rest: a drawing whose name the game
// makes as it sends it.
TEST_F(RecordCallsTest, AFaultAimedAtAKeyPrefixTakesOnlyKeysStartingSo) {
    ASSERT_EQ(Create(a, Id(a) + ":drawing_x1", "1"), "");
    ASSERT_EQ(Create(a, Id(a) + ":guess_x1", "2"), "");
    Fault fault;
    fault.kind = FaultKind::ServerError;
    fault.path = "mobile_controller/blob/read";
    fault.key = Id(a) + ":drawing_*";
    server->GetFaults().Add(fault);
    // The guess is read first to show that a key outside the prefix neither fails nor uses up the
    // fault. The drawing then fails once and is served on the next read.
    EXPECT_EQ(client->Get(Blob("read", a, Id(a) + "%3Aguess_x1").c_str())->status, 200);
    EXPECT_EQ(client->Get(Blob("read", a, Id(a) + "%3Adrawing_x1").c_str())->status, 500);
    EXPECT_EQ(client->Get(Blob("read", a, Id(a) + "%3Adrawing_x1").c_str())->status, 200);
}

TEST_F(RecordCallsTest, ACutBlobBodyStillNamesTheWholeLength) {
    ASSERT_EQ(Create(a, Id(a) + ":one", "0123456789"), "");
    Fault fault;
    fault.kind = FaultKind::TruncateBody;
    // With no path and no key the fault would hit whichever call comes next, so it is added only
    // after the blob has been created.
    server->GetFaults().Add(fault);
    const auto reply = client->Get(Blob("read", a, Id(a) + "%3Aone").c_str());
    ASSERT_TRUE(reply);
    // Half of the ten bytes arrive, while the header still says 10, which lets a client notice the
    // cut.
    EXPECT_EQ(reply->body, "01234");
    EXPECT_EQ(reply->get_header_value("blob-size"), "10");
}

TEST_F(RecordCallsTest, EndedSessionsAskForANewLogin) {
    ASSERT_EQ(Create(a, Id(a) + ":one", "1"), "");
    server->EndAllSessions();
    // The store reports the error in its JSON reply and the read in a header. One call is a's and
    // the other b's, so both players' sessions are seen to have ended.
    EXPECT_EQ(ErrorOf(PostJson(Blob("store", a, Id(a) + "%3Aone"), "2")), "login");
    EXPECT_EQ(client->Get(Blob("read", b, Id(a) + "%3Aone").c_str())->get_header_value("error_code"), "login");
}

TEST_F(RecordCallsTest, ARestartOnTheSamePortAndFileKeepsBlobsAndSessions) {
    ASSERT_EQ(Create(a, Id(a) + ":one", "kept"), "");
    // The old server has to let go of the port before the new one can listen on it.
    server->Stop();
    gameserver::Options options;
    options.databasePath = DatabasePath();
    server = std::make_unique<gameserver::GameServer>(options);
    // Start returns the port it listens on, so equality shows that the old port was really taken
    // again.
    ASSERT_EQ(server->Start("127.0.0.1", port), port);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    // The session is the one from before the restart and no new login is made, so the read
    // succeeds only if sessions are kept in the file too.
    const auto reply = client->Get(Blob("read", a, Id(a) + "%3Aone").c_str());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body, "kept");
}

}  // namespace
