/*
 * Drives the running game for the settings tests: it registers the language and account screens,
 * logs a player in, opens the popup by a real tap and looks nodes up in the scene. The lookups
 * search the scene anew on each call and give null when something else stands there, so a test can
 * ask again after a tap instead of keeping a pointer. After a change of screen a test calls Settle
 * before it looks further, because the navigation controller is busy while a slide runs. Settings
 * links and the content scale outlive a test, so TearDown resets them.
 */
#include "SettingsFixture.h"
#include "support/SheetImageCache.h"

#include "2d/SpriteFrameCache.h"
#include "AccountSettingsController.h"
#include "AccountSettingsScene.h"
#include "DisplaySettings.h"
#include "GameSettings.h"
#include "GameSettingsMenu.h"
#include "LanguageSelectionController.h"
#include "LanguageSelectionScene.h"
#include "LocalNotificationManager.h"
#include "TitleBar.h"
#include "ViewMetrics.h"
#include "game/ui/CustomButton.h"
#include "game/ui/PopupTypes.h"
#include "game/view/screens/ScreenManager.h"
#include "support/InjectedInput.h"
#include "ui/EditBox.h"

namespace gametest {

namespace {

// Searches depth first, a node before its children, and returns the first match. A hidden node
// ends the search of its whole branch, so an option under a hidden header is not found even if its
// own visible flag is set.
cocos2d::Node* FindOption(cocos2d::Node* node) {
    if (node == nullptr || !node->isVisible()) return nullptr;
    if (node->getTag() == kActionOptionButton) return node;
    for (cocos2d::Node* child : node->getChildren()) {
        if (cocos2d::Node* found = FindOption(child)) return found;
    }
    return nullptr;
}

}  // namespace

void SettingsFixture::SetUp() {
    LoginScreensFixture::SetUp();
    // The screens' scribble background.
    cctest::SheetImageCache::addSpriteFramesWithFile("BGAtlas.plist");
    Board()->setController(GameboardModel::STATE_LANGUAGE_SELECTION, new LanguageSelectionController());
    Board()->setController(GameboardModel::STATE_ACCOUNT_SETTINGS, new AccountSettingsController());
    ScreenManager* screens = ScreenManager::sharedManager();
    screens->registerScreen(ScreenID::LANGUAGE_SELECTION, &LanguageSelectionScene::createScreen);
    screens->registerScreen(ScreenID::ACCOUNT_SETTINGS, &AccountSettingsScene::createScreen);
}

// The links are static and may hold a lambda that captures a local of the test by reference.
// Replacing them with fresh ones keeps a later test from calling into a stack frame that is gone.
void SettingsFixture::TearDown() {
    GameSettingsMenu::GetLinks() = GameSettingsMenu::Links();
    AccountSettingsScene::GetLinks() = AccountSettingsScene::Links();
    director()->setContentScaleFactor(1);
    LoginScreensFixture::TearDown();
}

LoginFixture::Account SettingsFixture::LogIn(const std::string& email) {
    Account account = MakeAccount(email);
    StoreAccount(account);
    ColdStart();
    // These are EXPECT checks because the ASSERT macros return without a value and so can't be
    // used in a method that returns an account.
    EXPECT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_TRUE(AwaitIdle());
    Settle();
    return account;
}

void SettingsFixture::OpenSettings() {
    // The bar is made once per test and hung on the screen that is on top at that moment. Later
    // calls tap the same bar, so its screen has to be on top again by then.
    if (titleBar == nullptr) {
        titleBar = TitleBar::createBar(TitleBar::DOUBLE);
        const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
        const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
        // The bar sits one bar height below the top edge: with a visible height of 320, an origin
        // of 0 and a bar 40 high, y is 280.
        titleBar->setPosition(origin.x, origin.y + visible.height - titleBar->getContentSize().height);
        titleBar->ShowSettingsButton();
        titleBar->ShowAboutButton();
        // On the main screen, as the main screen shows its own bar: the screens pushed over it cover it.
        TopScreen()->addChild(titleBar, 1);
        PumpFrames(1);
    }
    Tap(titleBar->getRightButton(), 10);
}

// Null both when no menu is open and when the menu under the tag is of another type, such as the
// about menu.
GameSettingsMenu* SettingsFixture::SettingsPopup() const {
    return dynamic_cast<GameSettingsMenu*>(MenuLayer());
}

cocos2d::Node* SettingsFixture::MenuLayer() const {
    return scene()->getChildByTag(TitleBar::kMenuTag);
}

cocos2d::Node* SettingsFixture::TopScreen() const {
    INavigationController* nav = ScreenManager::sharedManager()->getNavController();
    return nav != nullptr ? nav->getCurrentNode() : nullptr;
}

AccountSettingsScene* SettingsFixture::AccountScreen() const {
    return dynamic_cast<AccountSettingsScene*>(TopScreen());
}

LanguageSelectionScene* SettingsFixture::LanguageScreen() const {
    return dynamic_cast<LanguageSelectionScene*>(TopScreen());
}

cocos2d::Node* SettingsFixture::CloseOption(cocos2d::Node* root) const {
    return FindOption(root);
}

const std::vector<std::string>& SettingsFixture::OpenedPages() const {
    return application.getRecordedURLs();
}

// Does nothing, not even pump a frame, while a slide runs or a screen request waits. A test that
// needs the key to count settles first.
void SettingsFixture::PressBack() {
    ScreenManager* screens = ScreenManager::sharedManager();
    INavigationController* stack = screens->getNavController();
    if (stack == nullptr || stack->isBusy() || screens->pendingRequestCount() > 0) return;
    if (auto* screen = dynamic_cast<AbstractScreen*>(stack->getCurrentNode()))
        screen->backButtonHandler(nullptr);
    PumpFrames(2);
}

void SettingsFixture::Retype(cocos2d::Node* root, const std::string& hintKey, const std::string& text) {
    cocos2d::ui::EditBox* box = Field(root, hintKey);
    ASSERT_NE(box, nullptr) << hintKey;
    Tap(box);
    cctest::InjectedInput input(gl());
    // One backspace per byte, which is never too few: "é" is one character but two bytes in UTF-8,
    // and the spare key falls on an empty field.
    for (size_t i = std::string(box->getText()).size(); i > 0; --i) input.key(cocos2d::GLKey::Backspace);
    if (!text.empty()) input.text(text);
    stepFrame();
}

void SettingsFixture::Settle() {
    PumpUntil([] {
        ScreenManager* screens = ScreenManager::sharedManager();
        return !screens->getNavController()->isBusy() && screens->pendingRequestCount() == 0;
    });
    PumpFrames(20);
}

// The window as the program's start-up sets it: the design, and the content scale and sheets the
// frame's height picks.
void SettingsFixture::UseWindow(const WindowCase& window) {
    ShowAtWindowSize(window.width, window.height, window.tablet);
}

// Compares two opposite corners in world space, so the scales of the parents count, with one unit
// of slack for rounding. In a visible area 480 wide from 0, a right edge at 480.6 passes and one
// at 482 fails.
bool SettingsFixture::ShownInWindow(cocos2d::Node* node) const {
    if (node == nullptr) return false;
    for (cocos2d::Node* up = node; up != nullptr; up = up->getParent()) {
        if (!up->isVisible()) return false;
    }
    const cocos2d::Size size = node->getContentSize();
    const cocos2d::Vec2 low = node->convertToWorldSpace(cocos2d::Vec2::ZERO);
    const cocos2d::Vec2 high = node->convertToWorldSpace(cocos2d::Vec2(size.width, size.height));
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
    return low.x >= origin.x - 1 && low.y >= origin.y - 1 && high.x <= origin.x + visible.width + 1 &&
           high.y <= origin.y + visible.height + 1;
}

}  // namespace gametest
