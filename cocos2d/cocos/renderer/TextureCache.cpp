/*
 * Keeps one texture per key and fills the map by three routes: a file decoded on the spot, an
 * image supplied by the caller, or a file decoded by the loader thread. An asynchronous request
 * travels from _requestQueue through loadImage to _responseQueue, where addImageAsyncCallBack
 * uploads it, calls back and deletes it. _asyncStructQueue lists the undelivered requests and is
 * touched by the main thread alone, so it has no lock, while the other two queues have a mutex
 * each. The map holds one reference to each texture and gives it up on removal or destruction.
 */
#include "renderer/TextureCache.h"

#include <cstdio>
#include <new>

#include "2d/NinePatchImageParser.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

NS_CC_BEGIN

TextureCache* TextureCache::sharedTextureCache() {
    return Director::getInstance()->getTextureCache();
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
    // A cache dropped without waitForQuit still stops its loader rather than abandon a running thread.
    if (_loadingThread && _loadingThread->joinable()) waitForQuit();
    // The thread must be joined by now, because destroying a std::thread that is still joinable
    // terminates the program.
    delete _loadingThread;
    // An undelivered request is listed here whether it is waiting, being decoded or already
    // answered, so this loop frees each one once and the other queues need no deletes. It has to
    // follow the join, since the loader writes into the request it is decoding.
    for (AsyncStruct* request : _asyncStructQueue) delete request;
}

std::string TextureCache::getDescription() const {
    char buffer[64];
    snprintf(buffer, sizeof(buffer), "<TextureCache | Number of textures = %d>",
             static_cast<int>(_textures.size()));
    return buffer;
}

// The new texture's single reference goes to the map, so the caller gets a borrowed pointer and
// must retain it to keep it past a removal from the cache.
Texture2D* TextureCache::addImage(const std::string& path) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) return nullptr;
    const auto cached = _textures.find(fullPath);
    if (cached != _textures.end()) return cached->second;

    auto* image = new (std::nothrow) Image();
    if (!image) return nullptr;
    Texture2D* texture = nullptr;
    if (image->initWithImageFile(fullPath)) {
        texture = new (std::nothrow) Texture2D();
        if (texture && texture->initWithImage(image)) {
            _textures.emplace(fullPath, texture);
            parseNinePatchImage(image, texture, path);
        } else {
            // Nulls the pointer as well, so a failed upload returns null, and copes with an
            // allocation that gave none.
            CC_SAFE_RELEASE_NULL(texture);
        }
    }
    image->release();
    return texture;
}

// The key is looked up before the image is checked, so a null image still yields a texture already
// cached under that key.
Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    const auto cached = _textures.find(key);
    if (cached != _textures.end()) return cached->second;
    if (!image) return nullptr;

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return nullptr;
    // A texture whose upload failed would be handed out from the cache forever after.
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    _textures.emplace(key, texture);
    // The extra reference is handed to the autorelease pool, so the result stays valid until the
    // pool drains even if the cache drops it first.
    texture->retain();
    texture->autorelease();
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    const auto cached = _textures.find(fullPath);
    if (!fullPath.empty() && cached != _textures.end()) {
        if (callback) callback(cached->second);
        return;
    }
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        if (callback) callback(nullptr);
        return;
    }

    if (!_loadingThread) {
        // Needs no lock here, as the thread that reads the flag has not been started yet.
        _needQuit = false;
        _loadingThread = new std::thread(&TextureCache::loadImage, this);
    }
    // Only the first outstanding request schedules the delivery, with interval 0 for every frame;
    // later ones just raise the count.
    if (_asyncRefCount == 0) {
        Director::getInstance()->getScheduler()->schedule(
            CC_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this, 0, false);
    }
    ++_asyncRefCount;

    auto* request = new AsyncStruct(fullPath, callback);
    _asyncStructQueue.push_back(request);
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        _requestQueue.push_back(request);
    }
    _sleepCondition.notify_one();
}

void TextureCache::loadImage() {
    for (;;) {
        AsyncStruct* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestMutex);
            // The predicate is tested under the lock before sleeping, so a request queued earlier
            // is not missed and a spurious wake-up goes back to sleep.
            _sleepCondition.wait(lock, [this] { return _needQuit || !_requestQueue.empty(); });
            // Quitting wins over queued work: requests still waiting are left undecoded for the
            // destructor to free.
            if (_needQuit) return;
            request = _requestQueue.front();
            _requestQueue.pop_front();
        }
        // Decoding runs with neither mutex held, so the main thread can queue and collect requests
        // meanwhile.
        request->loadSuccess = request->image.initWithImageFileThreadSafe(request->filename);
        std::lock_guard<std::mutex> lock(_responseMutex);
        _responseQueue.push_back(request);
    }
}

TextureCache::AsyncStruct* TextureCache::popResponse() {
    std::lock_guard<std::mutex> lock(_responseMutex);
    if (_responseQueue.empty()) return nullptr;
    AsyncStruct* request = _responseQueue.front();
    _responseQueue.pop_front();
    // The single loader answers in request order, so the oldest pending request is this one.
    _asyncStructQueue.pop_front();
    return request;
}

Texture2D* TextureCache::textureForResponse(AsyncStruct* request) {
    // Two requests for one file are both decoded, but the second finds the first one's texture
    // here and its own image is discarded. The lookup comes before the loadSuccess test, so a
    // cached texture is delivered even if this decode failed.
    const auto cached = _textures.find(request->filename);
    if (cached != _textures.end()) return cached->second;
    if (!request->loadSuccess) return nullptr;

    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return nullptr;
    if (!texture->initWithImage(&request->image, request->pixelFormat)) {
        texture->release();
        return nullptr;
    }
    parseNinePatchImage(&request->image, texture, request->filename);
    _textures.emplace(request->filename, texture);
    texture->retain();
    texture->autorelease();
    return texture;
}

void TextureCache::addImageAsyncCallBack(float /*dt*/) {
    while (AsyncStruct* request = popResponse()) {
        Texture2D* texture = textureForResponse(request);
        // The count drops only after the callback. If the last request's callback asks for another
        // file, the count goes from 1 to 2 and back to 1, so the delivery stays scheduled and is
        // not scheduled twice.
        if (request->callback) request->callback(texture);
        delete request;
        --_asyncRefCount;
    }
    if (_asyncRefCount == 0) {
        Director::getInstance()->getScheduler()->unschedule(
            CC_SCHEDULE_SELECTOR(TextureCache::addImageAsyncCallBack), this);
    }
}

void TextureCache::unbindImageAsync(const std::string& path) {
    if (_asyncStructQueue.empty()) return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    // A request being delivered has already left this queue, so a callback may call this without
    // destroying itself while it runs.
    for (AsyncStruct* request : _asyncStructQueue) {
        if (request->filename == fullPath) request->callback = nullptr;
    }
}

void TextureCache::unbindAllImageAsync() {
    for (AsyncStruct* request : _asyncStructQueue) request->callback = nullptr;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = _textures.find(key);
    if (found != _textures.end()) return found->second;
    // Textures added from an image are stored under the caller's key and files under their full
    // path, so the key is tried as given and then resolved.
    found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return found != _textures.end() ? found->second : nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto found = _textures.find(key);
    if (found == _textures.end()) found = _textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (found == _textures.end()) return;
    found->second->release();
    _textures.erase(found);
}

void TextureCache::removeAllTextures() {
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
}

// A linear search by pointer. For a texture added from an image the result is the caller's key,
// which need not be a path.
std::string TextureCache::getTextureFilePath(Texture2D* texture) const {
    for (const auto& entry : _textures) {
        if (entry.second == texture) return entry.first;
    }
    return "";
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string info;
    char line[4096];
    uint32_t totalBytes = 0;
    for (const auto& entry : _textures) {
        Texture2D* texture = entry.second;
        const auto bpp = static_cast<uint32_t>(texture->getBitsPerPixelForFormat());
        // Multiplies by the bits before dividing by 8, since bpp / 8 alone would be 0 for a 4-bit
        // format. A 1024 x 1024 texture at 32 bpp gives 4194304 bytes, printed as 4096 KB.
        const uint32_t bytes = static_cast<uint32_t>(texture->getPixelsWide()) *
                               static_cast<uint32_t>(texture->getPixelsHigh()) * bpp / 8;
        totalBytes += bytes;
        snprintf(line, sizeof(line), "\"%s\" rc=%lu id=%lu %lu x %lu @ %ld bpp => %lu KB\n",
                 entry.first.c_str(), static_cast<unsigned long>(texture->getReferenceCount()),
                 static_cast<unsigned long>(texture->getName()),
                 static_cast<unsigned long>(texture->getPixelsWide()),
                 static_cast<unsigned long>(texture->getPixelsHigh()), static_cast<long>(bpp),
                 static_cast<unsigned long>(bytes / 1024));
        info += line;
    }
    snprintf(line, sizeof(line), "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
             static_cast<long>(_textures.size()), static_cast<unsigned long>(totalBytes / 1024),
             totalBytes / (1024.0f * 1024.0f));
    info += line;
    return info;
}

void TextureCache::waitForQuit() {
    {
        std::lock_guard<std::mutex> lock(_requestMutex);
        // Set under the mutex so that the change cannot fall between the loader's test of the flag
        // and its going to sleep, which would lose the notification.
        _needQuit = true;
    }
    _sleepCondition.notify_one();
    // After the join the thread is no longer joinable, so a second call passes straight through.
    if (_loadingThread && _loadingThread->joinable()) _loadingThread->join();
}

void TextureCache::parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path) {
    if (!NinePatchImageParser::isNinePatchImage(path)) return;
    NinePatchImageParser parser(
        image, Rect(0, 0, static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())),
        false);
    texture->addSpriteFrameCapInset(nullptr, parser.parseCapInset());
}

NS_CC_END
