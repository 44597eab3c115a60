/*
 * Checks a sprite that asks a bridge for a picture and stays empty until the bridge reports a file
 * for it. Place() creates the sprite, which sends its request at once; the test then plays the
 * bridge's part with Report(), and the sprite answers through loadFinished during that call.
 * Listeners must therefore be connected before the report. CentrePixel() draws a frame and shows
 * what really reached the screen. The first sprite of a test is expected to get request id 1,
 * which the reports name as text.
 */
#include "game/ui/CCUISpriteAsync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "game/ui/ImageBridgeFixture.h"
#include "support/EngineGLTest.h"
#include "support/TempFolder.h"

namespace gametest {
namespace {

// The frame where nothing was drawn: the director clears to opaque black.
const std::vector<int> kBackground{0, 0, 0, 255};

// Records what a sprite's completion signal reported.
class Listener {
public:
    void OnFinished(bool loaded) { reports.push_back(loaded); }
    std::vector<bool> reports;
};

class CCUISpriteAsyncTest : public cctest::EngineGLTest {
protected:
    // The bridge goes in before any sprite can send a request. The director takes a new scene only
    // at the next frame, hence the step before sprites are added.
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        ImageBridge::Get().Install();
        scene = cocos2d::Scene::create();
        director()->runWithScene(scene);
        stepFrame();
        red = folder.write("red.png", SolidPng(255, 0, 0));
        blue = folder.write("blue.png", SolidPng(0, 0, 255));
    }
    // Sprites go first, while the bridge they asked is still installed. One test uninstalls the
    // bridge itself, so Uninstall() must stand a second call.
    void TearDown() override {
        scene->removeAllChildren();
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        ImageBridge::Uninstall();
        cctest::EngineGLTest::TearDown();
    }

    // A sprite in the middle of the frame, blown up so that its pixels are easy to find.
    CCUISpriteAsync* Place(int thumbnailWidth = 0, int thumbnailHeight = 0) {
        // The caller borrows the pointer: the scene keeps the sprite alive. With both sizes 0 the
        // reported file itself is shown.
        CCUISpriteAsync* sprite = CCUISpriteAsync::createAsync("http://pictures/p.png", thumbnailWidth, thumbnailHeight);
        if (sprite == nullptr) return nullptr;
        sprite->setPosition(240, 160);
        sprite->setScale(10);
        scene->addChild(sprite);
        return sprite;
    }

    std::vector<int> CentrePixel() {
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        // Four bytes make a pixel, and rows follow one another. In a 480 wide frame the offset is
        // (160 x 480 + 240) x 4 = 308160. Row 160 of 320 is the middle, so it hits the sprite
        // whichever end the rows are counted from.
        const size_t at = (static_cast<size_t>(160) * frame.width + 240) * 4;
        return {frame.pixels[at], frame.pixels[at + 1], frame.pixels[at + 2], frame.pixels[at + 3]};
    }

    cocos2d::Scene* scene = nullptr;
    cctest::TempFolder folder;
    std::string red;
    std::string blue;
};

TEST_F(CCUISpriteAsyncTest, DrawsNothingUntilItsFileIsReported) {
    CCUISpriteAsync* sprite = Place();
    ASSERT_NE(sprite, nullptr);
    Listener listener;
    sprite->loadFinished.Connect(&listener, &Listener::OnFinished);
    // Connecting twice still reports once.
    sprite->loadFinished.Connect(&listener, &Listener::OnFinished);
    EXPECT_EQ(ImageBridge::Get().loads, std::vector<std::string>{"http://pictures/p.png"});
    EXPECT_EQ(CentrePixel(), kBackground);

    // A report for another request leaves it waiting.
    ImageBridge::Get().Report(ImageBridge::Ready("2", blue));
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_EQ(CentrePixel(), kBackground);

    ImageBridge::Get().Report(ImageBridge::Ready("1", red));
    EXPECT_EQ(listener.reports, std::vector<bool>{true});
    EXPECT_TRUE(sprite->isLoaded());
    EXPECT_EQ(CentrePixel(), (std::vector<int>{255, 0, 0, 255}));

    // Once done it no longer listens.
    ImageBridge::Get().Report("not json");
    // The same text ends a waiting sprite with false, as the failure cases below check, so a
    // sprite still listening would have added a second report.
    EXPECT_EQ(listener.reports, std::vector<bool>{true});
}

// The signal's true says that the bridge named a file, not that a picture was read from it; only
// isLoaded() tells that.
TEST_F(CCUISpriteAsyncTest, ReportedFileThatIsMissingStillFinishes) {
    CCUISpriteAsync* sprite = Place();
    Listener listener;
    sprite->loadFinished.Connect(&listener, &Listener::OnFinished);
    ImageBridge::Get().Report(ImageBridge::Ready("1", folder.path() + "gone.png"));
    EXPECT_EQ(listener.reports, std::vector<bool>{true});
    EXPECT_FALSE(sprite->isLoaded());
    EXPECT_EQ(CentrePixel(), kBackground);
}

TEST_F(CCUISpriteAsyncTest, OpacitySetWhileWaitingHoldsOnceShown) {
    CCUISpriteAsync* sprite = Place();
    sprite->setOpacity(128);
    ImageBridge::Get().Report(ImageBridge::Ready("1", red));
    EXPECT_EQ(sprite->getOpacity(), 128);
}

TEST_F(CCUISpriteAsyncTest, ThumbnailComesFromTheBridge) {
    ImageBridge::Get().thumbnailPath = blue;
    CCUISpriteAsync* sprite = Place(8, 6);
    // The sprite learns the file's path from this report and asks for the thumbnail during it, so
    // thumbnailPath has to be set by now. Blue on screen proves that the thumbnail, not the
    // reported red file, is drawn.
    ImageBridge::Get().Report(ImageBridge::Ready("1", red));
    EXPECT_EQ(ImageBridge::Get().thumbnails, std::vector<std::string>{red + " 8x6"});
    EXPECT_TRUE(sprite->isLoaded());
    EXPECT_EQ(CentrePixel(), (std::vector<int>{0, 0, 255, 255}));
}

TEST_F(CCUISpriteAsyncTest, WithTheProgramsOwnBridgeItStaysEmpty) {
    // The built-in bridge takes every load under id 0 and never reports back.
    ImageBridge::Uninstall();
    CCUISpriteAsync* sprite = Place();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getRequestId(), 0);
    EXPECT_FALSE(sprite->isLoaded());
    EXPECT_EQ(CentrePixel(), kBackground);
}

// The sprite is not put in a scene, so clearing the pool destroys it. One report names its id and
// the other is a failure meant for whoever waits; the test passes if neither reaches the dead
// object.
TEST_F(CCUISpriteAsyncTest, ReleasedSpriteIsNoLongerReached) {
    CCUISpriteAsync* sprite = CCUISpriteAsync::createAsync("http://pictures/p.png", 0, 0);
    ASSERT_NE(sprite, nullptr);
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    ImageBridge::Get().Report(ImageBridge::Ready("1", red));
    ImageBridge::Get().Report("{}");
}

// A node in the scene that watches a sprite's signal (holding the sprite while it does); the scene is
// its only owner. Its handler can take another node out of the scene, which destroys that node.
class Watcher : public cocos2d::Node {
public:
    static Watcher* Watch(cocos2d::Scene* scene, CCUISpriteAsync* sprite, std::vector<int>* calls, int id) {
        auto* watcher = new Watcher(sprite, calls, id);
        watcher->autorelease();
        scene->addChild(watcher);
        sprite->loadFinished.Connect(watcher, &Watcher::OnFinished);
        return watcher;
    }
    ~Watcher() override {
        // Disconnecting comes before the release, which may destroy the sprite and its signal with
        // it.
        _sprite->loadFinished.Disconnect(this, &Watcher::OnFinished);
        _sprite->release();
    }
    void OnFinished(bool) {
        _calls->push_back(_id);
        if (victim != nullptr) victim->removeFromParent();
    }
    // Not owned. Once removed from the scene the node may be gone and this pointer stale, so the
    // handler must not run again with it set.
    cocos2d::Node* victim = nullptr;

private:
    Watcher(CCUISpriteAsync* sprite, std::vector<int>* calls, int id) : _sprite(sprite), _calls(calls), _id(id) {
        _sprite->retain();
    }
    CCUISpriteAsync* _sprite;
    std::vector<int>* _calls;
    int _id;
};

// The failure report reaches every waiting sprite through one post; a handler of the first takes the
// second sprite away, and the post must not call it any more.
TEST_F(CCUISpriteAsyncTest, ASpriteDestroyedByAnotherOnesHandlerIsNotCalled) {
    CCUISpriteAsync* first = Place();
    CCUISpriteAsync* second = Place();
    std::vector<int> calls;
    Watcher::Watch(scene, first, &calls, 1)->victim = second;
    // Until the pool lets go, the nodes have a second owner and removal from the scene would not
    // destroy them. The child count is compared with its earlier value, whatever else the scene
    // holds.
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    const ssize_t children = scene->getChildrenCount();

    ImageBridge::Get().Report("{}");
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_EQ(scene->getChildrenCount(), children - 1);
}

// The second watcher's destructor disconnects it while the signal is still calling its handlers.
// The sprite itself survives, held by the scene and the first watcher.
TEST_F(CCUISpriteAsyncTest, AWatcherDestroyedByAnEarlierHandlerIsNotCalled) {
    CCUISpriteAsync* sprite = Place();
    std::vector<int> calls;
    Watcher* first = Watcher::Watch(scene, sprite, &calls, 1);
    first->victim = Watcher::Watch(scene, sprite, &calls, 2);
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    const ssize_t children = scene->getChildrenCount();

    ImageBridge::Get().Report(ImageBridge::Ready("1", red));
    EXPECT_EQ(calls, std::vector<int>{1});
    EXPECT_EQ(scene->getChildrenCount(), children - 1);
}

struct FailureReport {
    const char* name;
    const char* message;
};

class CCUISpriteAsyncFailureTest : public CCUISpriteAsyncTest, public ::testing::WithParamInterface<FailureReport> {};

// The report names neither sprite, yet one call ends both with false.
TEST_P(CCUISpriteAsyncFailureTest, EndsEveryWaitingSprite) {
    Listener first;
    Listener second;
    Place()->loadFinished.Connect(&first, &Listener::OnFinished);
    Place()->loadFinished.Connect(&second, &Listener::OnFinished);
    ImageBridge::Get().Report(GetParam().message);
    EXPECT_EQ(first.reports, std::vector<bool>{false});
    EXPECT_EQ(second.reports, std::vector<bool>{false});
    EXPECT_EQ(CentrePixel(), kBackground);
}

// In the last case the id has the right value but is a number; it must be a string, so this too
// counts as a failure.
INSTANTIATE_TEST_SUITE_P(Reports, CCUISpriteAsyncFailureTest,
                         ::testing::Values(FailureReport{"NotJson", "not json"},
                                           FailureReport{"NotAnObject", R"(["1","/x.png"])"},
                                           FailureReport{"NoPath", R"({"pid":"1"})"},
                                           FailureReport{"NoId", R"({"localPath":"/x.png"})"},
                                           FailureReport{"EmptyId", R"({"pid":"","localPath":"/x.png"})"},
                                           FailureReport{"NumberId", R"({"pid":1,"localPath":"/x.png"})"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ids that only look like this sprite's 1 once cut down to an int or read up to the first non-digit.
struct ForeignId {
    const char* name;
    const char* pid;
};

class CCUISpriteAsyncForeignIdTest : public CCUISpriteAsyncTest, public ::testing::WithParamInterface<ForeignId> {};

// A well-formed report with a foreign id must neither finish nor fail the sprite, so the true
// report that follows is the only one heard.
TEST_P(CCUISpriteAsyncForeignIdTest, LeavesTheSpriteWaiting) {
    CCUISpriteAsync* sprite = Place();
    ASSERT_EQ(sprite->getRequestId(), 1);
    Listener listener;
    sprite->loadFinished.Connect(&listener, &Listener::OnFinished);
    ImageBridge::Get().Report(ImageBridge::Ready(GetParam().pid, red));
    EXPECT_TRUE(listener.reports.empty());
    EXPECT_EQ(CentrePixel(), kBackground);

    ImageBridge::Get().Report(ImageBridge::Ready("1", red));
    EXPECT_EQ(listener.reports, std::vector<bool>{true});
}

// 4294967297 is 2^32 + 1 and -4294967295 is -2^32 + 1, so the low 32 bits of both are 1. The last
// one reads as 1 if parsing stops at the x.
INSTANTIATE_TEST_SUITE_P(Ids, CCUISpriteAsyncForeignIdTest,
                         ::testing::Values(ForeignId{"WrapsAroundToOne", "4294967297"},
                                           ForeignId{"NegativeWrapsToOne", "-4294967295"},
                                           ForeignId{"TrailingText", "1x"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
