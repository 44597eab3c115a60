#include <gtest/gtest.h>

#include <string>

#include "DrawingGuessResultScene.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "InputDialogManager.h"
#include "RecordsServerFixture.h"
#include "ResultSceneLinks.h"
#include "engine/network/NetworkTestSupport.h"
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
    }

    // The server's copy of G holds the comment in one player slot.
    bool serverHoldsComment(const std::string& comment) {
        const gametest::Held held = ServerHolds(key);
        return held.found && gametest::CountOf(held.data, "\"LastGuessComment\":\"" + comment + "\"") == 1;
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

}  // namespace
