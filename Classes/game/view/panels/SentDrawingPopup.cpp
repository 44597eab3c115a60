/*
 * Confirms that a drawing was sent, offers to share or save it, and then picks the next screen.
 * Taps arrive by two routes: the popup's rows call OnClickHandler, while the share and save icons
 * are hit-tested in the layer's own touch listener. A share shows the spinner until the helper
 * calls back and leaves the popup open. A save checks the permission, copies the screenshot, shows
 * a message for a moment and then leaves. The okay row, the header and a finished save all leave
 * through MoveToNextScreen, which works once and hands over to chooseNextState.
 */
#include "game/view/panels/SentDrawingPopup.h"

#include <algorithm>

#include "PushNotificationManager.h"

#include <new>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Sprite.h"
#include "AdManager.h"
#include "AppWillEnterForegroundEvent.h"
#include "BadgeDictionary.h"
#include "DevicePermissionsChangeEvent.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "InviteManager.h"
#include "KDFileUtils.h"
#include "LocalizationManager.h"
#include "PermissionRequester.h"
#include "SocialShareHelper.h"
#include "SoundManager.h"
#include "Spinner.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/GameStartController.h"
#include "game/ui/ErrorPopupAnimated.h"
#include "game/ui/Popup.h"
#include "game/ui/_multiLineItemText.h"

namespace {

const cocos2d::Color4B kDim(1, 21, 37, 125);
const char* const kPopupName = "popup";
const char* const kDimName = "pauseLayer";
constexpr float kSavedMessageSeconds = 1.5f;

std::string text(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

SentDrawingPopup::Links& links() {
    return SentDrawingPopup::GetLinks();
}

GameData* activeGame() {
    return GameDataManager::GetInstance()->GetActiveGameData();
}

// An empty key stands for no active game, so tracking calls can pass it on without a check.
std::string activeGameKey() {
    GameData* game = activeGame();
    return game ? game->GetGameKey() : "";
}

// The active game's streak, or the fallback while no game is active (the normal case here).
std::string streakText(const char* fallback) {
    GameData* game = activeGame();
    return game ? std::to_string(game->GetCurrentStreak()) : fallback;
}

void showSpinner(const char* key) {
    Spinner::GetInstance()->ShowSpinner(text(key), false);
}

void hideSpinner() {
    Spinner::GetInstance()->HideSpinner();
}

// Null while no gameboard model is registered. Checking hasInstance first keeps the lookup from
// asking for a model that isn't there.
GameboardModel* gameboard() {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return nullptr;
    return registry->get<GameboardModel>(Model::GAMEBOARD);
}

// Does nothing without a gameboard, so callers need no check of their own.
void setState(GameboardModel::State state) {
    if (GameboardModel* model = gameboard()) model->setState(state, true, true);
}

cocos2d::Color3B rgb(const cocos2d::Color4B& c) {
    return cocos2d::Color3B(c.r, c.g, c.b);
}

_textProperties headerLine(const std::string& font, int size) {
    _textProperties style(font, size, rgb(DisplaySettings::ColorWhite));
    style.shadowEnabled = true;
    style.shadowColor = cocos2d::Color4B::BLACK;
    return style;
}

// The touch's point inside the sprite's own box: its caption sits above and is not part of it.
bool hits(cocos2d::Sprite* icon, cocos2d::Touch* touch) {
    if (!icon) return false;
    // Converting to the icon's own space takes out its position and scale, so the test uses the
    // unscaled box. On a 60 by 60 icon a touch at local (30, 70) lies on the caption and misses.
    const cocos2d::Vec2 local = icon->convertToNodeSpace(touch->getLocation());
    const cocos2d::Size size = icon->getContentSize();
    return cocos2d::Rect(0, 0, size.width, size.height).containsPoint(local);
}

}  // namespace

SentDrawingPopup::Links& SentDrawingPopup::GetLinks() {
    static Links instance;
    return instance;
}

SentDrawingPopup* SentDrawingPopup::create() {
    auto* layer = new (std::nothrow) SentDrawingPopup();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

SentDrawingPopup::~SentDrawingPopup() {
    // The helper holds a lambda that captures this popup. Dropping it keeps a late result from
    // calling into a destroyed object; the flag limits this to a share the popup counts as its
    // own.
    if (shareOut) SocialShareHelper::ForgetCallback();
    auto* bus = EventManager::GetInstance();
    bus->UnRegisterForEvent<SentDrawingPopup, DevicePermissionsChangeEvent>(
        this, &SentDrawingPopup::onStoragePermissionChange);
    bus->UnRegisterForEvent<SentDrawingPopup, AppWillEnterForegroundEvent>(
        this, &SentDrawingPopup::onAppForeground);
}

bool SentDrawingPopup::init() {
    if (!cocos2d::Layer::init()) return false;
    // Rows come first: buildIcons needs the menu they create and the shareMode they read.
    buildRows();
    buildIcons();
    touchListener = cocos2d::EventListenerTouchOneByOne::create();
    // Together with onTouchBegan returning true, this stops touches from reaching the screen
    // underneath.
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchEnded(t, e); };
    // Tied to the layer, the listener follows its drawing order and goes away with it.
    _eventDispatcher->addEventListenerWithSceneGraphPriority(touchListener, this);
    auto* bus = EventManager::GetInstance();
    bus->RegisterForEvent<SentDrawingPopup, DevicePermissionsChangeEvent>(
        this, &SentDrawingPopup::onStoragePermissionChange);
    bus->RegisterForEvent<SentDrawingPopup, AppWillEnterForegroundEvent>(this,
                                                                         &SentDrawingPopup::onAppForeground);
    return true;
}

void SentDrawingPopup::buildRows() {
    popup = std::make_unique<Popup>(this, this);
    popup->SetBeginTopPos(
        static_cast<int>(popup->GetBeginTopPos() - DisplaySettings::VisibleSize.height / 5));
    popup->SetModalEnabled(false);
    _multiLineItemText texts;
    texts.line1 = text("drawing_sent_menu.title");
    texts.line1Style = headerLine(Fonts::GOTHAM_BLACK, 10);
    texts.line2 = text("game_screen.drew_header");
    texts.line2Style = headerLine(Fonts::GOTHAMNARROW_MEDIUM, 6);
    headerTag = popup->AddHeaderWithMultilineText("36x96_blue.png", "36x96_blue_left.png",
                                                  "36x96_blue_right.png", "button_close_up.png", texts,
                                                  kClipTop, cocos2d::Color3B::WHITE, false);
    popup->AddItemSeperator("left_stretcher.png", cocos2d::Color3B::WHITE);
    // Value 2 of the experiment turns share mode on: the bottom row then shares instead of
    // closing, and the share icon goes to Facebook. Any other value, such as 1, gives the plain
    // okay row. It is read here because the row's caption depends on it.
    shareMode =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::SHARE_AFTER_DRAWING) == 2;
    _textProperties okay(Fonts::GOTHAM_BLACK, 10, rgb(DisplaySettings::ColorSkyBlue));
    okayRowTag = popup->AddItemWithText(
        "MenuItem.png", text(shareMode ? "drawing_sent_menu.share_it" : "drawing_sent_menu.okay"), okay,
        kClipBottom, cocos2d::Color3B::WHITE, true);
    popup->CreatePopup();
}

// Creates an icon with its caption as a child, so both move and scale together.
cocos2d::Sprite* SentDrawingPopup::makeIcon(const std::string& frame, const std::string& captionKey, float x,
                                            float y) {
    cocos2d::Sprite* icon = cocos2d::Sprite::createWithSpriteFrameName(frame);
    // A missing frame falls back to an empty sprite, because buildIcons uses the result without a
    // null check.
    if (!icon) icon = cocos2d::Sprite::create();
    icon->setPosition(x, y);
    cocos2d::Label* caption =
        cocos2d::Label::createWithTTF(text(captionKey), Fonts::GOTHAMNARROW_BOLD, 6.5f, cocos2d::Size::ZERO,
                                      cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
    if (caption) {
        caption->setColor(cocos2d::Color3B::WHITE);
        const cocos2d::Size c = caption->getContentSize();
        // Labels are anchored at their centre, so half the size is added to line up the left edges
        // and rest the caption on the icon. For an icon 60 high and a caption of 40 by 10 this
        // gives (20, 65), covering heights 60 to 70.
        caption->setPosition(c.width / 2, icon->getContentSize().height + c.height / 2);
        icon->addChild(caption);
    }
    return icon;
}

void SentDrawingPopup::buildIcons() {
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
    const float w = visible.width;
    const float h = visible.height;
    cocos2d::LayerColor* strip = cocos2d::LayerColor::create(kDim, w, h / 10);
    // In share mode the icon needs a Facebook login and is hidden without one; otherwise it is
    // always shown.
    const bool shareVisible = shareMode ? FacebookImpl::GetInstance()->GetIsLoggedIn() : true;
    const char* shareFrame = shareMode                                           ? "button_icon_facebook.png"
                             : GameSettings::GetOS() == GameSettings::OS_ANDROID ? "share_android.png"
                                                                                 : "share_ios.png";
    InviteManager::GetInstance()->SetCanShowInviteFriendsPopup();
    // On the strip, which starts at the visible part's bottom: a window wider than the design shows
    // less of its height, and icons at the design's bottom would lie below the window.
    const float y = origin.y + strip->getContentSize().height / 2;
    shareIcon = makeIcon(shareFrame, "drawing_sent_menu.share_it", origin.x + w / 3, y);
    // An icon taller than the strip rises until its bottom is on the window's edge.
    shareIcon->setPositionY(std::max(y, origin.y + shareIcon->getContentSize().height / 2));
    shareIcon->setVisible(shareVisible);
    // With both icons shown they stand at one and two thirds of the width; alone, save takes the
    // middle. On a width of 320 save is at about 213, or at 160 when share is hidden.
    saveIcon = makeIcon("button_savephoto.png", "drawing_sent_menu.save_it",
                        origin.x + (shareVisible ? 2 * w / 3 : w / 2), y);
    // With a height of 480 and the origin at 0 the strip is 48 high and y is 24. A save icon 80
    // high is raised to 40, while one 40 high stays at 24.
    saveIcon->setPositionY(std::max(y, origin.y + saveIcon->getContentSize().height / 2));
    cocos2d::LayerColor* dim = cocos2d::LayerColor::create(kDim, w, h);
    strip->setPosition(origin);
    dim->setPosition(origin);
    // Nodes of equal z order are drawn in the order they were added. The strip therefore lies
    // under the dimming layer, and the icons, added after it, stay bright. The menu at 1 is above
    // them all.
    addChild(strip, 0);
    addChild(dim, 0, kDimName);
    cocos2d::Menu* menu = popup->GetPopup();
    menu->setScale(0);
    menu->runAction(cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    addChild(menu, 1, kPopupName);
    addChild(shareIcon, 0);
    addChild(saveIcon, 0);
}

void SentDrawingPopup::OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch*,
                                      cocos2d::Event*) {
    if (tag == okayRowTag) {
        // In share mode this row does not leave the popup, so the way on is the header or a
        // finished save.
        if (!shareMode) {
            MoveToNextScreen();
            return;
        }
        const std::string streak = streakText("1");
        const std::string key = activeGameKey();
        XTracker::GetTracker()->LogCount("native_share", "drawing_no_fb", "click", streak.c_str(),
                                         key.c_str());
        StartSocialShareOnlyNative();
        return;
    }
    // The header reacts to this one action; its other actions are ignored.
    if (tag == headerTag && action == 1003) MoveToNextScreen();
}

// Claims each touch that gets here. If it returned false, the listener would receive no end event
// and the icons would not respond.
bool SentDrawingPopup::onTouchBegan(cocos2d::Touch*, cocos2d::Event*) {
    return true;
}

void SentDrawingPopup::onTouchEnded(cocos2d::Touch* touch, cocos2d::Event*) {
    // The layer stays on screen while the menu zooms out, so icon taps in that time must be
    // dropped.
    if (leaving) return;
    const std::string streak = streakText("");
    // A hidden sprite still has a box, so visibility is checked as well as the hit. Just the point
    // of release counts, wherever the touch began.
    if (shareIcon && shareIcon->isVisible() && hits(shareIcon, touch)) {
        SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
        onShareIconTapped(streak);
        return;
    }
    if (!hits(saveIcon, touch)) return;
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    onSaveIconTapped(streak);
}

void SentDrawingPopup::onShareIconTapped(const std::string& streak) {
    // Share mode goes straight to Facebook; otherwise the helper is asked for the general choice.
    if (shareMode) {
        XTracker::GetTracker()->LogCount("flows", "game_actions", "draw", "share", "facebook",
                                         streak.c_str());
        StartSocialShareOnlyFacebook();
        return;
    }
    const std::string key = activeGameKey();
    XTracker::GetTracker()->LogCount("native_share", "drawing", "click", streak.c_str(), key.c_str());
    StartSocialShare();
}

void SentDrawingPopup::onSaveIconTapped(const std::string& streak) {
    // Without permission the tap does no more than ask for it. Nothing resumes the save after a
    // grant, so the player taps again; a refusal comes back through onStoragePermissionChange.
    if (!KDFileUtils::havePermissions) {
        KDFileUtils::askPermissions();
        return;
    }
    XTracker::GetTracker()->LogCount("flows", "game_actions", "draw", "share", "save", streak.c_str());
    StartSaveDrawing();
}

// The three share starters differ just in the kind they pass to the helper.
void SentDrawingPopup::StartSocialShare() {
    showSpinner("share_feature.taking_screenshot");
    // Set before the call, so that a callback arriving during it can still clear the flag.
    shareOut = !SocialShareHelper::IsSharing();
    SocialShareHelper::DoSocialShare(SocialShareSentDrawingChoice,
                                     [this](const std::string& r) { OnSocialShareHelperCallback(r); });
}

void SentDrawingPopup::StartSocialShareOnlyFacebook() {
    showSpinner("share_feature.taking_screenshot");
    shareOut = !SocialShareHelper::IsSharing();
    SocialShareHelper::DoSocialShare(SocialShareSentDrawingSocialNetwork,
                                     [this](const std::string& r) { OnSocialShareHelperCallback(r); });
}

void SentDrawingPopup::StartSocialShareOnlyNative() {
    showSpinner("share_feature.taking_screenshot");
    shareOut = !SocialShareHelper::IsSharing();
    SocialShareHelper::DoSocialShare(SocialShareSentDrawingNative,
                                     [this](const std::string& r) { OnSocialShareHelperCallback(r); });
}

// The result string is not looked at: success, failure and cancelling all just remove the spinner,
// and the player can share again, save or move on.
void SentDrawingPopup::OnSocialShareHelperCallback(const std::string&) {
    shareOut = false;
    hideSpinner();
}

// Passes true, so from here the outcome rests on whether the screenshot file can be copied to the
// library.
void SentDrawingPopup::StartSaveDrawing() {
    showSpinner("share_feature.taking_screenshot");
    OnSaveScreenShotCallback(true, SocialShareHelper::GetScreenShotFileName());
}

// A save that did not land in the library says so and keeps the popup, so the player may try again.
void SentDrawingPopup::OnSaveScreenShotCallback(bool ok, const std::string& path) {
    hideSpinner();
    // A false ok ends the test early, so no copy is tried for a screenshot that failed.
    if (!ok || !KDFileUtils::GetInstance()->saveImageToPhonePicturesDirectory(path, false)) {
        showErrorMessage("errors.save_to_gallery");
        return;
    }
    showSpinner("server_status.saving_to_library");
    // A repeat count of 0 means one run, here after the 1.5 second delay; the 0.1 interval would
    // matter only for further runs. Removing the layer with cleanup cancels the timer.
    getScheduler()->schedule(CC_SCHEDULE_SELECTOR(SentDrawingPopup::OnSaveScreenMessageDelayed), this, 0.1f,
                             0, kSavedMessageSeconds, !isRunning());
}

void SentDrawingPopup::OnSaveScreenMessageDelayed(float) {
    hideSpinner();
    MoveToNextScreen();
}

void SentDrawingPopup::onStoragePermissionChange(DevicePermissionsChangeEvent* event) {
    // A grant passes silently, as the next tap on save will find it.
    if (!event || event->granted) return;
    showErrorMessage("errors.save_to_gallery");
}

void SentDrawingPopup::onAppForeground(AppWillEnterForegroundEvent* event) {
    if (!event) return;
    // The player may have changed the permission in the system settings meanwhile.
    KDFileUtils::setPermissions(PermissionRequester::checkPermission(KDFileUtils::kPhotoLibrary));
}

// Builds one action that scales the icons and the menu together. The strip and the dimming layer
// are left out, so the background stays dark while an error is shown. Null nodes are skipped
// because a targeted action needs a target.
cocos2d::FiniteTimeAction* SentDrawingPopup::scaleShownParts(float scale) {
    cocos2d::Vector<cocos2d::FiniteTimeAction*> parts;
    for (cocos2d::Node* node : {static_cast<cocos2d::Node*>(shareIcon), static_cast<cocos2d::Node*>(saveIcon),
                                getChildByName(kPopupName)}) {
        if (!node) continue;
        parts.pushBack(cocos2d::TargetedAction::create(
            node, cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, scale)));
    }
    return cocos2d::Spawn::create(parts);
}

void SentDrawingPopup::showErrorMessage(std::string key) {
    // The error opens after the zoom out has finished, so the two popups don't overlap. The
    // lambdas run later and therefore hold their own copy of the key. Closing the error calls
    // hideErrorMessage, which zooms the parts back in.
    runAction(cocos2d::Sequence::create(scaleShownParts(0), cocos2d::CallFunc::create([this, key] {
                                            ErrorPopupAnimated::ShowErrorMessage(
                                                key, [this](void* p) { hideErrorMessage(p); });
                                        }),
                                        nullptr));
}

void SentDrawingPopup::hideErrorMessage(void*) {
    runAction(scaleShownParts(1));
}

void SentDrawingPopup::MoveToNextScreen() {
    // Several routes can meet here, such as an okay tap during the saved message followed by its
    // timer. The first one wins; a second would log, pay and switch state again.
    if (leaving) return;
    leaving = true;
    hideSpinner();
    if (cocos2d::Node* menu = getChildByName(kPopupName)) {
        // The zoom runs on the menu but removes the whole layer at its end. The state change below
        // does not wait for it.
        menu->runAction(cocos2d::Sequence::create(
            cocos2d::ScaleTo::create(DisplaySettings::PopupZoomDuration, 0),
            cocos2d::CallFunc::create([this] { removeFromParentAndCleanup(true); }), nullptr));
    }
    PushNotificationManager::ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT);
    chooseNextState();
}

// Tries the destinations in order of rank: a pending badge, the event results, the next game
// waiting for the player, then the main screen.
void SentDrawingPopup::chooseNextState() {
    const int badge = BadgeDictionary::GetInstance()->GetPendingBadgeId();
    // Ids below 1 mean no badge. Returning here also skips the ad and leaves the event reward
    // untaken.
    if (badge >= 1) {
        XTracker::GetTracker()->LogCount("yon_qst", "got_badge", std::to_string(badge).c_str());
        setState(GameboardModel::STATE_BADGE_COMPLETION);
        return;
    }
    const bool eventWordsDone = links().eventWordsCompleted && links().eventWordsCompleted();
    // A finished set of event words replaces the ad. With the hook unset the set counts as
    // unfinished, so the ad call is made.
    if (!eventWordsDone) AdManager::ShowTurnAd();
    const bool yourTurnGames = !GameListManager::GetInstance()->GetYourTurnGames(false).empty();
    if (eventWordsDone) {
        // The reward is taken before it is paid; without the take hook the amount is 0, and the
        // results screen still follows.
        const int reward = links().takeEventDrawingReward ? links().takeEventDrawingReward() : 0;
        if (links().payEventReward) links().payEventReward(reward);
        setState(GameboardModel::STATE_BLITZQUIZ_RESULTS);
        return;
    }
    GameboardModel* model = gameboard();
    // The cast gives null when the controller is of another type, and the flow then falls through
    // to the main screen.
    auto* starter =
        model ? dynamic_cast<GameStartController*>(model->getController(GameboardModel::STATE_GAME_START))
              : nullptr;
    if (yourTurnGames && starter) {
        GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
        // A missing list does not block the next game; a list that exists but holds no local game
        // does, and leads to the main screen.
        if (!list || list->GetLocalGame()) {
            setState(GameboardModel::STATE_GAME_START);
            // The state is switched first, so the loop continues with the start controller's state
            // already set.
            starter->ContinueGameLoop();
            return;
        }
    }
    setState(GameboardModel::STATE_MAIN);
}
