#pragma once

#include <string>

#include "ui/Widget.h"

namespace cocos2d {
class Label;
}
class OnlineImageSprite;

// One tile of the badge collection: the badge's picture, its name under it and, while the badge is not
// complete, how many of its words were drawn over the picture. Three tiles fill a row of the screen.
class BadgeItem : public cocos2d::ui::Widget {
public:
    static BadgeItem* create(unsigned int badgeId);
    ~BadgeItem() override;

    // Names longer than twelve bytes are cut and end in "...".
    void setBadgeName(std::string name);
    void loadImage(std::string url);
    // Blue while no word is drawn, white once one is.
    void setProgressText(int drawn, int total);
    unsigned int getBadgeId() const { return badgeId; }

    OnlineImageSprite* getImage() const { return image; }
    cocos2d::Label* getNameLabel() const { return nameLabel; }
    cocos2d::Label* getProgressLabel() const { return progressLabel; }

private:
    bool initWithBadgeId(unsigned int id);
    void addFrame(const cocos2d::Size& size);
    // The picture (a spinner first, the download later) is kept inside its box whatever its size.
    void fitImage();
    void fitImageTick(float dt);

    OnlineImageSprite* image = nullptr;
    cocos2d::Label* nameLabel = nullptr;
    cocos2d::Label* progressLabel = nullptr;
    unsigned int badgeId = 0;
    cocos2d::Size imageBox;
};
