#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "platform/Image.h"
#include "platform/PlatformMacros.h"
#include "renderer/Texture2D.h"

NS_CC_BEGIN

// Maps the full path of an image file to the one texture made from it. Loads synchronously, or
// asynchronously: a loader thread only decodes files into images; a per-frame callback on the main thread
// (scheduled on the director's scheduler while requests are outstanding) turns them into textures and
// calls the requesters back in request order. Every GL call and every public operation is main-thread only.
class TextureCache : public Ref {
public:
    // One asynchronous request.
    struct AsyncStruct {
        AsyncStruct(const std::string& fullPath, const std::function<void(Texture2D*)>& cb)
            : filename(fullPath), callback(cb), pixelFormat(Texture2D::getDefaultAlphaPixelFormat()) {}

        std::string filename;
        std::function<void(Texture2D*)> callback;
        Image image;
        Texture2D::PixelFormat pixelFormat;
        bool loadSuccess = false;
    };

    // The director's texture cache.
    static TextureCache* sharedTextureCache();

    TextureCache();
    ~TextureCache() override;

    std::string getDescription() const;

    // Null when the file is missing, cannot be decoded or its texture cannot be uploaded.
    Texture2D* addImage(const std::string& path);
    // Cached under the key as given. Null when the texture cannot be made; nothing is cached then.
    Texture2D* addImage(Image* image, const std::string& key);
    // The callback runs on the main thread: at once for a cached or missing file, otherwise from the
    // per-frame delivery, with null when decoding failed.
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    // Pending requests for the file (or all) keep loading, but their callbacks are dropped.
    void unbindImageAsync(const std::string& path);
    void unbindAllImageAsync();

    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    std::string getTextureFilePath(Texture2D* texture) const;
    std::string getCachedTextureInfo() const;

    // Stops the loader thread; the director calls it before releasing the cache.
    void waitForQuit();

    // Records the cap insets of a nine-patch file (by name) as the texture's own.
    void parseNinePatchImage(Image* image, Texture2D* texture, const std::string& path);

protected:
    void loadImage();
    void addImageAsyncCallBack(float dt);
    // Takes the next decoded request, or null.
    AsyncStruct* popResponse();
    // Main-thread half of a delivered request: the texture for it (cached or new), or null.
    Texture2D* textureForResponse(AsyncStruct* request);

    std::thread* _loadingThread = nullptr;
    std::deque<AsyncStruct*> _asyncStructQueue;
    std::deque<AsyncStruct*> _requestQueue;
    std::deque<AsyncStruct*> _responseQueue;
    std::mutex _requestMutex;
    std::mutex _responseMutex;
    std::condition_variable _sleepCondition;
    bool _needQuit = false;
    int _asyncRefCount = 0;
    std::unordered_map<std::string, Texture2D*> _textures;
};

NS_CC_END
