/*
 * Fetches pictures over HTTP, saves them to disk and serves them as retained sprites. loadImage
 * merges a request with one for the same address, sends it, or queues it when the places are
 * taken. A reply is matched to its download by address and tag, the freed place is refilled, and
 * storePicture writes a file and a sprite for the tags that asked. The per-frame update moves late
 * downloads to m_overdue and leaves the scheduler once nothing is in flight or waiting. The
 * getSprite calls see memory only, so the hasImage calls, which also read the disk, come first.
 */
#include "ImageCache.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

#include "2d/Sprite.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FacebookAccount.h"
#include "FacebookFriendListAvailableEvent.h"
#include "FacebookImpl.h"
#include "Helpers/util/MD5.h"
#include "ImageCachingCompleteEvent.h"
#include "LogoutEvent.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

using cocos2d::Image;
using cocos2d::Sprite;
using cocos2d::network::HttpClient;
using cocos2d::network::HttpResponse;

namespace {

// Overdue downloads remembered for a late reply; older ones are forgotten first.
constexpr size_t kMaxOverdue = 64;
constexpr int kLazyPriority = 2;

// Set by tests; otherwise the social graph's own address (CC_GRAPH_URL).
std::string sGraphHost;

// A name that stays one entry of the cache folder; 255 is the longest name a Linux file system takes.
bool IsPlainFileName(const std::string& name) {
    // A zero byte would end the path early in C file calls, so the name checked and the file
    // opened would differ.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos && name.size() <= 255;
}

template <class Key>
void Replace(std::map<Key, Sprite*>& map, const Key& key, Sprite* sprite) {
    // Retained before the old sprite is released, so that storing the sprite already held under
    // this key does not destroy it.
    sprite->retain();
    auto found = map.find(key);
    if (found == map.end()) {
        map.emplace(key, sprite);
        return;
    }
    Sprite* old = found->second;
    found->second = sprite;
    old->release();
}

// A new autoreleased sprite showing the whole image, or null when it cannot be made.
Sprite* SpriteOfImage(Image* image) {
    auto* texture = new (std::nothrow) cocos2d::Texture2D();
    if (texture == nullptr) return nullptr;
    Sprite* sprite = texture->initWithImage(image) ? Sprite::createWithTexture(texture) : nullptr;
    // The sprite holds its own reference; this drops the one from new, which frees the texture if
    // no sprite was made.
    texture->release();
    return sprite;
}

// "a.b/Pic.JPG?w=2" is cut to "a.b/Pic.JPG", then to "Pic.JPG", and gives ".jpg". Taking the last
// path segment first keeps a dot in a folder name from counting as an extension.
std::string ImageExtension(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) path = path.substr(slash + 1);
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return ".png";
    std::string extension = path.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".jpg" || extension == ".jpeg") return extension;
    return ".png";
}

}  // namespace

ImageCache* ImageCache::GetInstance() {
    static ImageCache* instance = new ImageCache();
    return instance;
}

// Events are received only from the first GetInstance call on, since that call creates the object
// and registers it.
ImageCache::ImageCache() {
    EventManager::GetInstance()->RegisterForEvent(this, &ImageCache::cacheMyFbFriendsImg);
    EventManager::GetInstance()->RegisterForEvent(this, &ImageCache::OnLogOut);
    makeCacheFolder();
}

void ImageCache::makeCacheFolder() {
    auto* files = cocos2d::FileUtils::getInstance();
    // The folder name ends in "/", so file names are appended to m_cacheFolder directly.
    m_cacheFolder = files->getWritablePath() + kCacheFolderName;
    files->createDirectory(m_cacheFolder);
}

void ImageCache::SetGraphHost(std::string host) {
    sGraphHost = std::move(host);
}

// Host "h/" and id 42 give "h/42/picture?width=200&height=200". A host set by SetGraphHost wins
// over the environment.
std::string ImageCache::GetPictureURL(long long id) {
    std::string host = sGraphHost;
    if (host.empty()) {
        const char* graph = std::getenv("CC_GRAPH_URL");
        host = graph != nullptr ? graph : "";
    }
    if (host.empty()) return "";
    if (host.back() == '/') host.pop_back();
    return host + "/" + std::to_string(id) + "/picture?width=200&height=200";
}

std::string ImageCache::GetSafeFileName(const std::string& url) {
    MD5 digest;
    digest.update(url.data(), static_cast<uint32_t>(url.size()));
    // hex_digest gives the empty text until finalize has run, which would leave only the extension
    // as the name.
    digest.finalize();
    return digest.hex_digest() + ImageExtension(url);
}

// Not a pure query: a picture found on disk is loaded into m_pictures, where getSpriteForId then
// finds it.
bool ImageCache::hasImageInCache(long long id) {
    if (m_pictures.count(id) != 0) return true;
    Sprite* sprite = loadSpriteFromFile(std::to_string(id) + ".png");
    if (sprite == nullptr) return false;
    Replace(m_pictures, id, sprite);
    return true;
}

// The map keeps its reference. A caller that holds the sprite longer must retain it, as a newer
// picture or clearSprites releases the map's.
Sprite* ImageCache::getSpriteForId(long long id) {
    const auto found = m_pictures.find(id);
    return found != m_pictures.end() ? found->second : nullptr;
}

void ImageCache::cacheImageForFBId(unsigned long long id) {
    if (id == 0) return;
    const auto signedId = static_cast<long long>(id);
    if (hasImageInCache(signedId)) return;
    const std::string url = GetPictureURL(signedId);
    // Without a social network there is no picture to fetch.
    if (url.empty()) return;
    // The tag must be the id in decimal: storePicture turns it back into the number that names the
    // file and the map entry.
    loadImage(url, std::to_string(signedId));
}

void ImageCache::loadImage(std::string url, std::string tag) {
    if (join(url, tag)) return;
    // With 10 downloads in flight, the eleventh address goes to m_waiting.
    if (static_cast<int>(m_inFlight.size()) < kMaxDownloads) {
        send({std::move(url), std::move(tag), 0, {}});
        return;
    }
    // Over the limit the picture waits for a place instead of being lost.
    m_waiting.push_back({std::move(url), std::move(tag), 0, {}});
    scheduleUpdate();
}

// Overdue downloads are not searched, so asking again for one of their addresses sends a new
// request.
bool ImageCache::join(const std::string& url, const std::string& tag) {
    const auto sameUrl = [&](const Download& download) { return download.url == url; };
    Download* found = nullptr;
    const auto sent = std::find_if(m_inFlight.begin(), m_inFlight.end(), sameUrl);
    const auto waiting = std::find_if(m_waiting.begin(), m_waiting.end(), sameUrl);
    if (sent != m_inFlight.end()) {
        found = &*sent;
    } else if (waiting != m_waiting.end()) {
        found = &*waiting;
    } else {
        return false;
    }
    std::vector<std::string>& joined = found->joined;
    // A tag is noted once, so a repeated request does not make storePicture write the same picture
    // twice.
    if (found->tag != tag && std::find(joined.begin(), joined.end(), tag) == joined.end())
        joined.push_back(tag);
    return true;
}

// Does not check the limit itself; loadImage and sendWaiting do so before calling.
void ImageCache::send(Download download) {
    const int variant =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_LOAD_TIME_OPTIMIZATION);
    if (variant > 1) {
        LazyRequest::Get(download.url, download.tag, this, nullptr, kLazyPriority);
    } else {
        // The qualified name matters: plain loadImage would be this class's own, which would call
        // send again without end.
        ImageDownloader::loadImage(download.url, download.tag);
    }
    download.sentAt = YondelServer::GetNow();
    // Moved only now, because the request above still reads the address and tag from it.
    m_inFlight.push_back(std::move(download));
    scheduleUpdate();
}

void ImageCache::sendWaiting() {
    while (static_cast<int>(m_inFlight.size()) < kMaxDownloads && !m_waiting.empty()) {
        Download next = std::move(m_waiting.front());
        m_waiting.pop_front();
        send(std::move(next));
    }
}

// Works from the addresses noted by cacheFbFriendsForUserId, so it fetches nothing before a friend
// list has been taken in.
void ImageCache::LoadProfilePic() {
    for (const auto& [id, url] : m_friendPictures) {
        if (!hasImageInCache(std::atoll(id.c_str()))) loadImage(url, id);
    }
}

void ImageCache::cacheMyFbFriendsImg(FacebookFriendListAvailableEvent*) {
    const std::string own = FacebookAccount::GetInstance()->GetUserID();
    if (!own.empty()) {
        const long long id = std::atoll(own.c_str());
        if (!hasImageInCache(id)) loadImage(GetPictureURL(id), own);
    }
    // Friends' addresses are only noted here; LoadProfilePic downloads them. The argument is not
    // used.
    cacheFbFriendsForUserId(0);
}

void ImageCache::cacheFbFriendsForUserId(long long) {
    for (const FacebookImpl::UserInfo* info : FacebookImpl::GetInstance()->GetFriendList()) {
        m_friendPictures[info->id] = GetPictureURL(std::atoll(info->id.c_str()));
    }
}

bool ImageCache::hasImageInBadgeCache(std::string name) {
    if (m_badges.count(name) != 0) return true;
    Sprite* sprite = loadSpriteFromFile(name);
    if (sprite == nullptr) return false;
    Replace(m_badges, name, sprite);
    return true;
}

Sprite* ImageCache::getSpriteForBadgeName(std::string name) {
    const auto found = m_badges.find(name);
    return found != m_badges.end() ? found->second : nullptr;
}

// Kept in memory only; saveImageToFile is what puts an image on disk. A null sprite leaves the
// existing entry alone.
void ImageCache::storeInBadgeCache(std::string name, Sprite* sprite) {
    if (sprite != nullptr) Replace(m_badges, name, sprite);
}

bool ImageCache::saveImageToFile(Image* image, std::string name) {
    if (image == nullptr || !IsPlainFileName(name)) return false;
    // False keeps the alpha channel; storePicture passes true, which drops it for profile
    // pictures.
    return image->saveToFile(m_cacheFolder + name, false);
}

Sprite* ImageCache::loadSpriteFromFile(std::string name) {
    if (!IsPlainFileName(name)) return nullptr;
    const std::string path = m_cacheFolder + name;
    if (!cocos2d::FileUtils::getInstance()->isFileExist(path)) return nullptr;
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) return nullptr;
    Sprite* sprite = image->initWithImageFile(path) ? SpriteOfImage(image) : nullptr;
    image->release();
    return sprite;
}

void ImageCache::OnLogOut(LogoutEvent*) {
    cocos2d::FileUtils::getInstance()->removeDirectory(m_cacheFolder);
}

void ImageCache::LazyReqCallback(HttpClient* client, HttpResponse* response, void*) {
    onRequestImgCompleted(client, response);
}

// The tag compared is the first asker's, since the request was sent under it; joined tags travel
// inside the download. The entry is erased, so one download answers for one reply.
bool ImageCache::takeDownload(const std::string& url, const std::string& tag, Download* taken) {
    const auto matches = [&](const Download& download) { return download.url == url && download.tag == tag; };
    const auto sent = std::find_if(m_inFlight.begin(), m_inFlight.end(), matches);
    if (sent != m_inFlight.end()) {
        *taken = std::move(*sent);
        m_inFlight.erase(sent);
        return true;
    }
    const auto overdue = std::find_if(m_overdue.begin(), m_overdue.end(), matches);
    if (overdue == m_overdue.end()) return false;
    *taken = std::move(*overdue);
    m_overdue.erase(overdue);
    return true;
}

void ImageCache::onRequestImgCompleted(HttpClient*, HttpResponse* response) {
    if (response == nullptr || response->getHttpRequest() == nullptr) return;
    const std::string url = response->getHttpRequest()->getUrl();
    const std::string tag = response->getHttpRequest()->getTag();
    Download download;
    // A reply to a request this cache no longer knows (made before a reset) is not its own.
    if (!takeDownload(url, tag, &download)) return;
    // Done before the reply is judged, so that a failed download frees its place too.
    sendWaiting();
    const std::vector<char>* body = response->getResponseData();
    // A body starting with 'G', as GIF data does, is dropped like a failed reply.
    if (!response->isSucceed() || response->getResponseCode() != 200 || body == nullptr || body->empty() ||
        body->front() == 'G') {
        return;
    }
    std::vector<std::string> tags{download.tag};
    tags.insert(tags.end(), download.joined.begin(), download.joined.end());
    storePicture(tags, *body);
}

// Decodes the body once, then gives each tag its own file and sprite: tags "7" and "12" yield
// 7.png and 12.png.
void ImageCache::storePicture(const std::vector<std::string>& tags, const std::vector<char>& body) {
    auto* image = new (std::nothrow) Image();
    if (image == nullptr) return;
    long long stored = 0;
    bool any = false;
    if (image->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()),
                                 static_cast<ssize_t>(body.size()))) {
        for (const std::string& tag : tags) {
            const long long id = std::atoll(tag.c_str());
            // Named by the number, not the tag text: the tag may come from the social network.
            image->saveToFile(m_cacheFolder + std::to_string(id) + ".png", true);
            Sprite* sprite = SpriteOfImage(image);
            if (sprite == nullptr) continue;
            Replace(m_pictures, id, sprite);
            stored = id;
            any = true;
        }
    }
    image->release();
    if (!any) return;
    // Waiting pictures have already been sent into the freed place, so the event is held back
    // while more are to come.
    if (m_inFlight.empty() && m_waiting.empty()) {
        // The event lives on the stack, so listeners must not keep the pointer.
        ImageCachingCompleteEvent event(stored);
        EventManager::GetInstance()->FireEvent(&event);
    }
}

void ImageCache::update(float) {
    const int now = YondelServer::GetNow();
    for (auto it = m_inFlight.begin(); it != m_inFlight.end();) {
        // A picture sent at 1000 is kept at 1059 and overdue at 1060.
        if (now - it->sentAt < kReplyTimeoutSeconds) {
            ++it;
            continue;
        }
        m_overdue.push_back(*it);
        // The 65th entry pushes out the oldest, whose late reply will then be ignored.
        if (m_overdue.size() > kMaxOverdue) m_overdue.pop_front();
        it = m_inFlight.erase(it);
    }
    sendWaiting();
    // Overdue entries do not keep the check running; the next send or queued picture schedules it
    // again.
    if (m_inFlight.empty() && m_waiting.empty()) unscheduleUpdate();
}

// The scheduler is held while the check is on it, so that a director replaced meanwhile (its
// scheduler gone) cannot leave this cache with a dangling one.
void ImageCache::scheduleUpdate() {
    cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // The check is already on this scheduler, so repeated calls from send and loadImage do
    // nothing.
    if (scheduler == m_scheduler) return;
    // Must precede the assignment below, or the old scheduler would keep its callback and the
    // reference held on it.
    unscheduleUpdate();
    m_scheduler = scheduler;
    m_scheduler->retain();
    m_scheduler->schedulePerFrame([this](float dt) { update(dt); }, this, 0, false);
}

void ImageCache::unscheduleUpdate() {
    if (m_scheduler == nullptr) return;
    m_scheduler->unscheduleUpdate(this);
    m_scheduler->release();
    m_scheduler = nullptr;
}

// Gives back the references taken in Replace; the maps are emptied afterwards so that no released
// pointer stays in them.
void ImageCache::clearSprites() {
    for (auto& [id, sprite] : m_pictures) sprite->release();
    for (auto& [name, sprite] : m_badges) sprite->release();
    m_pictures.clear();
    m_badges.clear();
}

// Files on disk, the event registrations and the host from SetGraphHost are left as they are, so
// hasImageInCache can load a saved picture again.
void ImageCache::Reset() {
    unscheduleUpdate();
    clearSprites();
    m_inFlight.clear();
    m_overdue.clear();
    m_waiting.clear();
    m_friendPictures.clear();
    makeCacheFolder();
}
