/*
 * Builds a touchable tile from a name label, an online picture, a progress label and a frame of
 * eight sprites, all placed as fractions of the tile's size. The texts given at creation are
 * placeholders until the setters replace them. Once loadImage has been called, the picture is
 * refitted to its box on every frame, because its size changes when the download arrives. A label
 * or picture that could not be created stays null, and its setter then does nothing.
 */
#include "BadgeItem.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "OnlineImageSprite.h"
#include "Util.h"
#include "base/Director.h"

USING_NS_CC;

namespace {

constexpr GLubyte kBadgeFrameOpacity = 70;

}  // namespace

BadgeItem* BadgeItem::create(unsigned int badgeId) {
    auto* made = new (std::nothrow) BadgeItem();
    if (made != nullptr && made->initWithBadgeId(badgeId)) {
        // The caller gets an autoreleased tile and must add it to a parent or retain it before the
        // pool is drained.
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

BadgeItem::~BadgeItem() = default;

bool BadgeItem::initWithBadgeId(unsigned int id) {
    if (!ui::Widget::init()) return false;
    badgeId = id;
    const Size visible = Director::getInstance()->getVisibleSize();
    // A visible width of 320 with a DoubleMarginX of 6 gives (320 - 8 - 12) / 3 = 100 per tile.
    // BadgeScene gives its rows the same quarter of the visible height, so the two have to change
    // together.
    const float width = (visible.width - 8 - 2 * DisplaySettings::DoubleMarginX) / 3;
    const float height = visible.height / 4;
    setContentSize(Size(width, height));
    // Lets a colour set on the tile reach its children, which is how BadgeScene greys a pressed
    // tile.
    setCascadeColorEnabled(true);

    nameLabel = Label::createWithTTF("Cupid Strikes", Fonts::GOTHAMNARROW_BOLD, 6.5f);
    if (nameLabel != nullptr) {
        nameLabel->setPosition(Vec2(width / 2, height / 8));
        addChild(nameLabel);
    }
    image = OnlineImageSprite::create();
    // The box covers the upper three quarters: in a tile 160 high it is 120 high and centred at
    // 100, so it spans 40 to 160 and leaves the strip below to the name at 20.
    imageBox = Size(width, 0.75f * height);
    if (image != nullptr) {
        image->setPosition(Vec2(width / 2, 5.0f / 8 * height));
        addChild(image);
    }
    progressLabel = Label::createWithTTF("0/0", Fonts::GOTHAMNARROW_BOLD, 7);
    if (progressLabel != nullptr) {
        progressLabel->setTextColor(DisplaySettings::ColorGreyHighlight);
        progressLabel->setPosition(Vec2(width / 2, 5.0f / 8 * height));
        progressLabel->setVisible(false);
        addChild(progressLabel, 1);
    }
    addFrame(Size(width, height));
    setTouchEnabled(true);
    return true;
}

void BadgeItem::addFrame(const Size& size) {
    // Clockwise from the top left, matching the clockwise turn of 90 degrees per step below.
    const Vec2 corners[] = {Vec2(0, size.height), Vec2(size.width, size.height), Vec2(size.width, 0),
                            Vec2::ZERO};
    float cornerSide = 0;
    for (int i = 0; i < 4; ++i) {
        Sprite* corner = Sprite::createWithSpriteFrameName("button_badge_corner.png");
        if (corner == nullptr) return;
        cornerSide = corner->getContentSize().width;
        corner->setRotation(90.0f * static_cast<float>(i));
        // Each corner piece is drawn for the top-left corner and turned into place.
        const Vec2 inward((i == 0 || i == 3) ? cornerSide / 2 : -cornerSide / 2,
                          (i == 0 || i == 1) ? -cornerSide / 2 : cornerSide / 2);
        // Sprites are placed by their centre, so each moves half a side inward: a piece of side 10
        // at the top right of a 100 by 160 tile lands at (95, 155). Width serves for both axes,
        // which presumes a square piece.
        corner->setPosition(corners[i] + inward);
        corner->setColor(Color3B::GRAY);
        corner->setOpacity(kBadgeFrameOpacity);
        addChild(corner, 2);
    }
    // The edges fill the gap between two corners; the clamp keeps a very small tile from getting a
    // negative scale, which would mirror the piece.
    const float horizontal = std::max(0.0f, size.width - 2 * cornerSide);
    const float vertical = std::max(0.0f, size.height - 2 * cornerSide);
    for (int i = 0; i < 4; ++i) {
        Sprite* edge = Sprite::createWithSpriteFrameName("button_badge_straight.png");
        if (edge == nullptr) return;
        const Size piece = edge->getContentSize();
        const bool across = i < 2;
        if (across) {
            edge->setScaleX(horizontal / piece.width);
            edge->setPosition(
                Vec2(size.width / 2, i == 0 ? size.height - piece.height / 2 : piece.height / 2));
        } else {
            // Once turned, the piece's length runs vertically, so the X scale stretches it upward
            // and half its height becomes the inset from the side.
            edge->setRotation(90);
            edge->setScaleX(vertical / piece.width);
            edge->setPosition(
                Vec2(i == 2 ? piece.height / 2 : size.width - piece.height / 2, size.height / 2));
        }
        edge->setColor(Color3B::GRAY);
        edge->setOpacity(kBadgeFrameOpacity);
        addChild(edge, 2);
    }
}

void BadgeItem::setBadgeName(std::string name) {
    if (nameLabel != nullptr) nameLabel->setString(Util::GetTruncatedString(std::move(name)));
}

void BadgeItem::loadImage(std::string url) {
    if (image == nullptr) return;
    image->loadImage(std::move(url), false);
    fitImage();
    // An interval of 0 means every frame. Nothing here stops the schedule, so a late download is
    // still fitted.
    schedule(CC_SCHEDULE_SELECTOR(BadgeItem::fitImageTick), 0);
}

void BadgeItem::fitImageTick(float) {
    fitImage();
}

void BadgeItem::fitImage() {
    const Size natural = image->getContentSize();
    // A picture without a size yet keeps its scale, which avoids a division by zero.
    if (natural.width <= 0 || natural.height <= 0) return;
    // The smaller ratio keeps the whole picture inside: 200 by 200 in a box of 100 by 120 scales
    // by 0.5. The content size ignores scale, so repeated fitting does not shrink it further.
    image->setScale(std::min(imageBox.width / natural.width, imageBox.height / natural.height));
}

void BadgeItem::setProgressText(int drawn, int total) {
    if (progressLabel == nullptr) return;
    progressLabel->setString(std::to_string(drawn) + "/" + std::to_string(total));
    progressLabel->setTextColor(drawn != 0 ? DisplaySettings::ColorWhite : DisplaySettings::ColorBlue);
    progressLabel->setVisible(true);
}
