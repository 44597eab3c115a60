#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "EventManager.h"
#include "ExperimentManager.h"
#include "FacebookImpl.h"
#include "GameServer.h"
#include "ImageCache.h"
#include "ImageCachingCompleteEvent.h"
#include "LazyRequest.h"
#include "StoreFixture.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/PoolManager.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/ui/ImageBridgeFixture.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/GLStateCache.h"
#include "support/GLTestEnvironment.h"

namespace gametest {

// A picture host on the loopback game server: "pictures/<id>/picture" and "images/<anything>" answer
// with the image set for the path (a 4 x 4 picture by default). A held path keeps its reply back until
// the test lets it go, as a server that goes silent would.
class PictureHost {
public:
    struct Answer {
        int status = 200;
        std::string body;
    };

    explicit PictureHost(gameserver::GameServer& server) {
        server.AddRoute(R"(/(pictures|images)/(.+))",
                        [this](const httplib::Request& request, httplib::Response& response) {
                            const Answer answer = Wait(request.matches[2]);
                            response.status = answer.status;
                            response.set_content(answer.body, "image/png");
                        });
    }

    void Set(const std::string& path, Answer answer) {
        std::lock_guard<std::mutex> lock(_mutex);
        _answers[path] = std::move(answer);
    }
    void Hold(const std::string& path) {
        std::lock_guard<std::mutex> lock(_mutex);
        _held.insert(path);
    }
    void HoldAll(bool held) {
        std::lock_guard<std::mutex> lock(_mutex);
        _holdAll = held;
        _changed.notify_all();
    }
    void ReleaseAll() {
        std::lock_guard<std::mutex> lock(_mutex);
        _held.clear();
        _holdAll = false;
        _changed.notify_all();
    }

    static std::string Picture(uint8_t r, uint8_t g, uint8_t b) { return SolidPng(r, g, b); }

private:
    Answer Wait(const std::string& path) {
        std::unique_lock<std::mutex> lock(_mutex);
        // Bounded, so that a test that forgets to let go still ends.
        _changed.wait_for(lock, std::chrono::seconds(20),
                          [&] { return !_holdAll && _held.count(path) == 0; });
        const auto found = _answers.find(path);
        return found != _answers.end() ? found->second : Answer{200, Picture(200, 30, 40)};
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<std::string, Answer> _answers;
    std::set<std::string> _held;
    bool _holdAll = false;
};

// The image cache fresh over a temporary writable folder, a current GL context for its textures, the
// loopback picture host and a server clock the test moves.
class ImageFetchTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        cocos2d::GLContextProvider* gl = cctest::GLTestEnvironment::get();
        ASSERT_NE(gl, nullptr);
        ASSERT_TRUE(gl->makeCurrent());
        // Texture uploads check the GPU's limits, which the director gathers when it gets a view.
        cocos2d::Configuration::getInstance()->gatherGPUInfo();
        cocos2d::GL::invalidateStateCache();
        clock = std::make_unique<ScopedServerClock>([this] { return now; });
        server = std::make_unique<gameserver::GameServer>();
        server->RecordRequests();
        host = std::make_unique<PictureHost>(*server);
        ASSERT_GT(server->Start(), 0);
        ImageCache::SetGraphHost(server->BaseURL() + "pictures");
        ImageCache::GetInstance()->Reset();
        EventManager::GetInstance()->RegisterForEvent(this, &ImageFetchTest::OnComplete);
    }

    void TearDown() override {
        EventManager::GetInstance()->UnRegisterForEvent(this, &ImageFetchTest::OnComplete);
        host->ReleaseAll();
        // Replies still under way land before the server and the folders go.
        EXPECT_TRUE(cctest::pumpUntil([] { return ImageCache::GetInstance()->GetDownloadsInFlight() == 0; }));
        server->Stop();
        ImageCache::GetInstance()->Reset();
        FacebookImpl::GetInstance()->Reset();
        LazyRequest::Reset();
        ExperimentManager::getInstance()->Reset();
        clock.reset();
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        StoreTest::TearDown();
    }

    void OnComplete(ImageCachingCompleteEvent* event) { completed.push_back(event->socialId); }

    ImageCache* cache() { return ImageCache::GetInstance(); }
    std::string cacheFile(const std::string& name) const {
        return writable.path() + ImageCache::kCacheFolderName + name;
    }

    int Requests(const std::string& prefix) {
        int count = 0;
        for (const auto& received : server->GetReceived()) count += received.target.rfind(prefix, 0) == 0;
        return count;
    }

    // The colour of the first pixel of an image file, or {} when it does not decode.
    static std::vector<int> FirstPixel(const std::string& path) {
        cocos2d::Image image;
        if (!image.initWithImageFile(path)) return {};
        const unsigned char* data = image.getData();
        return {data[0], data[1], data[2]};
    }

    long long now = 1700000000;
    std::unique_ptr<ScopedServerClock> clock;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<PictureHost> host;
    std::vector<long long> completed;
};

}  // namespace gametest
