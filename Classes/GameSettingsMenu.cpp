/*
 * Builds a popup of rows over a dimmed window and turns taps on those rows into stored settings,
 * state changes or new layers. init() reads the stored switches, addRows() keeps the tag that the
 * popup returns for each row, and OnClickHandler() compares an incoming tag with these to pick an
 * action. The _left flag is shared by close() and leave(), the two ways out, and shuts the handler
 * for good once either has run.
 */
#include "GameSettingsMenu.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "AboutMenu.h"
#include "AdManager.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "TitleBar.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/Popup.h"

USING_NS_CC;

namespace {

const Color3B kSettingsSkyBlue(0, 192, 235);
const Color3B kSettingsFaqMagenta(218, 28, 92);
const Color3B kSettingsSeparator(228, 237, 237);

GameboardModel* SettingsBoard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

void CountSettings(const char* phylum, const char* className) {
    XTracker::GetTracker()->LogCount("flows", "settings", phylum, className);
}

}  // namespace

GameSettingsMenu::Links& GameSettingsMenu::GetLinks() {
    static Links links;
    return links;
}

// The result is autoreleased, so the caller has to add it to a parent or retain it before the
// frame ends. If init() fails, the half-built layer is deleted and the caller gets null.
GameSettingsMenu* GameSettingsMenu::create() {
    auto* made = new (std::nothrow) GameSettingsMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool GameSettingsMenu::isSettingsMenuOpenedOnDraw() {
    GameboardModel* board = SettingsBoard();
    return board != nullptr &&
           board->isStateFlowMatch(GameboardModel::STATE_COIN_SHOP,
                                   {GameboardModel::STATE_BOMB_SHOP, GameboardModel::STATE_DRAWING});
}

GameSettingsMenu::~GameSettingsMenu() {
    // Owned by this layer through a raw pointer. It is still null when Layer::init() failed before
    // addRows(), and deleting null does nothing.
    delete _popup;
}

bool GameSettingsMenu::init() {
    if (!Layer::init()) return false;
    _sound = GameSettings::GetSoundEnabled();
    _alerts = GameSettings::GetAlertsEnabled();
    addRows();
    const Size window = Director::getInstance()->getWinSize();
    addChild(LayerColor::create(Color4B(1, 21, 37, 125), window.width, window.height));
    Node* node = _popup->GetPopup();
    // The popup grows from scale 0 to 1. Its z-order of 1 keeps it above the dimming layer at 0,
    // and close() looks it up by the name given below.
    node->setScale(0);
    node->runAction(ScaleTo::create(DisplaySettings::PopupZoomDuration, 1));
    addChild(node, 1, "popup");
    return true;
}

void GameSettingsMenu::addRows() {
    LocalizationManager* texts = LocalizationManager::GetInstance();
    _popup = new Popup(this, this);
    _textProperties header(Fonts::GOTHAM_BLACK, 10, Color3B::WHITE);
    _headerTag = _popup->AddHeaderWithTextAndOptions("36x96_blue.png", "36x96_blue_left.png",
                                                     texts->GetLanguageString("settings_menu.title"), header,
                                                     "", "button_close_up.png", kClipTop, Color3B::WHITE);
    _textProperties row(Fonts::GOTHAM_BLACK, 10, kSettingsSkyBlue);
    _soundTag = _popup->AddItemWithTextAndToggleIcon(
        "MenuItem.png", texts->GetLanguageString("settings_menu.sounds"), row, "switch_off.png",
        "switch_on.png", _sound, kClipNone, Color3B::WHITE, true);
    _popup->AddItemSeperator("left_stretcher.png", kSettingsSeparator);
    _alertsTag = _popup->AddItemWithTextAndToggleIcon(
        "MenuItem.png", texts->GetLanguageString("alerts_menu.title"), row, "switch_off.png", "switch_on.png",
        _alerts, kClipNone, Color3B::WHITE, true);
    _popup->AddItemSeperator("left_stretcher.png", kSettingsSeparator);
    // Decided once: the popup does not outlive the screen it was opened on.
    const bool onDraw = isSettingsMenuOpenedOnDraw();
    _textProperties leaving(Fonts::GOTHAM_BLACK, 10, onDraw ? Color3B::GRAY : kSettingsSkyBlue);
    _accountTag = _popup->AddText("MenuItem.png", texts->GetLanguageString("settings_menu.account"), leaving,
                                  kClipNone, Color3B::WHITE, !onDraw, 0);
    _popup->AddItemSeperator("left_stretcher.png", kSettingsSeparator);
    _languageTag = _popup->AddText("MenuItem.png", texts->GetLanguageString("settings_menu.language"),
                                   leaving, kClipNone, Color3B::WHITE, !onDraw, 0);
    _popup->AddItemSeperator("left_stretcher.png", kSettingsSeparator);
    _aboutTag = _popup->AddText("MenuItem.png", texts->GetLanguageString("settings_menu.about"), row,
                                kClipNone, Color3B::WHITE, true, 0);
    _popup->AddItemSeperator("left_stretcher.png", kSettingsSeparator);
    _textProperties faq(Fonts::GOTHAM_BLACK, 10, kSettingsFaqMagenta);
    _faqTag = _popup->AddText("MenuItem.png", texts->GetLanguageString("about_screen.faq"), faq, kClipBottom,
                              Color3B::WHITE, true, 0);
    _popup->CreatePopup();
}

// The close button and the two switches react only to their own action, while the other rows react
// to any action that carries their tag. A tag that matches no row is ignored.
void GameSettingsMenu::OnClickHandler(int tag, _typeofSubMenuItemAction action, Touch*, Event*) {
    // A popup on its way out answers nothing more.
    if (_left) return;
    if (tag == _headerTag && action == kActionOptionButton) return close();
    if (tag == _soundTag && action == kActionToggle) return toggleSound();
    if (tag == _alertsTag && action == kActionToggle) return toggleAlerts();
    if (tag == _accountTag) return openAccount();
    if (tag == _languageTag) return openLanguage();
    if (tag == _aboutTag) return openAbout();
    if (tag == _faqTag) openFaq();
}

void GameSettingsMenu::toggleSound() {
    // Flipped first, so that the count and the stored setting both carry the new state: from true,
    // a tap logs "off" and stores false.
    _sound = !_sound;
    CountSettings("sound", _sound ? "on" : "off");
    GameSettings::SetSoundEnabled(_sound);
}

// The new value is stored on any system. Only switching on under iOS goes further: from false to
// true it calls goToSettings, from true to false it returns early. The link is tested because
// calling an empty std::function throws.
void GameSettingsMenu::toggleAlerts() {
    _alerts = !_alerts;
    GameSettings::SetAlertsEnabled(_alerts);
    if (!_alerts || GameSettings::GetOS() != GameSettings::OS_IOS) return;
    if (GetLinks().goToSettings) GetLinks().goToSettings();
}

void GameSettingsMenu::openAccount() {
    leave();
    CountSettings("account", "click");
    if (GameboardModel* board = SettingsBoard())
        board->setState(GameboardModel::STATE_ACCOUNT_SETTINGS, true, true);
}

void GameSettingsMenu::openLanguage() {
    leave();
    if (GameboardModel* board = SettingsBoard())
        board->setState(GameboardModel::STATE_LANGUAGE_SELECTION, true, true);
}

void GameSettingsMenu::openAbout() {
    CountSettings("about", "click");
    Scene* scene = Director::getInstance()->getRunningScene();
    leave();
    AboutMenu* about = AboutMenu::create(GameSettings::GetIsQABuild());
    // The about layer goes onto the running scene, because this layer has just been taken out of
    // its own parent.
    if (scene != nullptr && about != nullptr)
        scene->addChild(about, TitleBar::kMenuZOrder, TitleBar::kMenuTag);
    AdManager::HideBanner();
}

// Unlike the other rows that lead elsewhere, this one does not set _left, so the popup stays open
// and keeps answering taps.
void GameSettingsMenu::openFaq() {
    Util::OpenWebPage(AboutMenu::FaqAddress());
}

// _left is set before the shrinking starts, so a second tap during the animation cannot start it
// again. Without a popup node there is nothing to shrink, and the layer runs the removal on
// itself.
void GameSettingsMenu::close() {
    _left = true;
    CountSettings("account", "close");
    Node* node = getChildByName("popup");
    auto remove = CallFunc::create([this] { removeFromParentAndCleanup(true); });
    if (node == nullptr) {
        runAction(remove);
        return;
    }
    node->runAction(
        Sequence::create(ScaleTo::create(DisplaySettings::PopupZoomDuration, 0), remove, nullptr));
}

void GameSettingsMenu::leave() {
    _left = true;
    // The builder that reported the tap lives as long as this layer: it goes at the end of the frame.
    retain();
    // With one reference held by the parent, retain() makes it two, the removal brings it back to
    // one, and the autorelease pool drops the last. The callers can therefore go on working after
    // leave() returns.
    autorelease();
    removeFromParentAndCleanup(true);
}
