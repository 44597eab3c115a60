/*
 * Builds a reward popup over the running scene and closes it on a tap of its header or button row.
 * Show creates and attaches it; init assembles the rows through the Popup builder and keeps the
 * tags of those two rows. OnClickHandler compares the tapped tag with them, logs the choice and
 * calls close. The _turnOffAds flag picks both the button's text and whether its tap moves the
 * gameboard model to the no-ads state.
 */
#include "RewardPopup.h"

#include <new>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/Popup.h"

using namespace cocos2d;

namespace {

constexpr float kRewardIconScale = 2;
constexpr float kRewardPopupY = -80;

std::string rewardText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

Color3B rewardRgb(const Color4B& colour) {
    return Color3B(colour.r, colour.g, colour.b);
}

}  // namespace

void RewardPopup::Show(const std::string& title, const std::string& message, int amount, bool turnOffAds,
                       const std::string& trackingLabel) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (scene == nullptr) return;
    // Nothing is attached when create fails, and without a running scene nothing is created.
    if (RewardPopup* popup = create(title, message, amount, turnOffAds, trackingLabel))
        scene->addChild(popup, kZOrder, kTag);
}

RewardPopup* RewardPopup::create(const std::string& title, const std::string& message, int amount,
                                 bool turnOffAds, const std::string& trackingLabel) {
    auto* popup = new (std::nothrow) RewardPopup();
    if (popup != nullptr && popup->init(title, message, amount, turnOffAds, trackingLabel)) {
        popup->autorelease();
        return popup;
    }
    // A popup whose init failed has not been autoreleased yet, so it is deleted directly.
    delete popup;
    return nullptr;
}

RewardPopup::~RewardPopup() = default;

bool RewardPopup::init(const std::string& title, const std::string& message, int amount, bool turnOffAds,
                       const std::string& trackingLabel) {
    if (!Layer::init()) return false;
    _turnOffAds = turnOffAds;
    _trackingLabel = trackingLabel;
    _popup = std::make_unique<Popup>(this, this);
    // The start position moves by a twelfth of the visible height in whole units: a height of 500
    // adds 41.
    _popup->SetBeginTopPos(_popup->GetBeginTopPos() +
                           static_cast<int>(DisplaySettings::VisibleSize.height) / 12);
    _textProperties header(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    header.shadowEnabled = true;
    header.shadowColor = DisplaySettings::ColorBlack;
    // The header shows the title the caller prepared.
    _headerTag =
        _popup->AddHeaderWithTextAndImage("36x96_blue.png", "36x96_blue_left.png", title, header, "",
                                          "button_close_up.png", kClipTop, Color3B::WHITE, Vec2(0.5f, 0.5f));
    _popup->AddNodeItem("MenuItem.png", coinIcon(amount), kClipNone, Vec2::ANCHOR_MIDDLE, Color3B::WHITE,
                        false);
    _textProperties body(Fonts::GOTHAM_BLACK, 6, Color3B::GRAY);
    _popup->AddWrapText("MenuItem.png", message, body, kClipNone, Color3B::WHITE, false, 0);
    _popup->AddItemSeperator("left_stretcher.png", rewardRgb(DisplaySettings::ColorDividerShadow));
    _textProperties button(Fonts::GOTHAM_BLACK, 10, rewardRgb(DisplaySettings::ColorSkyBlue));
    _buttonRowTag = _popup->AddItemWithText(
        "MenuItem.png", rewardText(turnOffAds ? "invite.invite_more" : "message_box.okay"), button,
        kClipBottom, Color3B::WHITE, true);
    _popup->CreatePopup();
    Menu* node = _popup->GetPopup();
    const Size size = _popup->GetPopupSize();
    node->setContentSize(size);
    node->setPositionY(kRewardPopupY);
    auto* shade = LayerColor::create(Color4B(1, 21, 37, 125));
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    // Returning true claims the touch, and swallowing then keeps it from listeners below. The
    // popup node, at order 1 above the shade at 0, comes before the shade in scene graph priority.
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    shade->getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, shade);
    addChild(shade);
    addChild(node, 1, "popup");
    return true;
}

Node* RewardPopup::coinIcon(int amount) const {
    Sprite* icon = Sprite::createWithSpriteFrameName("icon_coin_amount4.png");
    if (icon == nullptr) return Node::create();
    icon->setScale(kRewardIconScale);
    icon->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Zero leaves the bare coin without a label; an amount of 50 goes on and shows as +50.
    if (amount == 0) return icon;
    Label* plus = Label::createWithTTF("+" + std::to_string(amount), Fonts::GOTHAM_BLACK, 12);
    if (plus == nullptr) return icon;
    plus->setTextColor(Color4B(234, 189, 49, 255));
    plus->enableShadow(Color4B(128, 68, 12, 255), Size(-0.5f, 0.5f), 1);
    plus->enableGlow(Color4B(128, 68, 12, 255));
    plus->setAnchorPoint(Vec2::ANCHOR_BOTTOM_RIGHT);
    plus->setPosition(icon->getContentSize().width + 1, 0.1f * plus->getContentSize().height);
    // The label is a child of the icon and inherits its scale of 2, so a scale of 0.5 brings it
    // back to its own size.
    plus->setScale(1 / kRewardIconScale);
    icon->addChild(plus);
    return icon;
}

void RewardPopup::OnClickHandler(int tag, _typeofSubMenuItemAction, Touch*, Event*) {
    // close keeps the object alive past its removal, so this guard stops a further tap from
    // logging and removing it a second time.
    if (_closed) return;
    XTracker* tracker = XTracker::GetTracker();
    if (tag == _headerTag) {
        tracker->LogCount("yon_qst", "reward_popup", "close", _trackingLabel.c_str());
        close();
        return;
    }
    if (tag != _buttonRowTag) return;
    if (_turnOffAds) {
        auto* registry = Model::sharedModel();
        // The state changes only when a gameboard model is already registered; the tap is logged
        // and the popup closed either way.
        if (registry->hasInstance(Model::GAMEBOARD)) {
            if (auto* model = registry->get<GameboardModel>(Model::GAMEBOARD))
                model->setState(GameboardModel::STATE_NO_ADS, true, true);
        }
        tracker->LogCount("yon_qst", "reward_popup", "invite_more", _trackingLabel.c_str());
    } else {
        tracker->LogCount("yon_qst", "reward_popup", "okay", _trackingLabel.c_str());
    }
    close();
}

// The builder's handler is still running: the popup stays alive until it returns.
void RewardPopup::close() {
    _closed = true;
    // Removal gives up the parent's reference, which may be the last one. The extra retain keeps
    // this object and the Popup it owns alive, and autorelease hands that reference to the pool,
    // which drops it later.
    retain();
    removeFromParentAndCleanup(true);
    autorelease();
}
