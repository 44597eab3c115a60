/*
 * Lays out the login choices and turns each tap into an account event or an account popup. init
 * settles _loginVariant and _defaultLocale first, since they select the rows, the button title and
 * the have-account line, and then builds from the top down because later parts are placed by
 * measuring earlier ones. Starting a login hides the choices; showLoginScene brings them back.
 * Popups hang on the running scene rather than on this screen, so HandleBack and
 * screenWillDisappear look for them there. _guestLoginPending blocks a second guest or social
 * login while a guest login is under way.
 */
#include "game/view/login/LoginScene.h"

#include <sstream>
#include <string>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "DisplaySettings.h"
#include "EmailCreateEvent.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FacebookLoginEvent.h"
#include "Fonts.h"
#include "Game.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "Links.h"
#include "LoginManager.h"
#include "SoundManager.h"
#include "TitleBar.h"
#include "Util.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuPopup.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/EmailLoginPopup.h"
#include "ui/Text.h"

namespace {

// The layout variant for which the e-mail button starts a guest login, and the one that counts the
// platform's own sign-in.
constexpr int kGuestVariant = 3;
constexpr int kPlatformVariant = 2;

// className stays null for events that have only two levels.
void CountFlow(const char* kingdom, const char* phylum, const char* className = nullptr) {
    XTracker::GetTracker()->LogCount("flows", kingdom, phylum, className);
}

bool LoginComplete() {
    return LoginManager::GetInstance()->IsLoginComplete();
}

// Adds without removing what already holds the tag, so the caller has to clear the old popup
// first, as HandleBack does.
void ShowPopup(cocos2d::Node* popup) {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene != nullptr && popup != nullptr)
        scene->addChild(popup, AccountPopups::kZOrder, AccountPopups::kTag);
}

// Accepts null because several parts exist only in some layouts or may have failed to build.
void SetShown(cocos2d::Node* node, bool shown) {
    if (node != nullptr) node->setVisible(shown);
}

}  // namespace

AbstractScreen* LoginScene::createScreen() {
    auto* screen = new (std::nothrow) LoginScene();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

// _choices is a plain object made with new, and only its popup node was added as a child, so it
// has to be deleted here. When init fails before BuildChoices the pointer is still null and the
// delete does nothing.
LoginScene::~LoginScene() {
    delete _choices;
}

// Splits the list at commas and compares whole tokens, so client "12" matches in "7,12" but not in
// "7,123". Spaces are not trimmed: "7, 12" yields " 12", which does not match. An empty list gives
// no tokens and the result is false. The loop runs on after a match so that each token gets
// logged.
bool LoginScene::isClientAllowed() {
    const std::string client = ExperimentManager::GetClientID();
    std::istringstream tokens(GameConstants::GetLoginOptionsClientIds());
    bool allowed = false;
    for (std::string token; std::getline(tokens, token, ',');) {
        CCLOG("%s", token.c_str());
        allowed = allowed || token == client;
    }
    return allowed;
}

bool LoginScene::init() {
    if (!AbstractScreen::init()) return false;
    Game::kd_debug_ts_start("LoginScene");
    _loginVariant = ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_LOGIN_OPTIONS);
    // A client off the list falls back to 0 whatever the experiment says: a value of 3 becomes 0,
    // which gives the standard layout without the have-account line. This must happen before the
    // variant is stored and before anything is built from it.
    if (!isClientAllowed()) _loginVariant = 0;
    GameSettings::SetLoginVariant(_loginVariant);
    _defaultLocale = GameSettings::GetDeviceLocale() == GameSettings::GetDefaultLocale();

    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Vec2 origin = director->getVisibleOrigin();
    const cocos2d::Size visible = director->getVisibleSize();
    _background = cocos2d::Sprite::createWithSpriteFrameName("background_scribble.png");
    if (_background != nullptr) {
        _background->setAnchorPoint(cocos2d::Vec2::ZERO);
        _background->setPosition(origin);
        // Stretches the picture to the visible area, each axis on its own: a 160 by 240 picture on
        // a 320 by 640 area gets scales 2 and about 2.67. The anchor at zero makes it grow from
        // the origin.
        _background->setScale(visible.width / _background->getContentSize().width,
                              visible.height / _background->getContentSize().height);
        addChild(_background);
    }
    if (TitleBar* bar = TitleBar::createBar(TitleBar::DOUBLE)) {
        bar->ShowLogo();
        bar->setPosition(origin.x, origin.y + visible.height - bar->getContentSize().height);
        addChild(bar, 1);
    }
    // The order matters: the e-mail button takes its width and place from the choices, and the
    // have-account line is centred between the button and the footer's start text.
    BuildChoices();
    BuildEmailButton();
    BuildFooter();
    BuildHaveAccountLine();
    showLoginScene();
    return true;
}

// Variants above 1 get a single social row; 0 and 1 get a header with a two-text row under it.
// Both branches store the row's tag in _socialRowTag, which OnClickHandler depends on. A variant
// above 3 would get the single row but count no login_options event.
void LoginScene::BuildChoices() {
    const cocos2d::Color3B white = cocos2d::Color3B::WHITE;
    _choices = new MenuPopup(this, this, cocos2d::Vec2::ZERO);
    if (_loginVariant > 1) {
        if (_loginVariant == kGuestVariant) CountFlow("login_options", "guest_login");
        if (_loginVariant == kPlatformVariant) CountFlow("login_options", "googleplay/gamecenter");
        _textProperties title(Fonts::GOTHAM_BLACK, 10, cocos2d::Color3B(DisplaySettings::ColorFacebookBlue));
        _socialRowTag = _choices->AddItemWithTextAndIcons(
            "MenuItem.png", AccountPopups::Text("guestfblogin.title"), AccountPopups::Text("login_menu.tip"),
            title, "button_icon_facebook.png", "carat.png", kClipAll, white, true);
    } else {
        _multiLineItemText header;
        header.line1 = AccountPopups::Text("login_menu.title");
        header.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 11, white);
        header.line2 = AccountPopups::Text("login_menu.tip");
        header.line2Style = _textProperties(Fonts::GOTHAMNARROW_BOOK, 8, white);
        _choices->AddHeaderWithMultilineText("36x96_violet.png", "36x96_violet_left.png",
                                             "36x96_violet_right.png", "", header, kClipTop, white, false);
        _multiLineItemText social;
        social.line1 = AccountPopups::Text("login_menu.facebook");
        social.line1Style = _textProperties(Fonts::GOTHAM_BLACK, 10, cocos2d::Color3B(41, 59, 125));
        social.line2 = AccountPopups::Text("login_menu.facebook_note");
        social.line2Style = _textProperties(Fonts::GOTHAMNARROW_MEDIUM, 6, cocos2d::Color3B::GRAY);
        social.line3 = " ";
        social.line3Style = social.line2Style;
        _socialRowTag = _choices->AddItemWithMultiTextAndIcons(
            "MenuItem.png", social, "icon_coin_amount4.png", "", "carat.png", kClipBottom, white, true, true,
            cocos2d::ui::Widget::TextureResType::PLIST, false);
        CountFlow("login_options", "standard");
    }
    _choices->setSwipeToDelete(false);
    _choices->CreatePopup();
    const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    cocos2d::Node* node = _choices->GetPopup();
    // The popup hangs down from its position, so this centres it: with a visible height of 480 and
    // a popup height of 120 the offset is 300, and the popup spans 300 down to 180.
    // BuildEmailButton relies on the same rule to find the bottom edge.
    node->setPosition(origin.x, origin.y + (_choices->GetPopupSize().height + visible.height) / 2);
    addChild(node, 1);
}

void LoginScene::BuildEmailButton() {
    _emailButton = CustomButton::create("email_button.png", "email_button.png", "",
                                        cocos2d::ui::Widget::TextureResType::PLIST);
    if (_emailButton == nullptr) return;
    // Makes the widget take its size from its picture, so the size read next is the picture's own.
    _emailButton->ignoreContentAdaptWithSize(true);
    const cocos2d::Size image = _emailButton->getContentSize();
    const float popupWidth = _choices->GetPopupSize().width;
    // As wide as the choices and as high as one of their rows, whatever the picture's own shape.
    const float scaleX = popupWidth / image.width;
    const float scaleY = DisplaySettings::MenuHeight / image.height;
    _emailButton->setScale(scaleX, scaleY);
    // The platform's own sign-in of the variant that counts it is not on this system: its button is
    // the e-mail button.
    _emailButton->setTitleText(
        AccountPopups::Text(_loginVariant == kGuestVariant ? "login_menu.guest" : "login_menu.email"));
    _emailButton->setTitleFontName(Fonts::GOTHAM_BLACK);
    _emailButton->setTitleFontSize(8);
    if (cocos2d::Label* title = _emailButton->getTitleRenderer()) {
        title->enableShadow(DisplaySettings::FadeHalfBlack, cocos2d::Size(0, 0.1f));
        // The title keeps its font's size and shape on the stretched button.
        title->setScale(1 / scaleX, 1 / scaleY);
    }
    const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    // With the popup's bottom at 180, a DoubleMarginY of 20 and a button 40 high, the button's
    // middle lands at 180 - 10 - 20 = 150, half a DoubleMarginY below the choices.
    const float popupBottom = _choices->GetPopup()->getPositionY() - _choices->GetPopupSize().height;
    const float height = image.height * _emailButton->getScaleY();
    _emailButton->setPosition(cocos2d::Vec2(origin.x + visible.width / 2,
                                            popupBottom - DisplaySettings::DoubleMarginY / 2 - height / 2));
    _emailButton->addTouchEventListener([this](cocos2d::Ref*, cocos2d::ui::Widget::TouchEventType type) {
        // Only a release inside the button counts. The visibility test drops a release that
        // arrives after hideLoginScene has hidden the button.
        if (type != cocos2d::ui::Widget::TouchEventType::ENDED || !_emailButton->isVisible()) return;
        onEmailButtonTapped();
    });
    addChild(_emailButton, 1);
}

// A guest login needs both the guest variant and the default locale; any other combination opens
// the e-mail flow.
void LoginScene::onEmailButtonTapped() {
    if (_loginVariant == kGuestVariant && _defaultLocale) {
        onGuestLoginButtonClick(nullptr);
        return;
    }
    onEmailLoginButtonClick(nullptr);
}

void LoginScene::BuildFooter() {
    const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const float centreX = origin.x + visible.width / 2;
    _startText = cocos2d::Label::createWithTTF(AccountPopups::Text("welcome_menu.start_text"),
                                               Fonts::GOTHAMNARROW_MEDIUM, 7);
    // Leaving _startText null also makes BuildHaveAccountLine skip its work, since that line is
    // placed against it.
    if (_startText == nullptr) return;
    _startText->setTextColor(DisplaySettings::ColorLightGray);
    _startText->setPosition(centreX, origin.y + 2 * DisplaySettings::DoubleMarginY);
    addChild(_startText, 1);
    const float lineY = _startText->getPositionY() - DisplaySettings::DoubleMarginY;
    auto* tos =
        cocos2d::ui::Text::create(AccountPopups::Text("welcome_menu.tos"), Fonts::GOTHAMNARROW_MEDIUM, 7);
    // The leading blanks here and in the privacy text are the gaps between the three parts, which
    // are laid edge to edge below.
    auto* mid = cocos2d::Label::createWithTTF(" " + AccountPopups::Text("welcome_menu.mid_text_2"),
                                              Fonts::GOTHAMNARROW_MEDIUM, 7);
    auto* privacy = cocos2d::ui::Text::create(" " + AccountPopups::Text("welcome_menu.privacy_policy"),
                                              Fonts::GOTHAMNARROW_MEDIUM, 7);
    // The line is added whole or not at all, because its centring needs all three widths.
    if (tos == nullptr || mid == nullptr || privacy == nullptr) return;
    tos->setTextColor(DisplaySettings::ColorBlue);
    privacy->setTextColor(DisplaySettings::ColorBlue);
    mid->setTextColor(DisplaySettings::ColorLightGray);
    tos->setTouchEnabled(true);
    privacy->setTouchEnabled(true);
    tos->addClickEventListener([this](cocos2d::Ref* sender) { onTOSClick(sender); });
    privacy->addClickEventListener([this](cocos2d::Ref* sender) { onPrivacyPolicyClick(sender); });
    const float widths[] = {tos->getContentSize().width, mid->getContentSize().width,
                            privacy->getContentSize().width};
    // Centres the three parts as one line. Widths of 100, 20 and 80 around a centre of 160 start
    // at 60, so the parts begin at 60, 160 and 180; the left anchor set in the loop makes x their
    // left edge.
    float x = centreX - (widths[0] + widths[1] + widths[2]) / 2;
    cocos2d::Node* parts[] = {tos, mid, privacy};
    for (int i = 0; i < 3; ++i) {
        parts[i]->setAnchorPoint(cocos2d::Vec2(0, 0.5f));
        parts[i]->setPosition(x, lineY);
        x += widths[i];
        addChild(parts[i], 1);
    }
}

void LoginScene::BuildHaveAccountLine() {
    if (!ShowsHaveAccountLine() || _emailButton == nullptr || _startText == nullptr) return;
    _haveAccount = cocos2d::Label::createWithTTF(AccountPopups::Text("login_menu.have_an_acc"),
                                                 Fonts::GOTHAMNARROW_MEDIUM, 6);
    _loginNow = cocos2d::ui::Text::create(AccountPopups::Text("login_menu.have_an_acc_loginnow"),
                                          Fonts::GOTHAMNARROW_BOLD, 7);
    if (_haveAccount == nullptr || _loginNow == nullptr) return;
    const float centreX = _emailButton->getPositionX();
    // Bounding boxes include the scale, so this is the bottom edge of the stretched button as
    // drawn.
    const float buttonBottom = _emailButton->getBoundingBox().getMinY();
    const float startTop = _startText->getBoundingBox().getMaxY();
    const float gapMiddle = (buttonBottom + startTop) / 2;
    // With the button's bottom at 130 and the start text's top at 50, the middle is 90. Text
    // heights of 8 and 10 raise the label's centre to 99, and the link sits 10 lower at 89.
    const float labelY =
        gapMiddle + (_haveAccount->getContentSize().height + _loginNow->getContentSize().height) / 2;
    _haveAccount->setPosition(centreX, labelY);
    _loginNow->setPosition(cocos2d::Vec2(centreX, labelY - 10));
    _loginNow->setTouchEnabled(true);
    _loginNow->addClickEventListener([this](cocos2d::Ref* sender) { onLoginNowClick(sender); });
    addChild(_haveAccount, 1);
    addChild(_loginNow, 1);
}

// Each appearance starts a fresh attempt: the stored address, the guest flag and the pending flag
// are reset before the login state is looked at. A player who is already logged in sees none of
// the choices.
void LoginScene::screenWillAppear() {
    LoginManager::GetInstance()->SetCurrentEmailAddress("");
    GameSettings::SetIsGuest(false);
    _guestLoginPending = false;
    if (GameSettings::GetIsLoggedIn()) {
        SetShown(_choices->GetPopup(), false);
        SetShown(_emailButton, false);
        SetShown(_haveAccount, false);
        SetShown(_loginNow, false);
        return;
    }
    SetShown(_choices->GetPopup(), true);
    SetShown(_emailButton, true);
    SetShown(_haveAccount, ShowsHaveAccountLine());
    SetShown(_loginNow, ShowsHaveAccountLine());
    if (_loginNow != nullptr) _loginNow->setEnabled(ShowsHaveAccountLine());
}

void LoginScene::screenWillDisappear() {
    // The popup is a child of the running scene, so it would not go away with this screen by
    // itself.
    AccountPopups::RemoveFromRunningScene();
}

void LoginScene::backButtonHandler(cocos2d::Ref*) {
    HandleBack();
}

// Back from the create popup, or from a login popup flagged to return, shows the choices again.
// From any other account popup it opens the create popup. False means there was no popup to
// remove, so the caller still has the key to deal with.
bool LoginScene::HandleBack() {
    cocos2d::Node* over = AccountPopups::OnRunningScene();
    auto* login = dynamic_cast<EmailLoginPopup*>(over);
    // Read this before the removal below, after which the popup may no longer exist. With no popup
    // up, both casts give null.
    const bool toChoices =
        dynamic_cast<EmailCreatePopup*>(over) != nullptr || (login != nullptr && login->GetReturnToLogin());
    if (!AccountPopups::RemoveFromRunningScene()) return false;
    if (toChoices) {
        showLoginScene();
        return true;
    }
    ShowPopup(EmailCreatePopup::create());
    return true;
}

void LoginScene::OnClickHandler(int tag, _typeofSubMenuItemAction, cocos2d::Touch*, cocos2d::Event*) {
    if (tag != _socialRowTag) return;
    if (_choices->GetPopup()->isVisible()) onFBLoginButtonClick(nullptr);
    // Counts a tap on the row even when the choices are hidden or the login call returns early.
    CountFlow("login_attempt", "facebook");
}

bool LoginScene::AreChoicesShown() const {
    return _choices != nullptr && _choices->GetPopup()->isVisible();
}

void LoginScene::hideLoginScene() {
    // SetShown copes with null nodes, but _choices itself is dereferenced to reach its popup.
    if (_choices == nullptr) return;
    SetShown(_choices->GetPopup(), false);
    SetShown(_emailButton, false);
    SetShown(_haveAccount, false);
    SetShown(_loginNow, false);
    if (_loginNow != nullptr) _loginNow->setEnabled(false);
    SetShown(_background, false);
}

// Undoes hideLoginScene, but shows the have-account line only where the variant and locale allow
// it. Clearing _guestLoginPending here lets the player try again after a guest login that did not
// go through.
void LoginScene::showLoginScene() {
    if (_choices == nullptr) return;
    SetShown(_choices->GetPopup(), true);
    SetShown(_emailButton, true);
    SetShown(_background, true);
    SetShown(_haveAccount, ShowsHaveAccountLine());
    SetShown(_loginNow, ShowsHaveAccountLine());
    if (_loginNow != nullptr) _loginNow->setEnabled(ShowsHaveAccountLine());
    _guestLoginPending = false;
}

void LoginScene::onFBLoginButtonClick(cocos2d::Ref*) {
    // Nothing is hidden, counted or fired when a login is complete or a guest login is still
    // pending.
    if (LoginComplete() || _guestLoginPending) return;
    hideLoginScene();
    CountFlow("login_screen", "fb_connect", "click");
    FacebookLoginEvent event;
    EventManager::GetInstance()->FireEvent(&event);
    GameSettings::SetIsGuest(false);
}

void LoginScene::onEmailLoginButtonClick(cocos2d::Ref*) {
    if (!LoginComplete()) {
        // GetPasswordPopup prefills its field from this stored address, so an old one is cleared
        // before the e-mail flow starts.
        LoginManager::GetInstance()->SetCurrentEmailAddress("");
        EmailCreatePopup* popup = EmailCreatePopup::create();
        // A pending guest login leaves the method here, before the count at the end; a completed
        // login skips the whole block but is still counted.
        if (_guestLoginPending) return;
        hideLoginScene();
        GameSettings::SetIsGuest(false);
        AccountPopups::ShowOnRunningScene(popup);
    }
    CountFlow("login_attempt", "email");
}

void LoginScene::onGuestLoginButtonClick(cocos2d::Ref*) {
    if (!LoginComplete() && !_guestLoginPending) {
        // Set before anything else so that a second tap during this login does nothing but count.
        // showLoginScene and screenWillAppear clear it.
        _guestLoginPending = true;
        hideLoginScene();
        LoginManager* login = LoginManager::GetInstance();
        // Must come before the event is made, because the event takes its address back from
        // LoginManager.
        login->SetupGuestLoginCredentials();
        GameSettings::SetIsGuest(true);
        EmailCreateEvent event(login->GetCurrentEmailAddress(), "");
        EventManager::GetInstance()->FireEvent(&event);
    }
    CountFlow("login_attempt", "guest");
}

void LoginScene::onLoginNowClick(cocos2d::Ref*) {
    if (!LoginComplete()) {
        LoginManager::GetInstance()->SetCurrentEmailAddress("");
        EmailLoginPopup* popup = EmailLoginPopup::create();
        // Makes HandleBack return from this popup to the choices, where the player came from,
        // instead of opening the create popup.
        if (popup != nullptr) popup->SetReturnToLogin(true);
        hideLoginScene();
        GameSettings::SetIsGuest(false);
        AccountPopups::ShowOnRunningScene(popup);
    }
    CountFlow("login_attempt", "email");
}

void LoginScene::onTOSClick(cocos2d::Ref*) {
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    Util::OpenWebPage(TermsOfServiceURL);
}

void LoginScene::onPrivacyPolicyClick(cocos2d::Ref*) {
    SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    Util::OpenWebPage(PrivacyPolicyURL);
}
