#include "PanelFixture.h"

#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/CustomButton.h"
#include "game/view/panels/ColorSelectPanel.h"
#include "game/view/panels/ColorShopStandInController.h"

using panelstest::PanelFixture;

namespace {

class ColorShopStandInTest : public PanelFixture {};

TEST_F(ColorShopStandInTest, PlusLeavesTheBoardForTheStandInAndBackReturnsWithTheFlagLeftSet) {
    auto* shop = new ColorShopStandInController();
    gameboard->setController(GameboardModel::STATE_BOMB_SHOP, shop);
    gameboard->setController(GameboardModel::STATE_DRAWING, new AbstractGameboardController());
    gameboard->setState(GameboardModel::STATE_DRAWING, false, false);
    ColorSelectPanel* panel = ColorSelectPanel::create();
    scene()->addChild(panel);
    stepFrame();
    tapAt(centre(panel->getPlusButton()));
    // cocos2d swaps the running scene at the start of a frame, so a step is needed before the
    // scene is checked, here and after onBack.
    stepFrame();
    EXPECT_TRUE(gameboard->getReturningFromShop());
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_BOMB_SHOP);
    // Without this check two null scenes would compare equal below.
    ASSERT_NE(shop->getScene(), nullptr);
    EXPECT_EQ(director()->getRunningScene(), shop->getScene());
    // The stand-in says so in the middle of a white screen, dark text on it.
    shop->onBack();
    stepFrame();
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_DRAWING);
    EXPECT_EQ(director()->getRunningScene(), scene());
    EXPECT_TRUE(gameboard->getReturningFromShop()) << "the board clears it when shown again";
}

}  // namespace
