// Two friends of the loopback social graph, each on a device of their own, sign up by the login
// screen's social row against one server; once both play, each game maps the other's social id to
// the other's game account.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "TwoPlayerFixture.h"

namespace gametest {
namespace {

constexpr char kSocialIdOfA[] = "100000000000001";
constexpr char kSocialIdOfB[] = "100000000000002";

std::string GraphFriend(const std::string& id, const std::string& login, const std::string& friendId) {
    return R"({"id":")" + id + R"(","login":")" + login + R"(","name":")" + login + R"(","first_name":")" +
           login + R"(","email":")" + login + R"(@social.example","friends":[")" + friendId + R"("]})";
}

class SocialFriendsTest : public TwoPlayerFixture {
protected:
    void SetUp() override {
        options.socialGraph = R"({"users":[)" + GraphFriend(kSocialIdOfA, "player1", kSocialIdOfB) + "," +
                              GraphFriend(kSocialIdOfB, "player2", kSocialIdOfA) + "]}";
        TwoPlayerFixture::SetUp();
        if (IsSkipped() || HasFailure()) return;
        playerEnv = {{"CC_SIGN_UP", "social"}, {"CC_GRAPH_URL", server->BaseURL() + "graph"}};
    }

    // The player's game started as the graph's test user, logged in and on the main screen; its user id.
    std::string StartAs(std::unique_ptr<PlayerProcess>& player, const std::string& name,
                        const std::string& socialUser, const std::string& seed) {
        playerEnv["CC_SOCIAL_USER"] = socialUser;
        player = StartPlayer(name, seed);
        Do(*player, "until-user " + std::to_string(kLoginFrames));
        Do(*player, "until-state 15 " + std::to_string(kStepFrames));
        return Do(*player, "user");
    }

    // The game account the player's game maps the social id to, once it has mapped it.
    std::string MappedBy(PlayerProcess& player, const std::string& socialId) {
        Do(player, "until-mapped " + std::to_string(kStepFrames) + " " + socialId);
        return Do(player, "mapped " + socialId);
    }
};

TEST_F(SocialFriendsTest, TwoGraphFriendsSignUpByTheSocialRowAndEachMapsTheOthersAccount) {
    idA = StartAs(a, "playerA", "player1", "1");
    idB = StartAs(b, "playerB", "player2", "2");
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(idA, "0");
    EXPECT_NE(idB, "0");
    EXPECT_NE(idA, idB);
    EXPECT_EQ(MappedBy(*b, kSocialIdOfA), idA);

    // A signed up before B played; A's next launch logs in silently and finds B among the friends
    // who play.
    EXPECT_EQ(a->Quit(), 0);
    EXPECT_EQ(StartAs(a, "playerA", "player1", "1"), idA) << "the same account";
    EXPECT_EQ(MappedBy(*a, kSocialIdOfB), idB);
}

}  // namespace
}  // namespace gametest
