#include "OnlineImageSprite.h"

#include <new>
#include <string_view>

#include "BundleFrame.h"
#include "ImageCache.h"
#include "2d/ActionInterval.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "network/HttpClient.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpResponse;

namespace {

constexpr float kSpinSeconds = 0.8f;
constexpr float kSpinDegrees = 180.0f;

}  // namespace

OnlineImageSprite* OnlineImageSprite::create() {
    auto* sprite = new (std::nothrow) OnlineImageSprite();
    if (sprite == nullptr) return nullptr;
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

bool OnlineImageSprite::init() {
    return cocos2d::Sprite::init();
}

void OnlineImageSprite::loadImage(std::string url, bool keep) {
    // A damaged bundle without the spinner's frame turns the shared placeholder instead.
    if (cocos2d::SpriteFrame* spinner = BundleFrame::FrameOrPlaceholder(kSpinnerFrame)) setSpriteFrame(spinner);
    runAction(cocos2d::RepeatForever::create(cocos2d::RotateBy::create(kSpinSeconds, kSpinDegrees)));
    ImageCache* cache = ImageCache::GetInstance();
    const std::string name = ImageCache::GetSafeFileName(url);
    if (cache->hasImageInBadgeCache(name)) {
        stopSpinning();
        cocos2d::Sprite* cached = cocos2d::Sprite::createWithSpriteFrame(cache->getSpriteForBadgeName(name)->getSpriteFrame());
        if (cached != nullptr) setSpriteFrame(cached->getSpriteFrame());
        return;
    }
    // Kept alive until the reply has been handled.
    retain();
    ImageDownloader::loadImage(url, keep ? url + kKeepSuffix : url);
}

void OnlineImageSprite::onRequestImgCompleted(HttpClient*, HttpResponse* response) {
    stopSpinning();
    showDownloaded(response);
    release();
}

bool OnlineImageSprite::showDownloaded(HttpResponse* response) {
    if (response == nullptr || response->getHttpRequest() == nullptr || !response->isSucceed() ||
        response->getResponseCode() != 200) {
        return false;
    }
    const std::vector<char>* body = response->getResponseData();
    if (body == nullptr || body->empty()) return false;
    auto* image = new (std::nothrow) cocos2d::Image();
    auto* texture = new (std::nothrow) cocos2d::Texture2D();
    const bool decoded = image != nullptr && texture != nullptr &&
                         image->initWithImageData(reinterpret_cast<const unsigned char*>(body->data()),
                                                  static_cast<ssize_t>(body->size())) &&
                         texture->initWithImage(image);
    if (decoded) {
        const cocos2d::Rect whole(cocos2d::Vec2::ZERO, texture->getContentSize());
        cocos2d::SpriteFrame* frame = cocos2d::SpriteFrame::createWithTexture(texture, whole);
        showFrame(frame);
        const std::string url = response->getHttpRequest()->getUrl();
        const std::string name = ImageCache::GetSafeFileName(url);
        ImageCache::GetInstance()->storeInBadgeCache(name, cocos2d::Sprite::createWithSpriteFrame(frame));
        if (std::string_view(response->getHttpRequest()->getTag()).ends_with(kKeepSuffix)) {
            ImageCache::GetInstance()->saveImageToFile(image, name);
        }
    }
    CC_SAFE_RELEASE(texture);
    CC_SAFE_RELEASE(image);
    return decoded;
}

// A picture arriving after its sprite was scaled into a row takes the place the spinner was given:
// rows lay their texts out beside the size the sprite had when they were built, and a picture of
// another size drawn at the row's scale covered them. A sprite left at its own size keeps the picture's.
void OnlineImageSprite::showFrame(cocos2d::SpriteFrame* frame) {
    const cocos2d::Size before = getContentSize();
    const cocos2d::Size drawn(before.width * getScaleX(), before.height * getScaleY());
    const bool laidOut = getScaleX() != 1.0f || getScaleY() != 1.0f;
    setSpriteFrame(frame);
    const cocos2d::Size after = getContentSize();
    if (!laidOut || before.width <= 0 || before.height <= 0 || after.width <= 0 || after.height <= 0) return;
    setScale(drawn.width / after.width, drawn.height / after.height);
}

void OnlineImageSprite::stopSpinning() {
    stopAllActions();
    setRotation(0);
}
