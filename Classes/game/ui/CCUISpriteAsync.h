#pragma once

#include <string>

#include "2d/Sprite.h"
#include "Helpers/GallantSignal.h"

// A sprite whose picture the host application downloads: the sprite hands the address to the host
// bridge, waits for the bridge to report the downloaded file (optionally made into a thumbnail by the
// bridge) and then shows it. Until then it draws nothing. loadFinished reports true once the bridge
// reported the file (even when the file then could not be shown) and false when a download failed.
// Main thread only.
class CCUISpriteAsync : public cocos2d::Sprite {
public:
    static constexpr const char* kFileReadyNotification = "CCUISpriteAsync_FileReady_Notification";
    static constexpr const char* kFileFailNotification = "CCUISpriteAsync_FileFail_Notification";

    // thumbnailWidth 0 or less shows the downloaded image itself. Null when the bridge refuses.
    static CCUISpriteAsync* createAsync(const char* url, int thumbnailWidth, int thumbnailHeight);
    ~CCUISpriteAsync() override;

    bool initAsync(const char* url);
    // The bridge's report, a JSON object with the text members "pid" and "localPath": posts the ready
    // notification when both are present and not empty, the failure notification otherwise.
    static void callback(std::string message);

    void onImageLoaded(cocos2d::Ref* dictionary);
    void onImageFail(cocos2d::Ref* unused);

    void draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;

    bool isLoaded() const { return loaded; }
    int getRequestId() const { return requestId; }

    Gallant::Signal1<bool> loadFinished;

protected:
    CCUISpriteAsync(int thumbnailWidth, int thumbnailHeight);

    bool loaded = false;
    int requestId = -1;
    int pendingOpacity = -1;
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;

private:
    void stopObserving();
    void showFile(const std::string& path);
};
