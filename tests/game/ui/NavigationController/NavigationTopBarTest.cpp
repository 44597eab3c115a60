// The navigation top bar's parts and the sliding of its balance strip on scripted frames.
#include "game/ui/NavigationController/NavigationTopBar.h"

#include <gtest/gtest.h>

#include <string>

#include "BundleFrame.h"
#include "game/ui/BalanceInfoBar.h"
#include "game/ui/BundleUIFixture.h"

namespace {

class NavigationTopBarTest : public BundleUIFixture {
protected:
    // Steps frames, counted as 1/60 s each, until the asked time has passed: 0.15 takes about
    // nine, and zero or less takes none.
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
    // The shown strip sits at one strip height. The hiding test expects twice that, so hiding
    // lifts the strip by its own height.
    EXPECT_FLOAT_EQ(bar->getInfoBar()->getPositionY(), infoHeight);
    EXPECT_NE(bar->getMainBar()->getChildByTag(NavigationTopBar::kBackgroundTag), nullptr);
    EXPECT_FLOAT_EQ(
        bar->getMainBar()->getChildByTag(NavigationTopBar::kBackgroundTag)->getBoundingBox().size.width, 480);
}

// A bundle without the bar's art: the bar is still built as wide as the window, its balance strip
// shows under the top edge and slides, and the log names the missing frame.
TEST_F(NavigationTopBarTest, WithoutItsArtTheBarStillStandsAndTheLogNamesTheFrame) {
    loadSheetsWithout("UIAtlas.plist");
    // The frame is reported while the bar is being built, so the capture has to surround create().
    // It ends before the first ASSERT, which could otherwise return with stdout still captured.
    testing::internal::CaptureStdout();
    NavigationTopBar* bar = NavigationTopBar::create();
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(log.find("'UIAtlas/NavBar-Bg.png'"), std::string::npos) << log;
    EXPECT_FLOAT_EQ(bar->getMainBar()->getContentSize().width, 480);
    EXPECT_FLOAT_EQ(bar->getMainBar()->getContentSize().height, BundleFrame::kPlaceholderPoints);
    EXPECT_NE(bar->getMainBar()->getChildByTag(NavigationTopBar::kBackgroundTag), nullptr);

    // Anchored by its top centre at (240, 320), the 480 wide bar spans the window and touches its
    // upper edge.
    bar->setAnchorPoint(cocos2d::Vec2(0.5f, 1.0f));
    bar->setPosition(240, 320);
    scene()->addChild(bar);
    stepFrame();
    const float infoHeight = bar->getInfoBar()->getContentSize().height;
    EXPECT_EQ(bar->getContentSize(), cocos2d::Size(480, BundleFrame::kPlaceholderPoints + infoHeight));
    // Half a strip height below the window's top: a strip 20 high would be sampled at y 310. Black
    // there means the strip no longer covers the point.
    const int stripY = static_cast<int>(320 - infoHeight * 0.5f);
    EXPECT_FALSE(isColor(readFrame(), 470, stripY, 0, 0, 0));

    bar->hideInfoBar(true);
    run(0.15f);
    EXPECT_TRUE(isColor(readFrame(), 470, stripY, 0, 0, 0));
    bar->showInfoBar(false);
    EXPECT_FLOAT_EQ(bar->getInfoBar()->getPositionY(), infoHeight);
}

TEST_F(NavigationTopBarTest, HidingTwiceMovesTheStripOnceAndShowingStopsAHideUnderWay) {
    NavigationTopBar* bar = NavigationTopBar::create();
    scene()->addChild(bar);
    const float infoHeight = bar->getInfoBar()->getContentSize().height;
    bar->hideInfoBar(false);
    // A second shift would leave the strip at three heights instead of two.
    bar->hideInfoBar(false);
    EXPECT_FLOAT_EQ(bar->getInfoBar()->getPositionY(), 2 * infoHeight);
    EXPECT_FALSE(bar->getIsInfoBarShown());

    bar->showInfoBar(false);
    bar->hideInfoBar(true);
    // One frame leaves the hide partway. If showing did not stop it, the two movements would
    // compete and the strip could end away from its shown place.
    stepFrame();
    bar->showInfoBar(true);
    run(0.15f);
    EXPECT_FLOAT_EQ(bar->getInfoBar()->getPositionY(), infoHeight);
    EXPECT_TRUE(bar->getIsInfoBarShown());
}

}  // namespace
