#pragma once

#include <string>

#include "game/ui/SpriteWithInheritedOpacity.h"

class CCUISpriteAsync;
class UserData;

// The square picture of a player: the record's avatar frame scaled to the square, or a picture
// fetched through the asynchronous sprite that fades in once it has arrived. Fading the image fades
// whichever picture it holds.
class UserImage : public SpriteWithInheritedOpacity {
public:
    static constexpr int kDefaultSize = 100;
    static constexpr float kFadeSeconds = 0.3f;

    // Null when initialisation fails.
    static UserImage* createWithSize(UserData* user, int size);
    ~UserImage() override;
    using cocos2d::Sprite::init;
    bool init(UserData* user);
    // Fetches the picture at the address instead of showing the avatar frame; the frame stands in
    // when the fetch fails.
    void fetchPicture(const std::string& pictureUrl);
    void onImageLoadedSignalRecieved(bool loaded);

    CCUISpriteAsync* getPictureSprite() const { return pictureSprite; }
    cocos2d::Sprite* getFrameSprite() const { return frameSprite; }

protected:
    int size = kDefaultSize;
    int loaderOption = 0;
    CCUISpriteAsync* pictureSprite = nullptr;
    cocos2d::Sprite* frameSprite = nullptr;
    std::string avatarFrameName;

private:
    bool addFrameSprite();
    void bringIn(cocos2d::Node* node);
};
