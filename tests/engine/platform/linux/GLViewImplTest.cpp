#include "platform/linux/GLViewImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "support/EngineGLTest.h"
#include "support/InjectedInput.h"

using namespace cocos2d;

namespace {

struct WindowCase {
    const char* name;
    int width;
    int height;
};

// A window the game launched at 960 x 640 (the 480 x 320 design without borders, as the launch sets it)
// that the window manager then gives another size: maximised on a wide screen, larger at the launch
// shape, or turned narrow and tall.
class WindowResizeTest : public cctest::EngineGLTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    static constexpr float kSide = 40;

    // Squares of their own colours along the edges, in the corners and in the middle of what the
    // window shows; each notes the touches that begin on it.
    void placeControls() {
        const Rect visible = glView()->getVisibleRect();
        auto* scene = Scene::create();
        const float xs[] = {visible.getMinX(), visible.getMidX() - kSide / 2, visible.getMaxX() - kSide};
        const float ys[] = {visible.getMinY(), visible.getMidY() - kSide / 2, visible.getMaxY() - kSide};
        for (float y : ys) {
            for (float x : xs) {
                const int index = static_cast<int>(controls.size());
                const Color4B colour(static_cast<GLubyte>(40 + 20 * index), static_cast<GLubyte>(200 - 15 * index),
                                     static_cast<GLubyte>(index % 2 ? 255 : 90), 255);
                auto* square = LayerColor::create(colour, kSide, kSide);
                square->setPosition(x, y);
                scene->addChild(square);
                controls.push_back({square, colour});
                auto* listener = EventListenerTouchOneByOne::create();
                listener->onTouchBegan = [this, square, index](Touch* touch, Event*) {
                    if (!square->getBoundingBox().containsPoint(touch->getLocation())) return false;
                    hits.push_back(index);
                    return true;
                };
                director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, square);
            }
        }
        director()->runWithScene(scene);
    }

    // The control's rectangle in window pixels, from the bottom left.
    Rect inWindow(const Node* control) const {
        const Rect world = control->getBoundingBox();
        const Rect& viewport = glView()->getViewPortRect();
        return Rect(world.origin.x * glView()->getScaleX() + viewport.origin.x,
                    world.origin.y * glView()->getScaleY() + viewport.origin.y,
                    world.size.width * glView()->getScaleX(), world.size.height * glView()->getScaleY());
    }

    struct Control {
        Node* node;
        Color4B colour;
    };
    std::vector<Control> controls;
    std::vector<int> hits;
};

// Every control stays inside the window, is drawn where it stands and answers a finger aimed at it.
TEST_P(WindowResizeTest, EveryControlStaysInsideTheWindowAndAnswersATap) {
    const WindowCase& c = GetParam();
    setFrameSize(960, 640);
    surface()->layoutSubviews();
    glView()->setFrameSize(960, 640);
    glView()->setDesignResolutionSize(480, 320, ResolutionPolicy::NO_BORDER);
    const Rect launchVisible = glView()->getVisibleRect();
    placeControls();
    stepFrame();

    setFrameSize(c.width, c.height);  // the next poll hears of it, as of the window manager's resize
    stepFrame();
    stepFrame();
    EXPECT_TRUE(glView()->getVisibleRect().equals(launchVisible)) << "the screens keep what they were laid out for";
    const cctest::RgbaImage frame = readFrame();
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);

    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        const Rect r = inWindow(controls[i].node);
        EXPECT_GE(r.getMinX(), 0);
        EXPECT_GE(r.getMinY(), 0);
        EXPECT_LE(r.getMaxX(), c.width);
        EXPECT_LE(r.getMaxY(), c.height);
        const int x = static_cast<int>(r.getMidX());
        const int y = static_cast<int>(r.getMidY());
        if (x < 0 || y < 0 || x >= c.width || y >= c.height) continue;
        const uint8_t* drawn = frame.at(x, c.height - 1 - y);
        EXPECT_EQ((std::vector<int>{drawn[0], drawn[1], drawn[2]}),
                  (std::vector<int>{controls[i].colour.r, controls[i].colour.g, controls[i].colour.b}));
        hits.clear();
        cctest::InjectedInput(gl()).tap(static_cast<float>(x), static_cast<float>(y));
        stepFrame();
        EXPECT_EQ(hits, std::vector<int>{static_cast<int>(i)});
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowResizeTest,
                         ::testing::Values(WindowCase{"Launch960x640", 960, 640},
                                           WindowCase{"Maximised1920x1080", 1920, 1080},
                                           WindowCase{"Larger1440x960", 1440, 960},
                                           WindowCase{"Narrow640x960", 640, 960}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

}  // namespace
