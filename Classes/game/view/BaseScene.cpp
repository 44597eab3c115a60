/*
 * Builds a page whose init runs in a fixed order: background, title bar, then scroll view, because
 * the view's height is what the bar leaves free. Rows are placed through two shared values:
 * layoutCursor, the y of the last row placed (at first the top of the container), and
 * lastRowHeight, that row's height. A caller therefore sets the container size first and then adds
 * its rows from the top down. Refresh events reach the title bar through handlers that init
 * registers and the destructor removes.
 */
#include "game/view/BaseScene.h"

#include <new>

#include "2d/Sprite.h"
#include "BuyCoinEvent.h"
#include "EventManager.h"
#include "GetCoins.h"
#include "TitleBar.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "base/Director.h"
#include "base/Log.h"
#include "ui/ScrollView.h"

using namespace cocos2d;

namespace {

const char* const kBackgroundFrame = "background_scribble.png";
// The scroll view's content is five screens tall.
constexpr float kPagesOfContent = 5;

}  // namespace

BaseScene* BaseScene::create() {
    auto* scene = new (std::nothrow) BaseScene();
    if (scene && scene->init()) {
        scene->autorelease();
        return scene;
    }
    delete scene;
    return nullptr;
}

BaseScene::~BaseScene() {
    // The flag is set at the very end of init, so a page that create deletes after a failed init
    // skips the removal of handlers it never registered.
    if (!registered) return;
    EventManager::GetInstance()->UnRegisterForEvent(this, &BaseScene::updateTitleBarBombs);
    EventManager::GetInstance()->UnRegisterForEvent(this, &BaseScene::updateTitleBarCoins);
}

bool BaseScene::init() {
    if (!Layer::init()) return false;
    layoutCursor = 0;
    lastRowHeight = 0;
    showsBombs = false;
    showsCoins = false;
    const Size visibleSize = _director->getVisibleSize();
    const Vec2 origin = _director->getVisibleOrigin();
    if (!addBackground(visibleSize, origin)) return false;
    if (!addTitleBar(visibleSize, origin)) return false;
    addScrollView(visibleSize, origin);
    // Node y grows upward, so the top of the container is its full height. A caller that never
    // sets its own size starts stacking from here.
    layoutCursor = kPagesOfContent * visibleSize.height;

    EventManager::GetInstance()->RegisterForEvent(this, &BaseScene::updateTitleBarBombs);
    EventManager::GetInstance()->RegisterForEvent(this, &BaseScene::updateTitleBarCoins);
    registered = true;
    return true;
}

bool BaseScene::addBackground(const Size& visibleSize, const Vec2& origin) {
    Sprite* background = Sprite::createWithSpriteFrameName(kBackgroundFrame);
    if (!background) {
        log("BaseScene: no sprite frame \"%s\"", kBackgroundFrame);
        return false;
    }
    background->setAnchorPoint(Vec2::ZERO);
    // Width and height are scaled separately: the picture fills the visible area exactly and may
    // be stretched out of proportion.
    background->setScale(visibleSize.width / background->getContentSize().width,
                         visibleSize.height / background->getContentSize().height);
    addChild(background);
    background->setPosition(origin);
    return true;
}

bool BaseScene::addTitleBar(const Size& visibleSize, const Vec2& origin) {
    titleBar = TitleBar::createBar(TitleBar::DOUBLE);
    if (!titleBar) return false;
    titleBar->setPosition(origin.x, origin.y + visibleSize.height - titleBar->getContentSize().height);
    titleBar->ShowBackButton();
    titleBar->ShowLogo();
    titleBar->ShowSettingsButton();
    // Order 2 keeps the bar above the scroll view, which is added at 0 with clipping off: rows
    // scrolled past the view's upper edge slide under the bar.
    addChild(titleBar, 2);
    return true;
}

void BaseScene::addScrollView(const Size& visibleSize, const Vec2& origin) {
    scrollView = ui::ScrollView::create();
    scrollView->setContentSize(
        Size(visibleSize.width, visibleSize.height - titleBar->getBoundingBox().size.height));
    scrollView->setInnerContainerSize(Size(visibleSize.width, kPagesOfContent * visibleSize.height));
    scrollView->setPosition(origin);
    scrollView->setDirection(ui::ScrollView::Direction::VERTICAL);
    scrollView->setTouchEnabled(true);
    scrollView->setBounceEnabled(true);
    scrollView->setClippingEnabled(false);
    scrollView->setScrollBarPositionFromCornerForVertical(Vec2(2, 5));
    scrollView->setScrollBarWidth(4);
    addChild(scrollView);
}

void BaseScene::showBombs(bool show) {
    showsBombs = true;
    if (titleBar) titleBar->ShowBombs(show, false);
}

void BaseScene::showCoins(bool show) {
    showsCoins = true;
    if (titleBar) titleBar->ShowCoins(show);
}

void BaseScene::updateTitleBarBombs(TitleBarBombRefreshEvent* /*event*/) {
    if (showsBombs && titleBar) titleBar->UpdateBombsLabel();
}

void BaseScene::updateTitleBarCoins(TitleBarCoinRefreshEvent* /*event*/) {
    if (showsCoins && titleBar) titleBar->UpdateCoinsLabel();
}

// Moves the cursor to the top of the new container but leaves lastRowHeight and the rows already
// placed as they are, so it belongs before the first row.
void BaseScene::setScrollViewSize(Size size) {
    scrollView->setInnerContainerSize(size);
    // A list shorter than the view gets a container as tall as the view: its rows start at the top.
    layoutCursor = scrollView->getInnerContainerSize().height;
}

// Treats a row's y as its top edge. In a container 1000 high, a first row 80 high gets y = 1000 -
// 0 - 10 = 990, and the next one 990 - 80 - 10 = 900.
void BaseScene::AddChildToScrollView(Node* row) {
    scrollView->addChild(row, 1);
    const float y = layoutCursor - lastRowHeight - kRowGap;
    row->setPositionY(y);
    lastRowHeight = row->getContentSize().height;
    layoutCursor = y;
}

// Fits the row added last. If that row sat at 900, the cursor becomes 910 and the height 0, so the
// next row lands at 910 - 0 - 10 = 900, the freed place. Rows below a removed one do not move up.
void BaseScene::RemoveChildFromScrollView(Node* row) {
    if (!row) return;
    scrollView->removeChild(row, true);
    lastRowHeight = 0;
    layoutCursor += kRowGap;
}

void BaseScene::showBuyCoinsPopup(BuyCoinEvent* /*event*/) {
    Scene* running = _director->getRunningScene();
    if (!running || running->getChildByName(kBuyCoinPopupName)) return;
    GetCoins* popup = GetCoins::create();
    if (!popup) return;
    running->addChild(popup, kBuyCoinPopupZOrder, kBuyCoinPopupName);
}
