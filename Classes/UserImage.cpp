/*
 * Builds a square node that shows a player's avatar frame from the sprite frame cache or a picture
 * loaded asynchronously. Initialisation places the frame when the record names one; fetchPicture
 * adds a hidden sprite and listens for its load signal. That signal fades in the picture, or falls
 * back to the frame if loading failed and no frame stands yet.
 */
#include "UserImage.h"

#include <new>

#include "game/model/UserData.h"
#include "game/ui/CCUISpriteAsync.h"
#include "2d/ActionInterval.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"

UserImage* UserImage::createWithSize(UserData* user, int size) {
    auto* image = new (std::nothrow) UserImage();
    if (image == nullptr) return nullptr;
    // Set before init, which takes the content size and the frame's scale from it.
    image->size = size;
    if (!image->init(user)) {
        delete image;
        return nullptr;
    }
    image->autorelease();
    return image;
}

UserImage::~UserImage() {
    // The signal's sprite can outlive this node if something else retains it, so the connection
    // must go first.
    if (pictureSprite != nullptr) pictureSprite->loadFinished.Disconnect(this, &UserImage::onImageLoadedSignalRecieved);
}

bool UserImage::init(UserData* user) {
    if (!cocos2d::Sprite::init()) return false;
    setContentSize(cocos2d::Size(static_cast<float>(size), static_cast<float>(size)));
    // Without a user the name stays empty and the image is blank, yet initialisation still
    // succeeds.
    avatarFrameName = user != nullptr ? user->GetAvatarFrameName() : "";
    if (!avatarFrameName.empty()) addFrameSprite();
    return true;
}

bool UserImage::addFrameSprite() {
    cocos2d::SpriteFrame* frame = cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(avatarFrameName);
    // The width is a divisor below, so a frame without one is refused.
    if (frame == nullptr || frame->getOriginalSize().width <= 0) return false;
    frameSprite = cocos2d::Sprite::createWithSpriteFrame(frame);
    if (frameSprite == nullptr) return false;
    // The width alone sets the scale: size 100 and a frame 200 wide give 0.5.
    frameSprite->setScale(static_cast<float>(size) / frame->getOriginalSize().width);
    frameSprite->setPosition(cocos2d::Vec2(size / 2.0f, size / 2.0f));
    addChild(frameSprite);
    return true;
}

void UserImage::fetchPicture(const std::string& pictureUrl) {
    pictureSprite = CCUISpriteAsync::createAsync(pictureUrl.c_str(), size, loaderOption);
    if (pictureSprite == nullptr) return;
    pictureSprite->setVisible(false);
    pictureSprite->setPosition(cocos2d::Vec2(size / 2.0f, size / 2.0f));
    addChild(pictureSprite);
    pictureSprite->loadFinished.Connect(this, &UserImage::onImageLoadedSignalRecieved);
}

void UserImage::onImageLoadedSignalRecieved(bool loaded) {
    if (loaded) {
        if (pictureSprite == nullptr) return;
        pictureSprite->setVisible(true);
        bringIn(pictureSprite);
        return;
    }
    // The frame may already stand there from initialisation.
    if (avatarFrameName.empty() || frameSprite != nullptr) return;
    if (addFrameSprite()) bringIn(frameSprite);
}

// From nothing to full over the fade time; an image that is itself transparent shows it transparent.
void UserImage::bringIn(cocos2d::Node* node) {
    node->setOpacity(0);
    // An image at opacity 0 leaves the node at 0, since FadeIn would raise it to full.
    if (getOpacity() != 0) node->runAction(cocos2d::FadeIn::create(kFadeSeconds));
}
