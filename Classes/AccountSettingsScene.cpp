/*
 * Lays out the account form, password form, buttons and build line as one scrolling column and
 * turns Save into an account update. OnSaveButtonClicked compares the passwords and fires
 * EmailUpdateClickedEvent; this scene receives that event itself, fills blank fields from the
 * stored account, and either returns to the main state or fires EmailUpdateEvent. The scene is
 * reused between showings, so screenWillAppear renews the forms and the password fields are
 * emptied on leaving. Whatever adds or removes a column member must call doLayout afterwards.
 */
#include "AccountSettingsScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "CloseAccntSettingsMenuEvent.h"
#include "DisplaySettings.h"
#include "EmailUpdateClickedEvent.h"
#include "EmailUpdateEvent.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "Game.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "LogoutClickedEvent.h"
#include "LogoutConfirmation.h"
#include "ModifyAccountMenu.h"
#include "ModifyPasswordMenu.h"
#include "TitleBar.h"
#include "TitledButton.h"
#include "VirusGamesOptInOutMenu.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ErrorPopup.h"
#include "ui/ScrollView.h"

USING_NS_CC;

namespace {

// Free space above the first item of the column.
constexpr float kAccountColumnTop = 20;

// May give null, so callers test the result before they navigate.
GameboardModel* AccountBoard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

// A guest who is connected to Facebook doesn't count as guest only. This is looser than the test
// in init, so such a player gets the password form when the screen is about to appear, not at
// creation.
bool IsGuestOnly() {
    return GameSettings::IsGuest() && !FacebookImpl::GetInstance()->GetIsLoggedIn();
}

std::string AccountScreenText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

}  // namespace

AccountSettingsScene::Links& AccountSettingsScene::GetLinks() {
    // One set of hooks shared by all instances and made on first use. A hook may be unset, so it
    // is tested before it is called.
    static Links links;
    return links;
}

AccountSettingsScene* AccountSettingsScene::create() {
    auto* made = new (std::nothrow) AccountSettingsScene();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

AccountSettingsScene::~AccountSettingsScene() {
    // init may have failed before registering. The three calls must mirror the registrations in
    // init: one left out would leave the event manager with a pointer to a destroyed scene.
    if (!_registered) return;
    EventManager* events = EventManager::GetInstance();
    events->UnRegisterForEvent<AccountSettingsScene, EmailUpdateClickedEvent>(
        this, &AccountSettingsScene::callbackfunc);
    events->UnRegisterForEvent<AccountSettingsScene, LogoutClickedEvent>(this,
                                                                         &AccountSettingsScene::callbackfunc);
    events->UnRegisterForEvent<AccountSettingsScene, CloseAccntSettingsMenuEvent>(
        this, &AccountSettingsScene::callbackfunc);
}

bool AccountSettingsScene::init() {
    if (!AbstractScreen::init()) return false;
    addBackground();
    // Comes before the buttons, which take their width from this form. The scroll view in turn
    // must exist before the nodes are added to it.
    _account = ModifyAccountMenu::create();
    if (!GameSettings::IsGuest()) _password = ModifyPasswordMenu::create();
    addButtons();
    if (OffersOptIn()) _optIn = VirusGamesOptInOutMenu::create();
    addScrollView();
    const std::string build =
        DisplaySettings::BuildInfo + " (" + Game::GetAppVersion() + " " + GameSettings::GetSKU() + ")";
    _buildLine = Label::createWithTTF(build, Fonts::GOTHAMNARROW_MEDIUM, 6.5f);
    if (_buildLine != nullptr) {
        _buildLine->setTextColor(Color4B::WHITE);
        _scrollView->addChild(_buildLine);
    }
    // Optional parts are null when they don't apply or couldn't be made, and are skipped. The
    // order here doesn't matter for the layout, which keeps its own list.
    for (Node* node : std::vector<Node*>{_account, _password, _save, _cancel, _optIn, _logout}) {
        if (node != nullptr) _scrollView->addChild(node, 1);
    }
    doLayout();
    addChild(_scrollView);
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent<AccountSettingsScene, EmailUpdateClickedEvent>(
        this, &AccountSettingsScene::callbackfunc);
    events->RegisterForEvent<AccountSettingsScene, LogoutClickedEvent>(this,
                                                                       &AccountSettingsScene::callbackfunc);
    events->RegisterForEvent<AccountSettingsScene, CloseAccntSettingsMenuEvent>(
        this, &AccountSettingsScene::callbackfunc);
    // Tells the destructor that there are registrations to undo.
    _registered = true;
    return true;
}

// Both experiments must have the value 2 and the device must use the default locale; if one of the
// three fails, the opt-in menu isn't created.
bool AccountSettingsScene::OffersOptIn() {
    ExperimentManager* experiments = ExperimentManager::getInstance();
    return experiments->getExperimentValue(ExperimentManager::KD_VIRAL_GAMES) == 2 &&
           experiments->getExperimentValue(ExperimentManager::KD_VIRAL_OPTOUT) == 2 &&
           GameSettings::GetDeviceLocale() == GameSettings::GetDefaultLocale();
}

void AccountSettingsScene::addBackground() {
    Sprite* background = Sprite::createWithSpriteFrameName("background_scribble.png");
    if (background == nullptr) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    background->setAnchorPoint(Vec2::ZERO);
    // Separate scales for width and height fill the visible area whatever the picture's
    // proportions are.
    background->setScale(visible.width / background->getContentSize().width,
                         visible.height / background->getContentSize().height);
    background->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(background);
}

void AccountSettingsScene::addButtons() {
    const float width = _account->GetSize().width;
    _save = TitledButton::Make(AccountScreenText("account_settings_screen.save"), width,
                               [this] { OnSaveButtonClicked(this); });
    _cancel = TitledButton::Make(AccountScreenText("account_settings_screen.cancel"), width,
                                 [this] { OnCancelButtonClicked(this); });
    _logout = TitledButton::Make(AccountScreenText("account_settings_screen.logout"), width,
                                 [this] { OnLogoutButtonClicked(this); });
}

void AccountSettingsScene::addScrollView() {
    const Size visible = Director::getInstance()->getVisibleSize();
    _scrollView = ui::ScrollView::create();
    _scrollView->setContentSize(visible);
    // A provisional size; doLayout replaces it once the column has been measured.
    _scrollView->setInnerContainerSize(Size(visible.width, 1.2f * visible.height));
    _scrollView->setPosition(Director::getInstance()->getVisibleOrigin());
    _scrollView->setDirection(ui::ScrollView::Direction::VERTICAL);
    _scrollView->setTouchEnabled(true);
    _scrollView->setBounceEnabled(true);
    _scrollView->setClippingEnabled(false);
    _scrollView->setScrollBarPositionFromCornerForVertical(Vec2(2, 5));
    _scrollView->setScrollBarWidth(4);
}

// One column down the middle, hanging from near the top; the content is as tall as the column, and
// never less than the screen, so a column taller than the screen scrolls.
void AccountSettingsScene::doLayout() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const float gap = DisplaySettings::StackedMenuMarginY;
    std::vector<Node*> column;
    // This list decides the order on screen from top to bottom. Missing parts are dropped first,
    // so they leave neither a space nor a double gap.
    for (Node* node : std::vector<Node*>{_account, _password, _save, _cancel, _optIn, _logout, _buildLine}) {
        if (node != nullptr) column.push_back(node);
    }
    float height = kAccountColumnTop;
    // The bounding box includes the node's scale, which the content size would not. A gap is
    // counted after the last item too, leaving a margin at the bottom.
    for (Node* node : column) height += node->getBoundingBox().size.height + gap;
    // With a visible height of 480, a gap of 10 and boxes of 100, three boxes need 20 + 330 = 350,
    // so the content stays at 480 and nothing needs scrolling. Five need 570, which leaves 90 to
    // scroll.
    const float inner = std::max(visible.height, height);
    _scrollView->setInnerContainerSize(Size(visible.width, inner));
    float y = inner - kAccountColumnTop;
    for (Node* node : column) {
        const Size box = node->getBoundingBox().size;
        // Converts the wanted box into a position for the node's own anchor; a node that ignores
        // its anchor is placed by its lower left corner. On a width of 320, a box of 200 gets x =
        // 60 with anchor 0 and x = 160 with anchor 0.5, and covers 60 to 260 either way.
        const Vec2 anchor = node->isIgnoreAnchorPointForPosition() ? Vec2::ZERO : node->getAnchorPoint();
        y -= box.height;
        node->setPosition(visible.width / 2 + (anchor.x - 0.5f) * box.width, y + anchor.y * box.height);
        y -= gap;
    }
}

void AccountSettingsScene::screenWillAppear() {
    // The login state may have changed since the last showing, so the password form is removed or
    // added to match it. The pointer is cleared because removal can destroy the node, and
    // emptyPasswords and doLayout go by it.
    if (IsGuestOnly() && _password != nullptr) {
        _password->removeFromParentAndCleanup(true);
        _password = nullptr;
    }
    if (_account != nullptr) _account->removeFromParentAndCleanup(true);
    // Always a new form, so edits abandoned at the last showing are gone. The fields are then
    // brought in line with the stored address and name where they differ.
    _account = ModifyAccountMenu::create();
    _scrollView->addChild(_account, 1);
    if (!IsGuestOnly() && _password == nullptr) {
        _password = ModifyPasswordMenu::create();
        _scrollView->addChild(_password, 1);
    }
    if (_account->getEmailEntered() != GameSettings::GetEmailLogin())
        _account->setEmail(GameSettings::GetEmailLogin());
    if (_account->getUsernameEntered() != GameSettings::GetUserName())
        _account->setUsername(GameSettings::GetUserName());
    emptyPasswords();
    // The column's members have changed, so heights and positions must be worked out again.
    doLayout();
}

void AccountSettingsScene::screenDidAppear() {
    _scrollView->scrollToTop(0.3f, false);
}

// The screen stays in the registry: what was typed must not wait there for the next player.
void AccountSettingsScene::screenDidDisappear() {
    emptyPasswords();
}

void AccountSettingsScene::backButtonHandler(Ref* sender) {
    // Going back counts as Cancel, so the typed passwords are cleared on this path too.
    OnCancelButtonClicked(sender);
}

void AccountSettingsScene::OnSaveButtonClicked(Ref*) {
    // Without a password form both texts are empty, which passes the test below and means that the
    // password stays as it is.
    const std::string password = _password != nullptr ? _password->GetPassword() : std::string();
    const std::string confirmation = _password != nullptr ? _password->GetConfirmPassword() : std::string();
    // A password with an empty confirmation, or the reverse, is refused as well. The typed text is
    // left in place so the player can correct it.
    if ((!password.empty() || !confirmation.empty()) && password != confirmation) {
        ErrorPopup::ShowErrorMessage("errors.password_mismatch");
        return;
    }
    // Carries the password alone; the handler reads address and name from the form. The event
    // lives on the stack, so a listener must not keep the pointer.
    EmailUpdateClickedEvent clicked(password);
    EventManager::GetInstance()->FireEvent(&clicked);
}

void AccountSettingsScene::OnCancelButtonClicked(Ref*) {
    emptyPasswords();
    if (GameboardModel* board = AccountBoard()) board->navigateBack();
}

void AccountSettingsScene::OnLogoutButtonClicked(Ref*) {
    // Runs before the player has confirmed, and even if the confirmation then can't be shown. The
    // logout itself waits for LogoutClickedEvent.
    if (GetLinks().keepSocialId) GetLinks().keepSocialId();
    Scene* scene = Director::getInstance()->getRunningScene();
    LogoutConfirmation* confirmation = LogoutConfirmation::create();
    if (scene == nullptr || confirmation == nullptr) return;
    // The tag marks the one menu slot of the running scene, so a menu already there is removed
    // before the confirmation takes its place.
    if (Node* shown = scene->getChildByTag(TitleBar::kMenuTag)) shown->removeFromParentAndCleanup(true);
    scene->addChild(confirmation, TitleBar::kMenuZOrder, TitleBar::kMenuTag);
}

void AccountSettingsScene::callbackfunc(EmailUpdateClickedEvent* event) {
    if (event == nullptr || _account == nullptr) return;
    const std::string typedEmail = _account->getEmailEntered();
    const std::string typedName = _account->getUsernameEntered();
    // A blank field means the stored value is kept, so address and name can't be erased from this
    // screen.
    const std::string email = typedEmail.empty() ? GameSettings::GetEmailLogin() : typedEmail;
    const std::string userName = typedName.empty() ? GameSettings::GetUserName() : typedName;
    const bool unchanged = email == GameSettings::GetEmailLogin() &&
                           userName == GameSettings::GetUserName() && event->password.empty();
    // With nothing to change, no update is fired and the game goes straight back to the main
    // state. Retyping the stored address and name counts as unchanged, but a typed password never
    // does.
    if (unchanged) {
        emptyPasswords();
        if (GameboardModel* board = AccountBoard()) board->setState(GameboardModel::STATE_MAIN, true, true);
        return;
    }
    // The screen stays open after this, and the password fields keep their text until the screen
    // is closed or disappears.
    EmailUpdateEvent update(email, event->password, userName);
    EventManager::GetInstance()->FireEvent(&update);
}

void AccountSettingsScene::callbackfunc(LogoutClickedEvent* event) {
    if (event == nullptr) return;
    LoginManager::LogOutAccount();
}

void AccountSettingsScene::callbackfunc(CloseAccntSettingsMenuEvent* event) {
    if (event != nullptr) emptyPasswords();
}

void AccountSettingsScene::emptyPasswords() {
    // Guests may have no password form, so callers needn't check for one.
    if (_password != nullptr) _password->SetDefaultPasswordText();
}
