// The blocker over a running scene: its image covers the view, and a tap on it is reported once and
// reaches nothing below.
#include "game/ui/BlockerNode.h"

#include <gtest/gtest.h>

#include <string>

#include "2d/LayerColor.h"
#include "2d/Sprite.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "game/ui/BundleUIFixture.h"

namespace {

// Counts the blocker's notifications.
class ClickCounter : public cocos2d::Ref {
public:
    // The notification centre keeps a plain pointer to its target and does not retain it, so the
    // constructor's registration has to be paired with the removal in the destructor. The null
    // sender means a post from any sender is heard.
    ClickCounter() {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, callfuncO_selector(ClickCounter::onClick), BlockerNode::kClickedNotification, nullptr);
    }
    // The counters live on the test's stack. Left registered, the centre would call into a dead
    // object at the next post.
    ~ClickCounter() override {
        cocos2d::__NotificationCenter::getInstance()->removeObserver(this, BlockerNode::kClickedNotification);
    }
    void onClick(cocos2d::Ref*) { ++clicks; }

    int clicks = 0;
};

class BlockerNodeTest : public BundleUIFixture {
protected:
    // A blue layer over the whole scene that counts the touches reaching it.
    void addBlueLayerCounting(int& touches) {
        // Created from a colour alone, the layer takes the size of the window, so a touch at any
        // point would land on it.
        auto* below = cocos2d::LayerColor::create(cocos2d::Color4B(0, 0, 255, 255));
        scene()->addChild(below);
        auto* listener = cocos2d::EventListenerTouchOneByOne::create();
        // The counter is captured by reference: the caller's variable has to live for as long as
        // touches are sent. Only the beginning of a touch counts, so a tap adds one.
        listener->onTouchBegan = [&touches](cocos2d::Touch*, cocos2d::Event*) {
            ++touches;
            return true;
        };
        // Scene-graph priority offers a touch to the node drawn on top first. The layer is
        // therefore asked only when nothing above it has swallowed the touch.
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    }
};

struct ImageCase {
    const char* name;
    const char* frame;
};

class BlockerImageTest : public BlockerNodeTest, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(BlockerImageTest, TheImageCoversTheViewWhateverItsOwnSize) {
    // The size passed is far from the 480 x 320 view, so the checks below would fail if it, or the
    // image's own size, decided how large the background gets.
    BlockerNode* blocker = BlockerNode::create(GetParam().frame, cocos2d::Size(17, 3), 42);
    ASSERT_NE(blocker, nullptr);
    scene()->addChild(blocker);
    const cocos2d::Rect box = blocker->getBackgroundSprite()->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, 0);
    EXPECT_FLOAT_EQ(box.origin.y, 0);
    EXPECT_FLOAT_EQ(box.size.width, 480);
    EXPECT_FLOAT_EQ(box.size.height, 320);
    EXPECT_EQ(blocker->getContentSize(), cocos2d::Size(480, 320));

    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    // The image reaches every corner of the window (the frame is cleared to black).
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{240, 160}, {0, 0}, {479, 319}, {0, 319}, {479, 0}}) {
        // The sum of the three channels is above 0 for anything but black. The last column and row
        // are 479 and 319, so the samples are the centre and the outermost corner pixels.
        const uint8_t* p = pixel(frame, x, y);
        EXPECT_GT(p[0] + p[1] + p[2], 0) << x << "," << y;
    }

    blocker->showBackground(false);
    stepFrame();
    // With the image hidden, nothing is drawn over the clear colour, so the centre is black again.
    EXPECT_TRUE(isColor(readFrame(), 240, 160, 0, 0, 0));
    blocker->showBackground(true);
    EXPECT_TRUE(blocker->getBackgroundSprite()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Frames, BlockerImageTest,
                         ::testing::Values(ImageCase{"Square", "UIAtlas/ResultsGameLoss-Bg.png"},
                                           ImageCase{"Wide", "UIAtlas/NavBar-Bg.png"}),
                         [](const ::testing::TestParamInfo<ImageCase>& info) { return info.param.name; });

TEST_F(BlockerNodeTest, ATapPostsOneNotificationAndReachesNothingBelow) {
    int touchesBelow = 0;
    addBlueLayerCounting(touchesBelow);
    BlockerNode* blocker = BlockerNode::create("UIAtlas/ResultsGameLoss-Bg.png", cocos2d::Size::ZERO, 0);
    scene()->addChild(blocker);
    ClickCounter counter;

    tap(100, 100);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(touchesBelow, 0);

    // A press and a move post nothing: the count stays at the 1 of the first tap. The cancel then
    // ends the touch and posts like a release, which makes 2.
    down(50, 50);
    move(60, 60);
    EXPECT_EQ(counter.clicks, 1);
    cancel(60, 60);
    EXPECT_EQ(counter.clicks, 2);
    EXPECT_EQ(touchesBelow, 0);

    // With the blocker gone the same tap falls through to the layer, which proves that the zeros
    // above came from the blocker and not from a listener that never worked.
    blocker->removeFromParent();
    tap(100, 100);
    EXPECT_EQ(counter.clicks, 2);
    EXPECT_EQ(touchesBelow, 1);
}

// An image missing from the bundle: the blocker is built with the transparent placeholder, still stops
// every touch, and the log names the frame once however many blockers ask.
TEST_F(BlockerNodeTest, AMissingImageStillBlocksAndIsNamedOnce) {
    int touchesBelow = 0;
    addBlueLayerCounting(touchesBelow);
    // The message is written while the node is being created, so the capture has to enclose both
    // calls.
    testing::internal::CaptureStdout();
    BlockerNode* blocker = BlockerNode::create("UIAtlas/NoSuchBlocker-Bg.png", cocos2d::Size::ZERO, 0);
    BlockerNode* again = BlockerNode::create("UIAtlas/NoSuchBlocker-Bg.png", cocos2d::Size::ZERO, 0);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(blocker, nullptr);
    ASSERT_NE(again, nullptr);
    const std::string line =
        "sprite frame 'UIAtlas/NoSuchBlocker-Bg.png' is missing; a placeholder stands in";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    // The second search starts one character after the first match, so it finds only a further
    // copy of the line. With no first match, npos + 1 wraps to 0 and the whole log is searched
    // again, also without a match.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "told twice\n" << log;

    scene()->addChild(blocker);
    ClickCounter counter;
    tap(100, 100);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(touchesBelow, 0);
    stepFrame();
    EXPECT_TRUE(isColor(readFrame(), 240, 160, 0, 0, 255)) << "the placeholder is transparent";
}

// The screen that listens for the blocker's tap takes the blocker away in its handler; the scene was
// its only owner.
class BlockerRemover : public cocos2d::Ref {
public:
    // The pointer is not retained, so the removal in the handler can drop the last reference while
    // the blocker is still dealing with its tap.
    explicit BlockerRemover(cocos2d::Node* blocker) : _blocker(blocker) {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, callfuncO_selector(BlockerRemover::onClick), BlockerNode::kClickedNotification, nullptr);
    }
    ~BlockerRemover() override {
        cocos2d::__NotificationCenter::getInstance()->removeObserver(this, BlockerNode::kClickedNotification);
    }
    void onClick(cocos2d::Ref*) {
        // The pointer is cleared with the removal, so a later notification does not touch a node
        // that may be gone.
        if (_blocker) _blocker->removeFromParent();
        _blocker = nullptr;
    }

private:
    cocos2d::Node* _blocker;
};

TEST_F(BlockerNodeTest, TheListenerMayRemoveTheBlockerOnItsTap) {
    BlockerNode* blocker = BlockerNode::create("UIAtlas/ResultsGameLoss-Bg.png", cocos2d::Size::ZERO, 0);
    // The tag lets the check below ask the scene whether the node is still there without using the
    // pointer.
    scene()->addChild(blocker, 0, 55);
    // The remover registers before the counter, so the count of 1 also shows that the post still
    // reaches a later observer after the blocker has left the scene.
    BlockerRemover remover(blocker);
    ClickCounter counter;
    tap(100, 100);
    stepFrame();
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(scene()->getChildByTag(55), nullptr);
    tap(100, 100);
    EXPECT_EQ(counter.clicks, 1);
}

}  // namespace
