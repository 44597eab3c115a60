/*
 * Checks a container sprite that passes its opacity on to its children and draws nothing of its
 * own. The first test reads opacities straight from the nodes and needs no scene; the other two
 * put the container in the scene, step a frame and read pixels back. The children are red 40 x 40
 * squares, so a faded or undrawn one shows as the black background.
 */
#include "game/ui/SpriteWithInheritedOpacity.h"

#include <gtest/gtest.h>

#include "2d/Sprite.h"
#include "game/ui/ArtFixture.h"

using namespace cocos2d;

namespace {

class SpriteWithInheritedOpacityTest : public gametest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        frame("red.png", 40, 40, 255, 0, 0);
    }
    Sprite* red() {
        Sprite* sprite = Sprite::createWithSpriteFrameName("red.png");
        // Positions then name the lower left corner, which keeps the pixel coordinates below
        // simple.
        sprite->setAnchorPoint(Vec2::ZERO);
        return sprite;
    }
};

TEST_F(SpriteWithInheritedOpacityTest, AChildAddedAfterAFadeStartsAtTheContainersOpacity) {
    auto* container = SpriteWithInheritedOpacity::create();
    container->setOpacity(128);
    Sprite* plain = red();
    container->addChild(plain);
    EXPECT_EQ(plain->getOpacity(), 128);

    Sprite* ordered = red();
    container->addChild(ordered, 3);
    EXPECT_EQ(ordered->getOpacity(), 255);  // only the one-argument form copies at once
    // A child added with a z-order keeps its own opacity only until the container's next
    // setOpacity, which overwrites it.
    container->setOpacity(64);
    EXPECT_EQ(ordered->getOpacity(), 64);
    EXPECT_EQ(container->getOpacity(), 64);
}

TEST_F(SpriteWithInheritedOpacityTest, NestedContainersFadeTheirGrandchildrenOnScreen) {
    auto* outer = SpriteWithInheritedOpacity::create();
    auto* left = SpriteWithInheritedOpacity::create();
    auto* right = SpriteWithInheritedOpacity::create();
    Sprite* a = red();
    Sprite* b = red();
    b->setPosition(Vec2(100, 0));
    left->addChild(a);
    right->addChild(b);
    outer->addChild(left);
    outer->addChild(right);
    outer->setPosition(Vec2(50, 50));
    scene()->addChild(outer);

    stepFrame();
    cctest::RgbaImage shown = readFrame();
    // Centres of the two squares: 50 + 20 = 70 for the left one and 50 + 100 + 20 = 170 for the
    // right one.
    EXPECT_TRUE(isColor(shown, 70, 70, 255, 0, 0));
    EXPECT_TRUE(isColor(shown, 170, 70, 255, 0, 0));

    // Set on the outermost node only; the squares are two levels down, so the inner containers
    // have to pass it on.
    outer->setOpacity(0);
    stepFrame();
    cctest::RgbaImage faded = readFrame();
    EXPECT_TRUE(isColor(faded, 70, 70, 0, 0, 0));
    EXPECT_TRUE(isColor(faded, 170, 70, 0, 0, 0));
}

TEST_F(SpriteWithInheritedOpacityTest, TheContainerNeverDrawsItsOwnTexture) {
    auto* container = SpriteWithInheritedOpacity::create();
    container->setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("red.png"));
    container->setAnchorPoint(Vec2::ZERO);
    container->setPosition(Vec2(10, 10));
    scene()->addChild(container);
    stepFrame();
    // The frame would cover 10 to 50 both ways, so (30, 30) is its centre and would be red if it
    // were drawn.
    EXPECT_TRUE(isColor(readFrame(), 30, 30, 0, 0, 0));
}

}  // namespace
