// The launched game's window given another size by the window manager (maximised on a wide screen,
// larger at its shape, turned narrow and tall): the main screen was laid out once for the launch, so
// every control must still lie inside the window, and a finger aimed at one through the window reaches
// it.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "MainScene.h"
#include "ScreenAuditFixture.h"
#include "TitleBar.h"
#include "game/ui/CustomButton.h"
#include "base/Director.h"
#include "platform/linux/GLViewImpl.h"
#include "support/InjectedInput.h"

namespace gametest {
namespace {

struct ResizedWindow {
    const char* name;
    int width;
    int height;
};

class ResizedWindowTest : public ScreenAuditFixture, public ::testing::WithParamInterface<ResizedWindow> {
protected:
    // How world points land on the window now, from its bottom left.
    screenaudit::Window WindowNow(int width, int height) const {
        screenaudit::Window w;
        w.visible = glView()->getVisibleRect();
        w.scaleX = glView()->getScaleX();
        w.scaleY = glView()->getScaleY();
        w.viewport = glView()->getViewPortRect().origin;
        w.frameWidth = width;
        w.frameHeight = height;
        return w;
    }
    static cocos2d::Vec2 InWindow(const screenaudit::Window& w, const cocos2d::Vec2& world) {
        return cocos2d::Vec2(world.x * w.scaleX + w.viewport.x, world.y * w.scaleY + w.viewport.y);
    }
    std::set<std::string> ControlNames(const screenaudit::Window& w) const {
        std::set<std::string> names;
        for (const auto& control : screenaudit::controlsUnder(director()->getRunningScene(), w)) {
            names.insert(control.name);
        }
        return names;
    }
};

TEST_P(ResizedWindowTest, EveryControlOfTheMainScreenStaysInsideAndTheTitleBarAnswersATap) {
    const ResizedWindow& resized = GetParam();
    LaunchAt({960, 640});
    for (int i = 0; i < 3; ++i) stepFrame();
    const std::set<std::string> atLaunch = ControlNames(WindowNow(960, 640));
    ASSERT_FALSE(atLaunch.empty());

    setFrameSize(resized.width, resized.height);  // heard at the next poll, as the window manager's resize
    for (int i = 0; i < 3; ++i) stepFrame();
    const screenaudit::Window w = WindowNow(resized.width, resized.height);
    // What the screens show of the design, and so every control on it, lies inside the window.
    const cocos2d::Vec2 low = InWindow(w, w.visible.origin);
    const cocos2d::Vec2 high = InWindow(w, cocos2d::Vec2(w.visible.getMaxX(), w.visible.getMaxY()));
    EXPECT_GE(low.x, -0.01f);
    EXPECT_GE(low.y, -0.01f);
    EXPECT_LE(high.x, resized.width + 0.01f);
    EXPECT_LE(high.y, resized.height + 0.01f);
    EXPECT_EQ(ControlNames(w), atLaunch) << "no control is lost or cut off";

    // The settings button of the title bar, aimed at through the window, opens the settings.
    auto* main = dynamic_cast<MainScene*>(TopScreen());
    ASSERT_NE(main, nullptr);
    const cocos2d::Vec2 aim = InWindow(w, CentreOf(main->getTitleBar()->getRightButton()));
    cctest::InjectedInput(gl()).tap(aim.x, aim.y);
    EXPECT_TRUE(FramesUntil(
        [this] { return director()->getRunningScene()->getChildByTag(TitleBar::kMenuTag) != nullptr; }, 60));
}

INSTANTIATE_TEST_SUITE_P(Windows, ResizedWindowTest,
                         ::testing::Values(ResizedWindow{"Maximised1920x1080", 1920, 1080},
                                           ResizedWindow{"Larger1440x960", 1440, 960},
                                           ResizedWindow{"Narrow640x960", 640, 960}),
                         [](const ::testing::TestParamInfo<ResizedWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
