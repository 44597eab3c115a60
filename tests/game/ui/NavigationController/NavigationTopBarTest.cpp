// The navigation top bar's parts and the sliding of its balance strip on scripted frames.
#include "game/ui/NavigationController/NavigationTopBar.h"

#include <gtest/gtest.h>

#include "game/ui/BalanceInfoBar.h"
#include "game/ui/BundleUIFixture.h"

namespace {

class NavigationTopBarTest : public BundleUIFixture {
protected:
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 60) stepFrame();
    }
};

TEST_F(NavigationTopBarTest, ANewBarIsAsWideAsTheWindowWithTheStripShown) {
    NavigationTopBar* bar = NavigationTopBar::create();
    ASSERT_NE(bar, nullptr);
    const float mainHeight = bar->getMainBar()->getContentSize().height;
    const float infoHeight = bar->getInfoBar()->getContentSize().height;
    EXPECT_EQ(bar->getContentSize(), cocos2d::Size(480, mainHeight + infoHeight));
    EXPECT_TRUE(bar->getIsInfoBarShown());
    EXPECT_FLOAT_EQ(bar->getInfoBar()->getPositionY(), infoHeight);
    EXPECT_NE(bar->getMainBar()->getChildByTag(NavigationTopBar::kBackgroundTag), nullptr);
    EXPECT_FLOAT_EQ(
        bar->getMainBar()->getChildByTag(NavigationTopBar::kBackgroundTag)->getBoundingBox().size.width, 480);
}

TEST_F(NavigationTopBarTest, HidingTwiceMovesTheStripOnceAndShowingStopsAHideUnderWay) {
    NavigationTopBar* bar = NavigationTopBar::create();
    scene()->addChild(bar);
    const float infoHeight = bar->getInfoBar()->getContentSize().height;
    bar->hideInfoBar(false);
    bar->hideInfoBar(false);
    EXPECT_FLOAT_EQ(bar->getInfoBar()->getPositionY(), 2 * infoHeight);
    EXPECT_FALSE(bar->getIsInfoBarShown());

    bar->showInfoBar(false);
    bar->hideInfoBar(true);
    stepFrame();
    bar->showInfoBar(true);
    run(0.15f);
    EXPECT_FLOAT_EQ(bar->getInfoBar()->getPositionY(), infoHeight);
    EXPECT_TRUE(bar->getIsInfoBarShown());
}

}  // namespace
