#include "PanelFixture.h"

#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/CustomButton.h"
#include "game/view/panels/ColorSelectPanel.h"

using panelstest::PanelFixture;

namespace {

class ColorSelectPanelShopTest : public PanelFixture {};

// The palette's "+" marks the board to resume and opens the bomb shop; back returns to the board with
// the mark still set, for the board to clear when it shows again.
TEST_F(ColorSelectPanelShopTest, PlusMarksTheBoardToResumeAndOpensTheBombShop) {
    gameboard->setController(GameboardModel::STATE_BOMB_SHOP, new AbstractGameboardController());
    gameboard->setController(GameboardModel::STATE_DRAWING, new AbstractGameboardController());
    gameboard->setState(GameboardModel::STATE_DRAWING, false, false);
    ColorSelectPanel* panel = ColorSelectPanel::create();
    scene()->addChild(panel);
    stepFrame();
    tapAt(centre(panel->getPlusButton()));
    stepFrame();
    EXPECT_TRUE(gameboard->getReturningFromShop());
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_BOMB_SHOP);
    gameboard->navigateBack();
    stepFrame();
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_DRAWING);
    EXPECT_TRUE(gameboard->getReturningFromShop()) << "the board clears it when shown again";
}

}  // namespace
