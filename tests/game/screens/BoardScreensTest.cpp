// What a player meets around a turn on the launched game: the word choice's refresh question, the
// guessing board's give-up question, the question before a game is deleted and the game-starting
// screen's refusals, each audited and compared with its golden picture at every supported window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "DeleteConfirmationPopup.h"
#include "GameStartingScene.h"
#include "ScreenTable.h"
#include "WordSelectMenu.h"
#include "WordSelectNewScreen.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/PopupTypes.h"
#include "game/view/screens/gameboard/GuessingControls.h"

namespace gametest {
namespace {

class BoardScreens : public ScreenAuditTest {
public:
    static const std::vector<ScreenRow<BoardScreens>>& Rows();

    // The shown node of that name under the node.
    static cocos2d::Node* Named(cocos2d::Node* node, const std::string& name) {
        if (node == nullptr || !node->isVisible()) return nullptr;
        if (node->getName() == name) return node;
        for (cocos2d::Node* child : node->getChildren()) {
            if (cocos2d::Node* found = Named(child, name)) return found;
        }
        return nullptr;
    }
    cocos2d::Node* InScene(const std::string& name) const {
        return Named(director()->getRunningScene(), name);
    }
    // The word choice's refresh button asks whether to buy new words.
    bool WordRefresh() {
        if (!OpenWordChoice()) return false;
        WordSelectNewScreen* screen = WordSelectNewScreen::GetInstance();
        if (screen == nullptr || screen->getWordMenu() == nullptr) return false;
        // What a tap on the header's refresh button reports to the menu.
        screen->getWordMenu()->OnClickHandler(1, kActionLogo, nullptr, nullptr);
        return FramesUntil([this] { return RefreshNode() != nullptr; }, 30);
    }
    cocos2d::Node* RefreshNode() { return InScene(WordSelectNewScreen::kRefreshPopupName); }
    // The guessing board's pass button, tapped once the drawing has played, asks whether to give up.
    bool GiveUp() {
        if (cocos2d::Node* refresh = RefreshNode()) refresh->removeFromParent();
        if (!BackToMain() || !OpenGuessingBoard()) return false;
        const cocos2d::Rect visible = Window().visible;
        TapAt(cocos2d::Vec2(visible.getMidX(), visible.getMidY()));
        if (!QuicklyUntil(
                [this] { return GuessingScreen() && GuessingScreen()->getControls()->isDrawingComplete(); },
                900)) {
            return false;
        }
        TapOn(GuessingScreen()->getControls()->getPassButton());
        return FramesUntil([this] { return GiveUpNode() != nullptr; }, 30);
    }
    cocos2d::Node* GiveUpNode() { return InScene("giveuppopup"); }
    // The question before a game of the list is deleted, over the main screen.
    bool Delete() {
        if (!BackToMain()) return false;
        DeleteConfirmationPopup* popup = DeleteConfirmationPopup::create();
        if (popup == nullptr) return false;
        director()->getRunningScene()->addChild(popup, 5, 10);
        deletePopup = popup;
        return true;
    }
    cocos2d::Node* DeleteNode() { return deletePopup; }
    GameStartingScene* Starting() const { return dynamic_cast<GameStartingScene*>(TopScreen()); }
    // The game-starting screen as the server's refusals leave it.
    bool Starts() {
        if (deletePopup != nullptr) deletePopup->removeFromParent();
        deletePopup = nullptr;
        Board()->setState(GameboardModel::STATE_GAME_START, false, true);
        return Settled() && Starting() != nullptr;
    }
    bool GameExists() {
        if (!Starts()) return false;
        Starting()->OnGameStartGameExists(nullptr);
        return true;
    }
    bool UserNotFound() {
        Starting()->OnGameStartUserNotFound(nullptr);
        return true;
    }
    bool TooManyGames() {
        Starting()->OnGameStartCantTooManyGames(nullptr);
        return true;
    }

    cocos2d::Node* deletePopup = nullptr;
};

const std::vector<ScreenRow<BoardScreens>>& BoardScreens::Rows() {
    using B = BoardScreens;
    static const std::vector<ScreenRow<BoardScreens>> rows = {
        {"word_refresh_popup", &B::WordRefresh, &B::RefreshNode, nullptr},
        {"give_up_popup", &B::GiveUp, &B::GiveUpNode, nullptr},
        {"delete_game_popup", &B::Delete, &B::DeleteNode, nullptr},
        {"game_starting_game_exists", &B::GameExists, nullptr, nullptr},
        {"game_starting_user_not_found", &B::UserNotFound, nullptr, nullptr},
        {"game_starting_too_many_games", &B::TooManyGames, nullptr, nullptr},
    };
    return rows;
}

TEST_P(BoardScreens, AreReachableReadableAndLookAsBefore) {
    LaunchAt(GetParam());
    AuditRows(Rows());
}

INSTANTIATE_TEST_SUITE_P(Sizes, BoardScreens, ::testing::ValuesIn(SupportedWindows()), sizeTestName);

}  // namespace
}  // namespace gametest
