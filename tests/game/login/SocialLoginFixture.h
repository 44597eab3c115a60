#pragma once

#include <memory>
#include <string>

#include "FacebookImpl.h"
#include "GraphSocialPlugin.h"
#include "LoginScreensFixture.h"
#include "game/view/login/LoginScene.h"

namespace gametest {

// The login screen over the loopback game server with its social graph, and this platform's social
// plug-in talking to it over HTTP as the test user CC_SOCIAL_USER names. Players 1 and 2 are friends
// with two people without the game; "crowd" has 600 friends with a game account.
class SocialLoginFixture : public LoginScreensFixture {
protected:
    static constexpr int kCrowdFriends = 600;

    void Configure(gameserver::Options& serverOptions) override { serverOptions.socialGraph = Graph(); }
    void SetUp() override {
        LoginScreensFixture::SetUp();
        env.push_back(std::make_unique<ScopedEnv>("CC_GRAPH_URL", (server->BaseURL() + "graph").c_str()));
        env.push_back(std::make_unique<ScopedEnv>("CC_SOCIAL_USER", "player2"));
        FacebookImpl::GetInstance()->Reset();
        plugin = std::make_unique<GraphSocialPlugin>();
        SocialPlugin::Install(plugin.get());
    }
    void TearDown() override {
        SocialPlugin::Install(nullptr);
        plugin.reset();
        FacebookImpl::GetInstance()->Reset();
        LoginScreensFixture::TearDown();
    }
    void TapSocialRow() { TapText(Login(), "login_menu.facebook"); }
    // The crowd's friends get game accounts, as their own social logins would have made.
    void LinkCrowd() {
        for (int i = 0; i < kCrowdFriends; ++i)
            server->AddSocialAccount(std::to_string(kCrowdFirstFriend + i));
    }

    static constexpr long long kCrowdFirstFriend = 300000000000001LL;
    static constexpr char kPlayer1[] = "100000000000001";
    static constexpr char kPlayer2[] = "100000000000002";

    std::unique_ptr<GraphSocialPlugin> plugin;

private:
    static std::string Person(const std::string& id, const std::string& login, const std::string& name,
                              const std::string& friends) {
        return R"({"id":")" + id + R"(","login":")" + login + R"(","name":")" + name + R"(","first_name":")" +
               name + R"(","email":")" + (login.empty() ? id : login) + R"(@social.example","friends":[)" +
               friends + "]}";
    }
    static std::string Graph() {
        std::string crowd;
        std::string people;
        for (int i = 0; i < kCrowdFriends; ++i) {
            const std::string id = std::to_string(kCrowdFirstFriend + i);
            crowd += (crowd.empty() ? "\"" : ",\"") + id + "\"";
            people += "," + Person(id, "", "Crowd " + std::to_string(i), "");
        }
        return R"({"users":[)" +
               Person(kPlayer1, "player1", "Player One", R"("100000000000002","100000000000011")") + "," +
               Person(kPlayer2, "player2", "Player Two",
                      R"("100000000000001","100000000000011","100000000000012")") +
               "," + Person("100000000000011", "", "Ada Berg", "") + "," +
               Person("100000000000012", "", "Ben Costa", "") + "," +
               Person("200000000000001", "crowd", "Crowd Host", crowd) + people + "]}";
    }
};

}  // namespace gametest
