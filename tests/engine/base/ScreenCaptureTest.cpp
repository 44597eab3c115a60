#include "base/ScreenCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/EngineGLTest.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

USING_NS_CC;

namespace {

std::string toBase64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) |
                           (static_cast<uint8_t>(bytes[i + 1]) << 8) | static_cast<uint8_t>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out += kAlphabet[(n >> shift) & 63];
    }
    if (i + 1 == bytes.size()) {
        const uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

}  // namespace

class ScreenCaptureTest : public cctest::EngineGLTest {
protected:
    // The save runs on a worker of the task pool; its completion reaches the main thread through the
    // scheduler, which the test steps until the callback has run.
    void pumpUntil(const bool& done) {
        while (!done) {
            director()->getScheduler()->update(0);
            std::this_thread::yield();
        }
    }

    Scene* sceneWithSprites() {
        Scene* scene = Scene::create();
        director()->runWithScene(scene);
        const cctest::RgbaImage image = cctest::solidImage(40, 30, 200, 60, 20);
        _folder.write("capture_sprite.png", cctest::encodePngBytes(image));
        for (int i = 0; i < 3; ++i) {
            Sprite* sprite = Sprite::create(_folder.path() + "capture_sprite.png");
            sprite->setPosition(60.0f + 150 * i, 80.0f + 60 * i);
            sprite->setRotation(20.0f * i);
            scene->addChild(sprite);
        }
        return scene;
    }

    cctest::TempFolder _folder;
};

TEST_F(ScreenCaptureTest, SavedFileEqualsTheDrawnFrame) {
    sceneWithSprites();
    stepFrame();
    bool done = false;
    bool succeeded = false;
    std::string savedPath;
    const std::string path = _folder.path() + "shot.png";
    utils::captureScreen(
        [&](bool ok, const std::string& file) {
            done = true;
            succeeded = ok;
            savedPath = file;
        },
        path);
    // A second request before the frame is drawn is ignored.
    bool secondCalled = false;
    utils::captureScreen([&](bool, const std::string&) { secondCalled = true; }, path + ".ignored.png");
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    pumpUntil(done);

    EXPECT_TRUE(succeeded);
    EXPECT_EQ(savedPath, path);
    EXPECT_FALSE(secondCalled);
    cctest::RgbaImage saved;
    ASSERT_TRUE(cctest::readPng(path, saved));
    ASSERT_EQ(saved.width, frame.width);
    ASSERT_EQ(saved.height, frame.height);
    // Saved without alpha: the colour channels must match the frame exactly.
    int differences = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            for (int c = 0; c < 3; ++c) differences += saved.at(x, y)[c] != frame.at(x, y)[c];
        }
    }
    EXPECT_EQ(differences, 0);
    EXPECT_EQ(frame.at(60, 320 - 80)[0], 200);
}

TEST_F(ScreenCaptureTest, CaptureWhileSavingFailsAtOnceAndRelativeNamesGoToTheWritablePath) {
    sceneWithSprites();
    const std::string writable = FileUtils::getInstance()->getWritablePath();
    FileUtils::getInstance()->setWritablePath(_folder.path());
    bool firstDone = false;
    std::string firstPath;
    utils::captureScreen(
        [&](bool, const std::string& file) {
            firstDone = true;
            firstPath = file;
        },
        "relative.png");
    stepFrame();
    // The first capture is now being saved, and its completion cannot arrive while the director is
    // paused (the scheduler does not run): the next capture drawn meanwhile is refused at once.
    director()->pause();
    std::vector<std::pair<bool, std::string>> second;
    utils::captureScreen([&](bool ok, const std::string& file) { second.emplace_back(ok, file); },
                         "busy.png");
    stepFrame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0], (std::pair<bool, std::string>(false, "busy.png")));
    EXPECT_FALSE(firstDone);
    director()->resume();
    pumpUntil(firstDone);
    EXPECT_EQ(firstPath, _folder.path() + "relative.png");
    FileUtils::getInstance()->setWritablePath(writable);
}

// A capture still waiting for its frame when the director is reset is dropped; later ones work.
TEST_F(ScreenCaptureTest, ACaptureLeftWaitingByAResetDoesNotStopLaterOnes) {
    sceneWithSprites();
    bool lostCalled = false;
    utils::captureScreen([&](bool, const std::string&) { lostCalled = true; }, _folder.path() + "lost.png");
    director()->restartDirector();
    director()->runWithScene(Scene::create());

    bool done = false;
    bool succeeded = false;
    utils::captureScreen(
        [&](bool ok, const std::string&) {
            done = true;
            succeeded = ok;
        },
        _folder.path() + "after.png");
    stepFrame();
    // While paused the save cannot report back, so a second capture drawn now is refused at once:
    // proof the first one started.
    director()->pause();
    std::vector<bool> busy;
    utils::captureScreen([&](bool ok, const std::string&) { busy.push_back(ok); }, "busy.png");
    stepFrame();
    ASSERT_EQ(busy, std::vector<bool>{false}) << "the capture after the reset never started";
    director()->resume();
    pumpUntil(done);
    EXPECT_TRUE(succeeded);
    EXPECT_FALSE(lostCalled);
    cctest::RgbaImage saved;
    EXPECT_TRUE(cctest::readPng(_folder.path() + "after.png", saved));
}

TEST_F(ScreenCaptureTest, SpritesFromBase64) {
    const std::string base64 = toBase64(cctest::encodePngBytes(cctest::solidImage(5, 3, 1, 2, 3)));
    Sprite* sprite = utils::createSpriteFromBase64(base64.c_str());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(5, 3));
    EXPECT_FALSE(sprite->getTexture()->isAntiAliasEnabled());

    Sprite* cached = utils::createSpriteFromBase64Cached(base64.c_str(), "/b64");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getTexture(), director()->getTextureCache()->getTextureForKey("/b64"));
    EXPECT_EQ(utils::createSpriteFromBase64Cached("", "/b64")->getTexture(), cached->getTexture());

    EXPECT_EQ(utils::createSpriteFromBase64("####"), nullptr);
    EXPECT_EQ(utils::createSpriteFromBase64Cached("####", "/nothing"), nullptr);
}
