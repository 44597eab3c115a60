/*
 * Draws one person of a friend list as a row whose sprites, labels and check box are made only
 * once it is visited near the screen. The setters for drawn values keep them in fields and pass
 * them on to a part that already exists; BuildParts reads the same fields, so a row can be filled
 * in before or after its parts are made. visit drives the rest: it passes over far rows, builds
 * the parts and keeps looking in ImageCache until a friend's picture is shown. Taps on the row and
 * on the check box end in two separate callbacks.
 */
#include "FBFriendMenuItem.h"

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "ImageCache.h"
#include "LocalizationManager.h"
#include "OnlineImageSprite.h"
#include "SoundManager.h"
#include "base/Director.h"
#include "ui/CheckBox.h"
#include "ui/Text.h"

USING_NS_CC;

namespace {

constexpr const char* kFriendRowFill = "fill_rect.png";
constexpr const char* kFriendTickOff = "tick_in_actv.png";
constexpr const char* kFriendTickOn = "tick_actv.png";
constexpr const char* kFriendStatusFont = "GothamNarrow.ttf";

// One frame serves both the background and the separator, told apart by tint, opacity and stretch.
// Color3B drops the alpha, so the opacity has to be set on its own. The result may be null, which
// the callers check.
Sprite* FriendRowFillSprite(const Color4B& colour) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(kFriendRowFill);
    if (sprite == nullptr) return nullptr;
    sprite->setColor(Color3B(colour));
    sprite->setOpacity(colour.a);
    sprite->setAnchorPoint(Vec2::ZERO);
    return sprite;
}

// Stretches the sprite over the size.
void FriendRowStretch(Sprite* sprite, const Size& size) {
    if (sprite == nullptr) return;
    const Size natural = sprite->getContentSize();
    if (natural.width <= 0 || natural.height <= 0) return;
    sprite->setScale(size.width / natural.width, size.height / natural.height);
}

}  // namespace

// A row whose init fails is deleted and null is returned. Otherwise the row belongs to the
// autorelease pool, so the caller must add it to a parent or retain it before the pool is drained.
FBFriendMenuItem* FBFriendMenuItem::create() {
    auto* made = new (std::nothrow) FBFriendMenuItem();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool FBFriendMenuItem::init() {
    if (!ui::Widget::init()) return false;
    const Size picture = DisplaySettings::ProfilePicSizeMedium;
    // The size is needed before any part exists: IsNearScreen tests with it and BuildParts
    // stretches and places the parts by it. A picture 40 high with a DoubleMarginY of 8 gives a
    // row 48 high.
    setContentSize(Size(DisplaySettings::VisibleSize.width, picture.height + DisplaySettings::DoubleMarginY));
    _status = LocalizationManager::GetInstance()->GetLanguageString("fb_invite_screen.user_status.play");
    setTouchEnabled(true);
    addClickEventListener([this](Ref* sender) { OnClicked(sender); });
    return true;
}

void FBFriendMenuItem::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    // A row far from the screen draws nothing: skipping it keeps a frame's cost the same for a list of
    // ten or of ten thousand. The list may move meanwhile, so its place is worked out anew when it
    // comes near again.
    if (!IsNearScreen(parentTransform)) {
        _skippedFar = true;
        return;
    }
    // Dirty flags the parent raised during the skipped frames never reached this row. Without
    // forcing them here, the row and its children would be drawn with the transform of their last
    // visit.
    if (_skippedFar) parentFlags |= FLAGS_DIRTY_MASK;
    _skippedFar = false;
    if (!HasParts()) BuildParts();
    // Nothing tells the row that its picture has arrived, so the cache is asked again on each near
    // frame until ShowCachedPicture succeeds and sets _pictureShown.
    if (HasParts() && !_pictureShown && _socialId != 0) ShowCachedPicture();
    ui::Widget::visit(renderer, parentTransform, parentFlags);
}

bool FBFriendMenuItem::IsNearScreen(const Mat4& parentTransform) const {
    Vec3 bottom;
    // The fourth component of 1 transforms the position as a point, so the list's scroll offset
    // counts. With a visible height of 480 and an origin of 0, a row 48 high passes while its
    // lower edge lies between -528 and 960.
    parentTransform.transformVector(getPositionX(), getPositionY(), 0, 1, &bottom);
    const Director* director = Director::getInstance();
    const float screen = director->getVisibleSize().height;
    const float origin = director->getVisibleOrigin().y;
    // One screen above and below the visible part: a short scroll finds the rows made.
    return bottom.y + getContentSize().height >= origin - screen && bottom.y <= origin + 2 * screen;
}

// Runs once per row, since HasParts looks at the name label made below. Values set earlier, such
// as the texts, the selection and the visibility flags, are applied here from their fields. The
// negative z orders keep the background lowest and the separator just above it, both under the
// labels and the picture.
void FBFriendMenuItem::BuildParts() {
    if (HasParts()) return;
    const Size size = getContentSize();
    _background = FriendRowFillSprite(DisplaySettings::ColorMenuBackground);
    FriendRowStretch(_background, size);
    if (_background != nullptr) addChild(_background, -2);
    _separator = FriendRowFillSprite(DisplaySettings::ColorDividerShadow);
    FriendRowStretch(_separator, Size(size.width, DisplaySettings::HighlightHeight));
    if (_separator != nullptr) {
        _separator->setVisible(_separatorVisible);
        addChild(_separator, -1);
    }
    BuildPicture();
    _nameLabel = ui::Text::create(_name, Fonts::GOTHAMNARROW_BOLD, 8);
    _nameLabel->setTextColor(Color4B::BLACK);
    _statusLabel = ui::Text::create(_status, kFriendStatusFont, 6);
    _statusLabel->setTextColor(DisplaySettings::ColorDefaultGray);
    addChild(_nameLabel);
    addChild(_statusLabel);
    PlaceLabels();
    // The tick frame is the cross drawn over the unticked frame, so both states share one
    // background. PLIST makes the names sprite frames rather than files.
    _checkBox = ui::CheckBox::create(kFriendTickOff, kFriendTickOff, kFriendTickOn, kFriendTickOff,
                                     kFriendTickOn, TextureResType::PLIST);
    if (_checkBox != nullptr) {
        _checkBox->setAnchorPoint(Vec2(1, 0.5f));
        _checkBox->setPosition(Vec2(size.width - DisplaySettings::DefaultMarginX, size.height / 2));
        _checkBox->setSelected(_selected);
        _checkBox->setVisible(_checkBoxVisible);
        _checkBox->addEventListener([this](Ref*, ui::CheckBox::EventType type) {
            OnCheckBoxSelected(type == ui::CheckBox::EventType::SELECTED);
        });
        addChild(_checkBox);
    }
}

void FBFriendMenuItem::BuildPicture() {
    const Size size = DisplaySettings::ProfilePicSizeMedium;
    auto* picture = OnlineImageSprite::create();
    if (picture == nullptr) return;
    picture->setPosition(Vec2(DisplaySettings::DefaultMarginX + size.width / 2,
                              DisplaySettings::DefaultMarginY + size.height / 2));
    addChild(picture);
    _picture = picture;
    // A social id takes precedence over a picture address: the address is loaded only when the id
    // is 0.
    if (_socialId != 0) {
        if (SpriteFrame* spinner =
                SpriteFrameCache::getInstance()->getSpriteFrameByName(OnlineImageSprite::kSpinnerFrame)) {
            picture->setSpriteFrame(spinner);
            FitPicture();
        }
        if (ImageCache::GetInstance()->hasImageInCache(static_cast<long long>(_socialId))) {
            ShowCachedPicture();
        } else {
            // The cache asks for each social id once, however many rows show it.
            ImageCache::GetInstance()->cacheImageForFBId(_socialId);
        }
        return;
    }
    if (_pictureUrl.empty()) return;
    picture->loadImage(_pictureUrl, false);
    FitPicture();
}

// Takes only the frame of the cached sprite, so the row keeps its own node and position. When the
// cache has nothing yet, it returns with _pictureShown still false, which leaves visit to try
// again.
void FBFriendMenuItem::ShowCachedPicture() {
    if (_picture == nullptr) return;
    Sprite* cached = ImageCache::GetInstance()->getSpriteForId(static_cast<long long>(_socialId));
    if (cached == nullptr || cached->getSpriteFrame() == nullptr) return;
    _picture->setSpriteFrame(cached->getSpriteFrame());
    FitPicture();
    _pictureShown = true;
}

// Whatever the picture shows (the spinner while loading, the friend's picture once it is in), it fills
// the same square: drawn at its own size the spinner ran past the row and over the status.
void FBFriendMenuItem::FitPicture() {
    // A new frame changes the content size, so the scale must be worked out after each change. For
    // a 40 by 40 square, a 100 by 80 picture is scaled by 0.4 and 0.5.
    const Size natural = _picture->getContentSize();
    const Size size = DisplaySettings::ProfilePicSizeMedium;
    if (natural.width > 0 && natural.height > 0)
        _picture->setScale(size.width / natural.width, size.height / natural.height);
}

void FBFriendMenuItem::PlaceLabels() {
    if (_nameLabel == nullptr) return;
    const float x = DisplaySettings::ProfilePicSizeMedium.width + 2 * DisplaySettings::DefaultMarginX;
    const float nameHeight = _nameLabel->getContentSize().height;
    const float statusHeight = _statusLabel->getContentSize().height;
    // Centres the two labels as one block, the name on top of the status. In a row 40 high with a
    // name of 10 and a status of 8, the status sits at 11 and the name at 19. A new text can
    // change the heights, so both text setters call this again.
    const float statusY = (getContentSize().height - nameHeight - statusHeight) / 2;
    _statusLabel->setAnchorPoint(Vec2::ZERO);
    _statusLabel->setPosition(Vec2(x, statusY));
    _nameLabel->setAnchorPoint(Vec2::ZERO);
    _nameLabel->setPosition(Vec2(x, statusY + statusHeight));
}

void FBFriendMenuItem::SetName(const std::string& text) {
    _name = text;
    if (_nameLabel == nullptr) return;
    _nameLabel->setString(text);
    PlaceLabels();
}

void FBFriendMenuItem::SetFacebookId(uint64_t socialId) {
    _socialId = socialId;
    // The picture on show belongs to the former id; clearing the flag makes visit look up the new
    // one.
    _pictureShown = false;
    if (_picture != nullptr && socialId != 0) ShowCachedPicture();
}

void FBFriendMenuItem::LoadImage(const std::string& url) {
    _pictureUrl = url;
    if (_picture == nullptr || url.empty()) return;
    static_cast<OnlineImageSprite*>(_picture)->loadImage(url, false);
    FitPicture();
}

void FBFriendMenuItem::SetStatusText(const std::string& text) {
    _status = text;
    if (_statusLabel == nullptr) return;
    _statusLabel->setString(text);
    PlaceLabels();
}

void FBFriendMenuItem::SetSeparatorVisible(bool visible) {
    _separatorVisible = visible;
    if (_separator != nullptr) _separator->setVisible(visible);
}

void FBFriendMenuItem::SetCheckBoxVisible(bool visible) {
    _checkBoxVisible = visible;
    if (_checkBox != nullptr) _checkBox->setVisible(visible);
}

void FBFriendMenuItem::SetSelection(bool selected) {
    _selected = selected;
    if (_checkBox != nullptr) _checkBox->setSelected(selected);
}

void FBFriendMenuItem::OnClicked(Ref*) {
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
    if (_clickCallback) _clickCallback(this);
}

void FBFriendMenuItem::OnCheckBoxSelected(bool selected) {
    // Stored before the callback runs, so that IsSelected already gives the new state inside it.
    _selected = selected;
    if (_selectionCallback) _selectionCallback(this, selected);
}
