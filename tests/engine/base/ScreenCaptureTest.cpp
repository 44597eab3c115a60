#include "base/ScreenCapture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/AsyncTaskPool.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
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

namespace {

// Writes through the file utilities that hold off on another thread until they are let go, and notice
// whether they are destroyed while such a write waits.
class GatedFiles : public FileUtilsLinux {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool writing = false;
        bool open = false;
        bool destroyedWhileWriting = false;

        void letGo() {
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
            changed.notify_all();
        }
        void waitForWriter() {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return writing; });
        }
    };

    static void install(Gate* gate) {
        FileUtils::destroyInstance();
        auto* files = new GatedFiles();
        files->init();
        files->_gate = gate;
        s_sharedFileUtils = files;
    }

    ~GatedFiles() override {
        std::unique_lock<std::mutex> lock(_gate->mutex);
        if (!_gate->writing) return;
        _gate->destroyedWhileWriting = true;
        _gate->open = true;
        _gate->changed.notify_all();
        _gate->changed.wait(lock, [this] { return !_gate->writing; });
    }

    bool writeDataToFile(const Data& data, const std::string& fullPath) override {
        return gated([&] { return FileUtilsLinux::writeDataToFile(data, fullPath); });
    }
    bool writeStringToFile(const std::string& bytes, const std::string& fullPath) override {
        return gated([&] { return FileUtilsLinux::writeStringToFile(bytes, fullPath); });
    }

private:
    bool gated(const std::function<bool()>& write) {
        if (std::this_thread::get_id() == _mainThread) return write();
        {
            std::unique_lock<std::mutex> lock(_gate->mutex);
            _gate->writing = true;
            _gate->changed.notify_all();
            _gate->changed.wait(lock, [this] { return _gate->open; });
        }
        const bool written = write();
        std::lock_guard<std::mutex> lock(_gate->mutex);
        _gate->writing = false;
        _gate->changed.notify_all();
        return written;
    }

    Gate* _gate = nullptr;
    std::thread::id _mainThread = std::this_thread::get_id();
};

// Runs the given action when the task pool drops the job it is queued with, unrun.
void onDropFromIOQueue(std::function<void()> action) {
    struct Dropped {
        explicit Dropped(std::function<void()> a) : action(std::move(a)) {}
        Dropped(const Dropped&) = delete;
        ~Dropped() { action(); }
        std::function<void()> action;
    };
    auto dropped = std::make_shared<Dropped>(std::move(action));
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, nullptr, nullptr,
                                          [dropped]() { dropped->action = [] {}; });
}

}  // namespace

// A reset while a capture is being saved lets the save finish through the file utilities it started
// with, and the capture reports success.
TEST_F(ScreenCaptureTest, AResetDuringTheSaveLetsItFinishBeforeTheFileUtilitiesGo) {
    sceneWithSprites();
    GatedFiles::Gate gate;
    GatedFiles::install(&gate);
    std::vector<std::pair<bool, std::string>> reports;
    const std::string path = _folder.path() + "during-reset.png";
    utils::captureScreen([&](bool ok, const std::string& file) { reports.emplace_back(ok, file); }, path);
    stepFrame();
    gate.waitForWriter();
    // The queue's next job is dropped by the reset, which lets the write go on.
    onDropFromIOQueue([&gate] { gate.letGo(); });

    director()->restartDirector();
    EXPECT_FALSE(gate.destroyedWhileWriting);
    director()->runWithScene(Scene::create());
    while (reports.empty()) stepFrame();
    EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, path}}));
    cctest::RgbaImage saved;
    EXPECT_TRUE(cctest::readPng(path, saved));
}

// A capture still waiting in the task pool when a reset destroys the pool reports failure, and the
// next capture works.
TEST_F(ScreenCaptureTest, ACaptureDroppedFromTheTaskPoolReportsFailureAndLaterOnesWork) {
    sceneWithSprites();
    std::mutex mutex;
    std::condition_variable changed;
    bool blockerRunning = false;
    bool blockerFree = false;
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, nullptr, nullptr, [&]() {
        std::unique_lock<std::mutex> lock(mutex);
        blockerRunning = true;
        changed.notify_all();
        changed.wait(lock, [&] { return blockerFree; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return blockerRunning; });
    }
    std::vector<std::pair<bool, std::string>> dropped;
    const std::string droppedPath = _folder.path() + "dropped.png";
    utils::captureScreen([&](bool ok, const std::string& file) { dropped.emplace_back(ok, file); }, droppedPath);
    stepFrame();
    onDropFromIOQueue([&] {
        std::lock_guard<std::mutex> lock(mutex);
        blockerFree = true;
        changed.notify_all();
    });

    director()->restartDirector();
    EXPECT_EQ(dropped, (std::vector<std::pair<bool, std::string>>{{false, droppedPath}}));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(droppedPath));

    director()->runWithScene(Scene::create());
    std::vector<std::pair<bool, std::string>> later;
    const std::string laterPath = _folder.path() + "later.png";
    utils::captureScreen([&](bool ok, const std::string& file) { later.emplace_back(ok, file); }, laterPath);
    stepFrame();
    while (later.empty()) stepFrame();
    EXPECT_EQ(later, (std::vector<std::pair<bool, std::string>>{{true, laterPath}}));
}

// A save that was written but whose report still waited in the scheduler when the director was purged
// reports itself as the director goes: a capture left without its report would refuse every later one.
TEST_F(ScreenCaptureTest, ASaveWhoseReportWasQueuedWhenTheDirectorWentStillReports) {
    sceneWithSprites();
    std::vector<std::pair<bool, std::string>> reports;
    const std::string path = _folder.path() + "queued.png";
    utils::captureScreen([&](bool ok, const std::string& file) { reports.emplace_back(ok, file); }, path);
    stepFrame();
    // Once the file is there the worker has the save; joining the pool leaves its report queued in the
    // scheduler, which no frame runs before the purge.
    while (!FileUtils::getInstance()->isFileExist(path)) std::this_thread::yield();
    AsyncTaskPool::destroyInstance();
    ASSERT_TRUE(reports.empty());

    director()->end();
    stepFrame();
    forgetDirector();
    EXPECT_EQ(reports, (std::vector<std::pair<bool, std::string>>{{true, path}}));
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
