// A drawing made with touches on the drawing board, sent through the confirmation to the loopback game
// server, then fetched back from the drawings host as another player's device fetches it: replayed on
// a canvas of the same size it gives the same picture. The board is on the smallest window the game
// opens, set up as its launch sets it up, with the bundle's art: one point is one pixel there, so touches
// between whole points fall between pixels too. (The replays of the other windows are compared in
// DrawnAndReplayedCanvasTest.)
#include <httplib.h>
#undef DELETE
#include <rapidjson/document.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DrawingTurnFixture.h"
#include "GameDataManager.h"
#include "GameServer.h"
#include "GameSettings.h"
#include "LazyRequest.h"
#include "Secrets.h"
#include "ServerBlobCache.h"
#include "ServerBlobOps.h"
#include "Spinner.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "game/model/GameData.h"
#include "game/view/panels/SentDrawingPopup.h"
#include "support/ScopedEnv.h"

using cocos2d::Vec2;

namespace {


struct Player {
    unsigned long long userId = 0;
    std::string session;
};

class SentDrawingRoundTripTest : public boardtest::DrawingTurnFixture {
protected:
    void SetUp() override {
        DrawingTurnFixture::SetUp();
        gameserver::Options options;
        options.databasePath = serverFolder.path() + "/server.db3";
        server = std::make_unique<gameserver::GameServer>(options);
        port = server->Start();
        ASSERT_GT(port, 0);
        variables.push_back(std::make_unique<cctest::ScopedEnv>("CC_SERVER_MAIN_URL", server->BaseURL().c_str()));
        variables.push_back(std::make_unique<cctest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL",
                                                                server->BaseURL().c_str()));
        variables.push_back(std::make_unique<cctest::ScopedEnv>(
            "CC_DRAWINGS_URL", (server->BaseURL() + gameserver::kDrawingsBasePath).c_str()));
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        LazyRequest::Reset();
        ServerBlobCache::Close();
        ServerBlobCache::GetInstance()->Open();
        GameDataManager::GetInstance()->Clear();

        drawer = signUp("drawer@example.test");
        guesser = signUp("guesser@example.test");
        ASSERT_NE(drawer.userId, 0u);
        ASSERT_NE(guesser.userId, 0u);
        GameSettings::SetSessionID(drawer.session);
        GameSettings::SetMobileUserID(drawer.userId);
        openServerGame();
    }

    void TearDown() override {
        awaitIdle();
        closeGame();
        Spinner::DestroyInstance();
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
        LazyRequest::Reset();
        ServerBlobCache::Close();
        GameSettings::SetSessionID("");
        GameSettings::SetMobileUserID(0);
        YondelServer::GetLinks() = YondelServer::Links();
        server->Stop();
        variables.clear();
        DrawingTurnFixture::TearDown();
    }

    Player signUp(const std::string& email) {
        httplib::Client client("127.0.0.1", port);
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
        const auto reply =
            client.Get(("/mobile_controller/create_email_login?app_name=vellorymobile&device_id="
                        "iPhone9%2C1&signature=" +
                        signature + "&sku=paid&v=1&email_address=" + email)
                           .c_str());
        rapidjson::Document document;
        document.Parse(reply ? reply->body.c_str() : "null");
        Player player;
        if (!document.IsObject() || !document.HasMember("session_id")) return player;
        player.userId = document["user_id"].GetUint64();
        player.session = document["session_id"].GetString();
        return player;
    }

    // The drawer's game with the guesser, stored at revision 1, loaded and active: the drawer's turn.
    void openServerGame() {
        gameKey = std::to_string(drawer.userId) + ":game_pixels";
        drawingKey = std::to_string(drawer.userId) + ":drawing_p1x3ls_1";
        auto* game = new GameData();
        game->SetGameKey(gameKey);
        game->GetUser(1).UserID = drawer.userId;
        game->GetUser(1).DrawingKey = drawingKey;
        game->GetUser(2).UserID = guesser.userId;
        game->GetUser(2).DrawingKey = std::to_string(guesser.userId) + ":drawing_p1x3ls_2";
        game->SetCurrentPlayer(1);
        httplib::Client client("127.0.0.1", port);
        const auto created =
            client.Post(("/mobile_controller/blob/create?app_name=vellorymobile&sku=paid&v=1&key=" +
                         httplib::detail::encode_query_param(gameKey) +
                         "&permission=everyone&session_id=" + drawer.session)
                            .c_str(),
                        game->ToJson(), "application/octet-stream");
        ASSERT_TRUE(created && created->status == 200 && !created->has_header("error_code"));
        game->SetRevision(1);
        GameDataManager::GetInstance()->AddNewGameToList(game);
        GameDataManager::GetInstance()->SetActiveGameID(gameKey);
    }

    // Drawn frames until the condition holds; the server answers on its own thread meanwhile.
    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void awaitIdle() {
        frames(3);
        pumpUntil([] { return !WebRequest::anyPendingRequests() && LazyRequest::GetPendingRequests() == 0; });
    }

    // The drawing as anyone fetches it from the drawings host: no session, only the key's address.
    std::string fetchFromDrawingsHost() {
        const std::string url = ReadChallengeDrawingBlobOp::DrawingURL(drawingKey);
        const std::string path = url.substr(server->BaseURL().size() - 1);
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(path.c_str());
        EXPECT_TRUE(reply && reply->status == 200) << url;
        return reply ? reply->body : "";
    }

    bool popupShown() const { return scene->getChildByTag(SentDrawingPopup::kTag) != nullptr; }

    cctest::TempFolder serverFolder;
    std::unique_ptr<gameserver::GameServer> server;
    int port = 0;
    std::vector<std::unique_ptr<cctest::ScopedEnv>> variables;
    Player drawer;
    Player guesser;
    std::string gameKey;
    std::string drawingKey;
};

TEST_F(SentDrawingRoundTripTest, TheDrawingFetchedBackFromTheServerReplaysToTheSentCanvas) {
    drawFramesSeen();
    clockedRecorder = recorder();
    chooseWord("flower", 2, 3);
    ASSERT_NE(overlay(), nullptr);
    tapToStart();
    // Points of the part of the canvas the drawer sees, as shares of its width and height.
    const cocos2d::Size seen = canvas()->GetDrawingVisibleArea();
    const auto at = [&seen](float x, float y) { return Vec2(x * seen.width, y * seen.height); };
    // Touches between whole points too, as a screen of another scale reports them: the stroke is drawn
    // where the track records it.
    drawOnCanvas(at(0.1f, 0.12f), at(0.9f, 0.6f));
    drawOnCanvas(at(0.0953f, 0.3608f), at(0.8461f, 0.4522f));
    tapNode(swatch(1));
    tapNode(controls()->getPencilButton());
    tapNode(controls()->getPencilSizePanel()->getSizeButton(3));
    drawOnCanvas(at(0.125f, 0.75f), at(0.875f, 0.27f));
    const cctest::RgbaImage drawn = canvasPicture();
    ASSERT_GT(inkedPixels(drawn), 500);

    tapNode(controls()->getDoneButton());
    frames(12);
    ASSERT_NE(sendConfirmation(), nullptr);
    tapNode(sendConfirmation()->getSendButton());
    ASSERT_TRUE(pumpUntil([this] { return popupShown(); })) << "the drawing is stored";

    const std::string stored = fetchFromDrawingsHost();
    ASSERT_FALSE(stored.empty());
    canvas()->clear(0xFFFFFFFF);
    ASSERT_EQ(inkedPixels(canvasPicture()), 0);
    replay(board(), std::vector<char>(stored.begin(), stored.end()));
    const cctest::RgbaImage replayed = canvasPicture();
    EXPECT_EQ(inkedPixels(replayed), inkedPixels(drawn));
    EXPECT_EQ(differingPixels(replayed, drawn), 0);
}

}  // namespace
