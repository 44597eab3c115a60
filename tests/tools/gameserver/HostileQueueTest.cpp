// What a stranger appends to a player's command queue stays his own line: an unbalanced line never
// makes the next sender's command too deep, and a queue is bounded so that the player's login bundle
// always inflates within the game's 2 MiB.
#include <zlib.h>

#include <string>
#include <vector>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

constexpr size_t kBundleInflateLimit = 2 * 1024 * 1024;

class HostileQueueTest : public GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        victim = CreateAccount("v%40x.test");
        stranger = CreateAccount("s%40x.test");
        opponent = CreateAccount("o%40x.test");
        queue = std::to_string(victim.userId) + "%3Acommandqueue";
        ASSERT_EQ(ErrorOf(Blob("create", queue, victim.session, "\n", "&permission=everyone")), "");
        ASSERT_EQ(
            ErrorOf(Blob("create", std::to_string(victim.userId) + "%3Agamelist", victim.session, "[]")), "");
    }
    std::string Append(const Login& who, const std::string& text) {
        return ErrorOf(Blob("append", queue, who.session, text));
    }
    std::string Queue() {
        const auto reply = client->Get(("/mobile_controller/blob/read" + Plain() + "key=" + queue +
                                        "&bucket=&session_id=" + victim.session)
                                           .c_str());
        return reply ? reply->body : "";
    }
    // The victim's login bundle, inflated as the game does it (into at most 2 MiB); empty when it does not.
    std::string Bundle() {
        const auto reply = client->Get(("/mobile_controller/blob/init_app" + Plain() +
                                        "key=" + std::to_string(victim.userId) +
                                        "%3Agamelist&bucket=&session_id=" + victim.session + "&revision=0")
                                           .c_str());
        if (!reply) return "";
        std::string inflated(kBundleInflateLimit, '\0');
        uLongf length = inflated.size();
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                       reinterpret_cast<const Bytef*>(reply->body.data()),
                       static_cast<uLong>(reply->body.size())) != Z_OK)
            return "";
        inflated.resize(length);
        return inflated;
    }
    std::string AddGame() const {
        return R"({"Type":"add_game","GameID":")" + std::to_string(opponent.userId) +
               R"(:game_abc","GameType":0,"SourceUserID":)" + std::to_string(opponent.userId) +
               R"(,"IsFromRandomQueue":false})";
    }

    // Appends the line as one new sender after another, each as often as his share takes it, until a
    // new sender is refused; the number of lines taken.
    int FillAsMany(const std::string& line) {
        for (int taken = 0;;) {
            senders.push_back(CreateAccount("f" + std::to_string(senders.size()) + "%40x.test"));
            int mine = 0;
            while (Append(senders.back(), line).empty()) ++mine;
            if (mine == 0) return taken;
            taken += mine;
        }
    }

    Login victim;
    Login stranger;
    std::vector<Login> senders;
    Login opponent;
    std::string queue;
};

TEST_F(HostileQueueTest, AStrangersUnbalancedLineLeavesTheNextCommandDelivered) {
    ASSERT_EQ(Append(stranger, std::string(126, '{') + "\n"), "");
    EXPECT_EQ(Append(stranger, std::string(127, '[') + "\n"), "invalid_params") << "one line too deep alone";
    EXPECT_EQ(Append(opponent, AddGame() + "\n"), "");
    EXPECT_EQ(Queue(), "\n" + std::string(126, '{') + "\n" + AddGame() + "\n");
}

// One sender fills only his share of a queue; many fill it whole.
TEST_F(HostileQueueTest, AppendsPastTheBoundAreRefusedAndTheBundleInflates) {
    EXPECT_EQ(Append(stranger, std::string(2621440, 'x') + "\n"), "invalid_params");
    EXPECT_EQ(Queue(), "\n");
    // Lines of quotes take twice their size in the bundle: the bound counts them so.
    const std::string line = std::string(1000, '"') + "\n";
    const int taken = FillAsMany(line);
    EXPECT_GT(taken, 100);
    EXPECT_LT(taken, 132);
    FillAsMany("xxxxxxxxx\n");
    EXPECT_EQ(Append(opponent, AddGame() + "\n"), "invalid_params")
        << "the queue is full until its owner reads it";
    EXPECT_NE(Bundle().find("commandqueue"), std::string::npos);
    // The owner clears it; commands are taken again.
    const auto read = client->Get(
        ("/mobile_controller/blob/read" + Plain() + "key=" + queue + "&bucket=&session_id=" + victim.session)
            .c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(ErrorOf(Blob("cas", queue, victim.session, "\n",
                           "&revision=" + read->get_header_value("blob-revision"))),
              "");
    EXPECT_EQ(Append(opponent, AddGame() + "\n"), "");
    // Stored whole, a queue is held to the same bound.
    EXPECT_EQ(ErrorOf(Blob("store", queue, stranger.session, std::string(300 * 1024, 'x'))),
              "invalid_params");
}

}  // namespace
