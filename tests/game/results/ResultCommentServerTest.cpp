#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE

#include <string>

#include "DrawingGuessResultScene.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "InputDialogManager.h"
#include "RecordsServerFixture.h"
#include "ResultSceneLinks.h"
#include "VirusGameManager.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/StartedRandomGame.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"

namespace {

// A's game G with B, opened by A, in mode 1 (A guessed B's drawing): the comment A types on the result
// scene travels to the server in G's record.
class ResultCommentTest : public gametest::RecordsServerTest {
protected:
    void SetUp() override {
        RecordsServerTest::SetUp();
        key = std::to_string(userA) + ":game_g1";
        ASSERT_EQ(CreateBlob(sessionA, std::to_string(userA) + ":commandqueue", "\n"), "");
        ASSERT_EQ(CreateBlob(sessionB, std::to_string(userB) + ":commandqueue", "\n"), "");
        GameData initial;
        initial.GetUser(1).UserID = userA;
        initial.GetUser(2).UserID = userB;
        initial.SetCurrentPlayer(1);
        initial.SetCreationTime(static_cast<unsigned>(kServerNow));
        ASSERT_EQ(CreateBlob(sessionA, key, initial.ToJson()), "");
        g = GameDataManager::GetInstance()->LoadGame(key.c_str(), false);
        ASSERT_TRUE(cctest::pumpUntil([this] { return g->GetRevision() == 1; }));
        ASSERT_TRUE(AwaitIdle());
        GameDataManager::GetInstance()->SetActiveGameID(key);
        GameSettings::SetMobileUserID(userA);
        Model::sharedModel()->clearInstanceMap();
        Model::sharedModel()->add(Model::GAMEBOARD, GameboardModel::create());
    }
    void TearDown() override {
        if (scene != nullptr) {
            scene->stopAllActions();
            scene->onExit();
            scene->release();
        }
        GameDataManager::GetInstance()->SetActiveGameID("");
        Model::sharedModel()->clearInstanceMap();
        RecordsServerTest::TearDown();
        VirusGameManager::GetInstance()->Reset();
    }

    // The server's copy of G holds the comment in one player slot.
    bool serverHoldsComment(const std::string& comment) {
        const gametest::Held held = ServerHolds(key);
        return held.found && gametest::CountOf(held.data, "\"LastGuessComment\":\"" + comment + "\"") == 1;
    }

    // The scene over a guess, and the comment the player types on it.
    void Comment(const char* text) {
        scene = DrawingGuessResultScene::createScene(DrawingGuessResultScene::kSuccessCode);
        ASSERT_NE(scene, nullptr);
        scene->retain();
        scene->play(DrawingGuessResultScene::kSuccessCode);
        scene->onEnter();
        InputDialogManager::GetInstance()->onOKButtonCallback(text);
    }
    // The random games' bucket's copy of a game, read as B.
    gametest::Held ViralHolds(const std::string& viralKey) {
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(
            ("/mobile_controller/blob/read?app_name=vellorymobile&sku=paid&v=1&key=" +
             httplib::detail::encode_query_param(viralKey) + "&bucket=virus&session_id=" + sessionB)
                .c_str());
        gametest::Held held;
        if (!reply || !reply->has_header("blob-revision")) return held;
        held.found = true;
        held.data = reply->body;
        return held;
    }

    std::string key;
    GameData* g = nullptr;
    DrawingGuessResultScene* scene = nullptr;
};

TEST_F(ResultCommentTest, ATypedCommentIsInTheGameRecordOnTheServer) {
    scene = DrawingGuessResultScene::createScene(DrawingGuessResultScene::kSuccessCode);
    ASSERT_NE(scene, nullptr);
    scene->retain();
    scene->play(DrawingGuessResultScene::kSuccessCode);
    // The director's part: the pushed scene enters, and its actions run on the scheduler's frames.
    scene->onEnter();
    // The input dialog's OK, as the player confirms the text.
    InputDialogManager::GetInstance()->onOKButtonCallback("well drawn");
    ASSERT_TRUE(cctest::pumpUntil([this] { return serverHoldsComment("well drawn"); }, 60));
    EXPECT_EQ(g->GetLocalUser()->LastGuessComment, "well drawn");
    ASSERT_TRUE(AwaitIdle());
    ExpectGameAgreement(key, g->ToJson(), static_cast<long long>(g->GetRevision()), 2, 1);
}

// B's drawing spread to A as a random game; A guessed it: the comment travels in the copy's record, in
// the random games' bucket, and the normal game stays as it was.
TEST_F(ResultCommentTest, ACommentInARandomGameIsInTheCopysRecordOnTheServer) {
    GameDataManager::GetInstance()->SetActiveGameID("");
    VGameData* copy = gametest::StartRandomGame(userB, userA, "vcomment");
    ASSERT_NE(copy, nullptr);
    const std::string copyKey = copy->GetGameKey();
    // The server's copy, made for every player to store, as a spread makes it.
    ASSERT_EQ(
        RawCall(sessionB, "blob/create",
                "key=" + httplib::detail::encode_query_param(copyKey) + "&bucket=virus&permission=everyone",
                copy->ToJson()),
        "");
    copy->SetRevision(1);
    Comment("well drawn");
    ASSERT_TRUE(cctest::pumpUntil(
        [&] {
            return gametest::CountOf(ViralHolds(copyKey).data, "\"LastGuessComment\":\"well drawn\"") == 1;
        },
        60));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_FALSE(serverHoldsComment("well drawn"));
}

}  // namespace
