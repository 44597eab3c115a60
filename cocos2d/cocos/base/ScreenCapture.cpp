#include "base/ScreenCapture.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "2d/Sprite.h"
#include "base/AsyncTaskPool.h"
#include "base/Base64.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "renderer/CustomCommand.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

namespace utils {

namespace {

CustomCommand s_captureScreenCommand;
EventListenerCustom* s_captureScreenListener = nullptr;
// A director reset removes every listener: the capture still waiting for its frame is dropped with
// them, or it would block every later capture.
EventListenerCustom* s_captureResetListener = nullptr;
// Cleared on the thread that reports, read on the main thread.
std::atomic<bool> s_captureInProgress{false};

void finishCapture(const std::function<void(bool, const std::string&)>& afterCaptured, bool succeeded,
                   const std::string& path) {
    s_captureInProgress = false;
    if (afterCaptured) afterCaptured(succeeded, path);
}

// The save, shared by the task the pool runs and by its completion. A capture ends when its completion
// reports; when neither runs, it ends as the last of them goes. The pool drops the tasks still waiting
// when it is destroyed (by a director reset), with their completions; a purged director drops the
// completions still queued in its scheduler. The capture then ends there, on the thread that dropped
// them, as failed unless the file was written, so that the next capture is not refused.
class SaveJob {
public:
    SaveJob(Image* image, std::string path, std::function<void(bool, const std::string&)> afterCaptured)
        : _image(image), _path(std::move(path)), _afterCaptured(std::move(afterCaptured)) {}
    SaveJob(const SaveJob&) = delete;
    SaveJob& operator=(const SaveJob&) = delete;
    ~SaveJob() {
        if (_image) _image->release();
        report();
    }

    void run() {
        _succeeded = _image->saveToFile(_path, true);
        _image->release();
        _image = nullptr;
    }

    void report() {
        if (_reported) return;
        _reported = true;
        finishCapture(_afterCaptured, _succeeded, _path);
    }

private:
    Image* _image;
    const std::string _path;
    const std::function<void(bool, const std::string&)> _afterCaptured;
    bool _succeeded = false;
    bool _reported = false;
};

// The frame as an image, top row first; null when it cannot be allocated.
Image* readFrame(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * height);
    std::vector<unsigned char> flipped(rowBytes * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one.
    for (int row = 0; row < height; ++row) {
        memcpy(flipped.data() + row * rowBytes, pixels.data() + (height - 1 - row) * rowBytes, rowBytes);
    }
    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    if (!image->initWithRawData(flipped.data(), static_cast<ssize_t>(flipped.size()), width, height, 8,
                                false)) {
        image->release();
        return nullptr;
    }
    return image;
}

void onCaptureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                     const std::string& filename) {
    if (s_captureInProgress) {
        if (afterCaptured) afterCaptured(false, filename);
        return;
    }
    s_captureInProgress = true;

    GLView* view = Director::getInstance()->getOpenGLView();
    const Size frameSize = view ? view->getFrameSize() : Size::ZERO;
    // A window made larger than the frame holds it in its middle.
    const Vec2 frameOrigin = view ? view->getFrameOrigin() : Vec2::ZERO;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->isAbsolutePath(filename) ? filename : files->getWritablePath() + filename;

    Image* image = readFrame(static_cast<int>(frameOrigin.x), static_cast<int>(frameOrigin.y),
                             static_cast<int>(frameSize.width), static_cast<int>(frameSize.height));
    if (!image) {
        finishCapture(afterCaptured, false, "");
        return;
    }
    auto job = std::make_shared<SaveJob>(image, path, afterCaptured);
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO, [job](void* /*param*/) { job->report(); }, nullptr,
        [job]() { job->run(); });
}

void dropWaitingCapture(EventDispatcher* dispatcher) {
    dispatcher->removeEventListener(s_captureScreenListener);
    dispatcher->removeEventListener(s_captureResetListener);
    s_captureScreenListener = nullptr;
    s_captureResetListener = nullptr;
}

}  // namespace

bool isScreenCaptureBeingSaved() {
    return s_captureInProgress;
}

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured,
                   const std::string& filename) {
    if (s_captureScreenListener) return;
    s_captureScreenCommand.init(FLT_MAX);
    s_captureScreenCommand.func = [afterCaptured, filename]() { onCaptureScreen(afterCaptured, filename); };

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    s_captureScreenListener =
        dispatcher->addCustomEventListener(Director::EVENT_AFTER_DRAW, [](EventCustom* /*event*/) {
            Director* current = Director::getInstance();
            dropWaitingCapture(current->getEventDispatcher());
            Renderer* renderer = current->getRenderer();
            renderer->addCommand(&s_captureScreenCommand);
            renderer->render();
        });
    s_captureResetListener = dispatcher->addCustomEventListener(
        Director::EVENT_RESET,
        [](EventCustom* /*event*/) { dropWaitingCapture(Director::getInstance()->getEventDispatcher()); });
}

namespace {

// Decodes Base64 image data into an image; null when either step fails.
Image* imageFromBase64(const char* base64String) {
    if (!base64String) return nullptr;
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(base64String),
                                    static_cast<unsigned int>(strlen(base64String)), &decoded);
    if (length <= 0 || !decoded) {
        free(decoded);
        return nullptr;
    }
    auto* image = new (std::nothrow) Image();
    const bool ok = image && image->initWithImageData(decoded, length);
    free(decoded);
    if (!ok) {
        CC_SAFE_RELEASE(image);
        return nullptr;
    }
    return image;
}

}  // namespace

Sprite* createSpriteFromBase64(const char* base64String) {
    Image* image = imageFromBase64(base64String);
    if (!image) return nullptr;
    auto* texture = new (std::nothrow) Texture2D();
    Sprite* sprite = nullptr;
    if (texture && texture->initWithImage(image)) {
        texture->setAliasTexParameters();
        sprite = Sprite::createWithTexture(texture);
    }
    CC_SAFE_RELEASE(texture);
    image->release();
    return sprite;
}

Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key) {
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = key ? cache->getTextureForKey(key) : nullptr;
    if (!texture) {
        Image* image = imageFromBase64(base64String);
        if (!image) return nullptr;
        texture = cache->addImage(image, key ? key : "");
        image->release();
    }
    return texture ? Sprite::createWithTexture(texture) : nullptr;
}

}  // namespace utils

NS_CC_END
