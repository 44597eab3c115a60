#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ImageDownloader.h"
#include "LazyRequest.h"

namespace cocos2d {
class Image;
class Scheduler;
class Sprite;
}  // namespace cocos2d

class FacebookFriendListAvailableEvent;
class LogoutEvent;

// Profile pictures by social id and downloaded images by name, kept as sprites in memory and as
// files in "kd_fb_imagecache/" under the writable folder. At most kMaxDownloads pictures are
// outstanding; more wait their turn. A request for a picture already on its way, or already waiting,
// joins it: one GET, and the picture is stored under every tag that asked for it. A picture whose reply has
// not come kReplyTimeoutSeconds (server clock) after it was sent gives its place up; should the reply still
// come, it is stored all the same. Main thread only. The process-wide instance is never destroyed.
class ImageCache : public ILazyRequestCallBack, public ImageDownloader {
public:
    static constexpr int kMaxDownloads = 10;
    static constexpr int kReplyTimeoutSeconds = 60;
    static constexpr const char* kCacheFolderName = "kd_fb_imagecache/";

    static ImageCache* GetInstance();
    // The social network's picture host, without a trailing "/"; empty: CC_GRAPH_URL's.
    static void SetGraphHost(std::string host);
    // The picture address of a social id; empty when there is no social network.
    static std::string GetPictureURL(long long id);
    // The file name an image downloaded from the URL is kept under: a digest of the whole URL (the
    // server's own file name cannot be trusted as a path) with the URL's image extension, or ".png".
    static std::string GetSafeFileName(const std::string& url);

    bool hasImageInCache(long long id);
    cocos2d::Sprite* getSpriteForId(long long id);
    void cacheImageForFBId(unsigned long long id);
    void loadImage(std::string url, std::string tag);
    void LoadProfilePic();
    void cacheMyFbFriendsImg(FacebookFriendListAvailableEvent* event);
    void cacheFbFriendsForUserId(long long id);

    bool hasImageInBadgeCache(std::string name);
    cocos2d::Sprite* getSpriteForBadgeName(std::string name);
    void storeInBadgeCache(std::string name, cocos2d::Sprite* sprite);
    // Names that are not a plain file name (empty, ".", "..", with "/") are refused.
    bool saveImageToFile(cocos2d::Image* image, std::string name);
    cocos2d::Sprite* loadSpriteFromFile(std::string name);

    void OnLogOut(LogoutEvent* event);

    void LazyReqCallback(cocos2d::network::HttpClient* client, cocos2d::network::HttpResponse* response,
                         void* userData) override;
    void onRequestImgCompleted(cocos2d::network::HttpClient* client,
                               cocos2d::network::HttpResponse* response) override;

    const std::string& GetCacheFolder() const { return m_cacheFolder; }
    const std::map<std::string, std::string>& GetFriendPictures() const { return m_friendPictures; }
    int GetDownloadsInFlight() const { return static_cast<int>(m_inFlight.size()); }
    size_t GetWaitingDownloads() const { return m_waiting.size(); }

    // Gives up the places of replies that are overdue and sends the pictures waiting for a place.
    void update(float dt);
    // For tests: forgets every picture, image and request (replies still under way are ignored) and
    // makes the cache folder again under the current writable folder.
    void Reset();

private:
    struct Download {
        std::string url;
        std::string tag;
        int sentAt = 0;
        // Other tags that asked for the same address while this download was waiting or on its way.
        std::vector<std::string> joined;
    };

    ImageCache();
    void makeCacheFolder();
    void send(Download download);
    void sendWaiting();
    bool join(const std::string& url, const std::string& tag);
    bool takeDownload(const std::string& url, const std::string& tag, Download* taken);
    void storePicture(const std::vector<std::string>& tags, const std::vector<char>& body);
    void keepSprite(std::map<long long, cocos2d::Sprite*>& map, long long id, cocos2d::Sprite* sprite);
    void scheduleUpdate();
    void unscheduleUpdate();
    void clearSprites();

    std::vector<Download> m_inFlight;
    // Downloads that gave their place up; a reply that still comes for one of them is stored.
    std::deque<Download> m_overdue;
    std::deque<Download> m_waiting;
    std::map<long long, cocos2d::Sprite*> m_pictures;
    std::string m_cacheFolder;
    std::map<std::string, std::string> m_friendPictures;
    std::map<std::string, cocos2d::Sprite*> m_badges;
    cocos2d::Scheduler* m_scheduler = nullptr;
};
