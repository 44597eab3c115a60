/*
 * Shows an image that the app side of the bridge fetches by URL. A sprite asks for the image,
 * remembers the request id and observes two notifications. One process-wide callback turns the
 * bridge's JSON message into a ready or fail notification, and the sprite whose id matches a ready
 * report loads the file as its texture. Until then it draws nothing and holds back opacity
 * changes; loadFinished tells listeners that the wait is over.
 */
#include "game/ui/CCUISpriteAsync.h"

#include <rapidjson/document.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>

#include "Helpers/FileManager.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "base/JsonReader.h"
#include "base/NotificationCenter.h"
#include "base/__Dictionary.h"
#include "base/__String.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

using cocos2d::__Dictionary;
using cocos2d::__NotificationCenter;
using cocos2d::__String;

namespace {

// The bridge keeps one load-image callback for the whole process.
bool sCallbackHandedOver = false;

std::string TextMember(const rapidjson::Document& document, const char* name) {
    const auto member = document.FindMember(name);
    // A missing member and one of another type both give empty text, which callback() treats as a
    // failure; a pid sent as a JSON number is therefore not accepted.
    if (member == document.MemberEnd() || !member->value.IsString()) return "";
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// The reported id in decimal, read whole: text that is not a number, or a number past the id range,
// names no request of this process rather than a wrapped-around or cut-short one.
bool ReadRequestId(const char* text, int* id) {
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good id.
    // Without the range check, 4294967297 would typically be cut to 1 and match another request.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    *id = static_cast<int>(value);
    return true;
}

}  // namespace

CCUISpriteAsync::CCUISpriteAsync(int width, int height) : thumbnailWidth(width), thumbnailHeight(height) {}

CCUISpriteAsync* CCUISpriteAsync::createAsync(const char* url, int thumbnailWidth, int thumbnailHeight) {
    auto* sprite = new (std::nothrow) CCUISpriteAsync(thumbnailWidth, thumbnailHeight);
    if (sprite == nullptr) return nullptr;
    // init() makes an empty sprite first, so the object is a valid node while it waits. A refused
    // request deletes it, and the caller gets null.
    if (!sprite->init() || !sprite->initAsync(url)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

CCUISpriteAsync::~CCUISpriteAsync() {
    // The notification center holds a plain pointer to its observers, so a sprite left registered
    // would be called after its destruction.
    stopObserving();
    loadFinished.DisconnectAll();
}

bool CCUISpriteAsync::initAsync(const char* url) {
    // Dropping earlier registrations keeps a repeated call from observing twice; the new id then
    // replaces the old one, whose report no longer matches.
    stopObserving();
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    if (!sCallbackHandedOver) {
        sCallbackHandedOver = true;
        bridge->setLoadImageCallback([](const std::string& message) { callback(message); });
    }
    requestId = static_cast<int>(bridge->loadImage(url != nullptr ? url : ""));
    loaded = false;
    if (requestId < 0) return false;
    auto* center = __NotificationCenter::getInstance();
    center->addObserver(this, CC_CALLFUNCO_SELECTOR(CCUISpriteAsync::onImageLoaded), kFileReadyNotification,
                        nullptr);
    center->addObserver(this, CC_CALLFUNCO_SELECTOR(CCUISpriteAsync::onImageFail), kFileFailNotification,
                        nullptr);
    return true;
}

void CCUISpriteAsync::callback(std::string message) {
    rapidjson::Document document;
    std::string pid;
    std::string localPath;
    if (cocos2d::JsonReader::parse(message, document) && document.IsObject()) {
        pid = TextMember(document, "pid");
        localPath = TextMember(document, "localPath");
    }
    auto* center = __NotificationCenter::getInstance();
    // Unreadable JSON also ends here, since both texts are then still empty.
    if (pid.empty() || localPath.empty()) {
        center->postNotification(kFileFailNotification);
        return;
    }
    __Dictionary* report = __Dictionary::create();
    // Key 0 holds the id and key 1 the path; onImageLoaded() reads them by the same numbers.
    report->setObject(__String::create(pid), 0);
    report->setObject(__String::create(localPath), 1);
    center->postNotification(kFileReadyNotification, report);
}

void CCUISpriteAsync::onImageLoaded(cocos2d::Ref* object) {
    auto* report = dynamic_cast<__Dictionary*>(object);
    if (report == nullptr) return;
    auto* pid = dynamic_cast<__String*>(report->objectForKey(0));
    auto* localPath = dynamic_cast<__String*>(report->objectForKey(1));
    if (pid == nullptr || localPath == nullptr) return;
    int id = 0;
    // A ready report reaches all waiting sprites, so one with another id must return here while
    // still observing.
    if (!ReadRequestId(pid->getCString(), &id) || id != requestId) return;
    stopObserving();
    std::string path = localPath->getCString();
    // A width of 0 or below means the file is used as delivered.
    if (thumbnailWidth > 0) {
        path = TRQBridgeGameToApp::getBridge()->createThumbnailImage(path, thumbnailWidth, thumbnailHeight);
    }
    showFile(path);
    if (pendingOpacity >= 0) {
        const int opacity = pendingOpacity;
        // Cleared before the call, because setOpacity() stores the value again if the texture
        // could not be loaded. -1 stands for no waiting value, as 0 is a real opacity.
        pendingOpacity = -1;
        setOpacity(static_cast<uint8_t>(opacity));
    }
    loadFinished.Emit(true);
}

void CCUISpriteAsync::showFile(const std::string& path) {
    if (!FileManager::checkFileExist(path.c_str())) return;
    auto* image = new (std::nothrow) cocos2d::Image();
    if (image == nullptr) return;
    auto* texture = new (std::nothrow) cocos2d::Texture2D();
    if (texture != nullptr && image->initWithImageFile(path) && texture->initWithImage(image)) {
        loaded = initWithTexture(texture);
    }
    // Both objects start with one reference owned here; the sprite retains the texture it shows,
    // so giving up the local reference does not destroy it.
    CC_SAFE_RELEASE(texture);
    image->release();
}

void CCUISpriteAsync::onImageFail(cocos2d::Ref*) {
    stopObserving();
    loadFinished.Emit(false);
}

void CCUISpriteAsync::draw(cocos2d::Renderer* renderer, const cocos2d::Mat4& transform, uint32_t flags) {
    if (loaded) cocos2d::Sprite::draw(renderer, transform, flags);
}

void CCUISpriteAsync::setOpacity(uint8_t opacity) {
    if (loaded) {
        cocos2d::Sprite::setOpacity(opacity);
        return;
    }
    // Only the latest value is kept; onImageLoaded() applies it once there is a texture.
    pendingOpacity = opacity;
}

// Also runs when nothing is registered, as on the first initAsync() and in the destructor after a
// finished load.
void CCUISpriteAsync::stopObserving() {
    auto* center = __NotificationCenter::getInstance();
    center->removeObserver(this, kFileReadyNotification);
    center->removeObserver(this, kFileFailNotification);
}
