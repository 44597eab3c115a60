#include "ChallengeDashboardScreen.h"

#include <algorithm>

#include <new>

#include "2d/Sprite.h"
#include "BlitzquizMenu.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "SpecialEventMenu.h"
#include "TitleBar.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "base/Director.h"

using namespace cocos2d;

ChallengeDashboardScreen* ChallengeDashboardScreen::create() {
    auto* made = new (std::nothrow) ChallengeDashboardScreen();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

AbstractScreen* ChallengeDashboardScreen::createScreen() {
    return create();
}

ChallengeDashboardScreen::~ChallengeDashboardScreen() {
    if (m_eventMenu != nullptr) m_eventMenu->release();
    if (!m_registered) return;
    EventManager* events = EventManager::GetInstance();
    events->UnRegisterForEvent<ChallengeDashboardScreen, TitleBarCoinRefreshEvent>(
        this, &ChallengeDashboardScreen::onCoinRefresh);
    events->UnRegisterForEvent<ChallengeDashboardScreen, TitleBarBombRefreshEvent>(
        this, &ChallengeDashboardScreen::onBombRefresh);
}

bool ChallengeDashboardScreen::init() {
    if (!AbstractScreen::init()) return false;
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent<ChallengeDashboardScreen, TitleBarCoinRefreshEvent>(
        this, &ChallengeDashboardScreen::onCoinRefresh);
    events->RegisterForEvent<ChallengeDashboardScreen, TitleBarBombRefreshEvent>(
        this, &ChallengeDashboardScreen::onBombRefresh);
    m_registered = true;
    addBackground();
    addTitleBar();
    m_menu = BlitzquizMenu::create();
    if (m_menu == nullptr) return false;
    addChild(m_menu, 1);
    placeMenu();
    addEventMenu();
    return true;
}

void ChallengeDashboardScreen::addBackground() {
    Sprite* background = Sprite::createWithSpriteFrameName("background_scribble.png");
    if (background == nullptr) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    background->setAnchorPoint(Vec2::ZERO);
    background->setScale(visible.width / background->getContentSize().width,
                         visible.height / background->getContentSize().height);
    background->setPosition(Director::getInstance()->getVisibleOrigin());
    addChild(background);
}

void ChallengeDashboardScreen::addTitleBar() {
    m_titleBar = TitleBar::createBar(TitleBar::DOUBLE);
    if (m_titleBar == nullptr) return;
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    m_titleBar->setPosition(Vec2(origin.x, origin.y + visible.height - m_titleBar->getContentSize().height));
    m_titleBar->ShowBackButton();
    m_titleBar->EnableBackButton(true);
    m_titleBar->ShowTitleText(
        LocalizationManager::GetInstance()->GetLanguageString("weekly_challenge.menu.row"));
    addChild(m_titleBar, 2);
}

float ChallengeDashboardScreen::topY() const {
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const float bar =
        m_titleBar != nullptr ? m_titleBar->getContentSize().height * m_titleBar->getScaleY() : 0;
    return origin.y + visible.height - bar - DisplaySettings::DoubleMarginY;
}

// The menu's rows grow downwards from its origin, which sits under the title bar.
void ChallengeDashboardScreen::placeMenu() {
    m_menu->setPosition(Director::getInstance()->getVisibleOrigin().x, topY());
}

// The event menu waits, hidden, at two thirds of the height; at position 1 of a running event it goes
// to the top and the timed mode's menu below it.
void ChallengeDashboardScreen::addEventMenu() {
    m_eventMenu = SpecialEventMenu::create();
    if (m_eventMenu == nullptr) return;
    m_eventMenu->retain();
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    m_eventMenu->setPosition(origin.x, origin.y + visible.height * 2 / 3);
    m_eventMenu->setVisible(false);
    // Without a running event the menu keeps the timed mode's menu at the top, as position 2 does.
    if (!KDEventsManager::IsEventsEnabled() || KDEventsManager::GetExperimentalSurfacePosition("guess") != 1)
        return;
    // The timed mode's menu hangs right under the event menu, as the event menu hangs under it once the
    // event's challenges are done. Six margins under the window's top (the title bar left out) let the
    // two overlap wherever the bar is taller than those margins.
    m_eventMenu->setPosition(origin.x, topY());
    m_menu->setPosition(origin.x, topY() - DisplaySettings::DoubleMarginY -
                                      m_eventMenu->getContentSize().height * m_eventMenu->getScaleY());
}

void ChallengeDashboardScreen::screenWillAppear() {
    if (!KDEventsManager::IsEventsEnabled()) KDEventsManager::EnableEventIfRequirementsMet();
    if (m_eventMenu != nullptr) showEventMenu();
    if (m_titleBar != nullptr) {
        m_titleBar->UpdateBombsLabel();
        m_titleBar->UpdateCoinsLabel();
    }
    m_menu->Refresh();
    if (m_eventMenu != nullptr && KDEventsManager::IsEventsEnabled()) keepEventMenuUnderMenu();
}

// An event menu below the timed mode's menu starts right under it, at the menu's height as its rows
// now stand: at two thirds of the window's height it lay over the menu's row wherever the window is
// wide and low.
void ChallengeDashboardScreen::keepEventMenuUnderMenu() {
    const bool eventOnTop = KDEventsManager::GetExperimentalSurfacePosition("guess") == 1 &&
                            !KDEventsManager::IsEventTypeCompleted(KDEventsManager::kChallenges);
    if (eventOnTop) return;
    // Under what the menu draws: its progress bar and gift markers reach below its row.
    const float menuBottom = std::min(topY() - m_menu->getContentSize().height * m_menu->getScaleY(),
                                      lowestDrawnY(m_menu, topY()));
    m_eventMenu->setPosition(Director::getInstance()->getVisibleOrigin().x,
                             menuBottom - DisplaySettings::DoubleMarginY);
}

// The lowest world y of the node's shown pictures and texts, or `limit` when none lies lower.
float ChallengeDashboardScreen::lowestDrawnY(const Node* node, float limit) {
    if (!node->isVisible()) return limit;
    const Size size = node->getContentSize();
    if (size.width > 0 && size.height > 0 && node->getChildrenCount() == 0) {
        const Rect box =
            RectApplyAffineTransform(Rect(0, 0, size.width, size.height), node->getNodeToWorldAffineTransform());
        limit = std::min(limit, box.getMinY());
    }
    for (const Node* child : node->getChildren()) limit = std::min(limit, lowestDrawnY(child, limit));
    return limit;
}

void ChallengeDashboardScreen::showEventMenu() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const bool enabled = KDEventsManager::IsEventsEnabled();
    if (!enabled) {
        m_eventMenu->setPosition(origin.x, origin.y + visible.height * 2 / 3);
        placeMenu();
    }
    m_eventMenu->refreshItemStatus();
    if (enabled) {
        if (getChildByName(kEventMenuName) == nullptr) addChild(m_eventMenu, 1, kEventMenuName);
        m_eventMenu->setVisible(true);
    } else {
        removeChildByName(kEventMenuName);
    }
    if (!KDEventsManager::IsEventTypeCompleted(KDEventsManager::kChallenges)) return;
    placeMenu();
    m_eventMenu->setPosition(origin.x,
                             topY() - DisplaySettings::DoubleMarginY - m_menu->getContentSize().height);
}

void ChallengeDashboardScreen::backButtonHandler(Ref* sender) {
    Node* scene = Director::getInstance()->getRunningScene();
    if (scene != nullptr && scene->getChildByTag(TitleBar::kMenuTag) != nullptr) {
        scene->removeChildByTag(TitleBar::kMenuTag);
        return;
    }
    if (m_titleBar != nullptr) m_titleBar->backButtonCallback(sender);
}

void ChallengeDashboardScreen::onCoinRefresh(TitleBarCoinRefreshEvent*) {
    if (m_titleBar != nullptr) m_titleBar->UpdateCoinsLabel();
}

void ChallengeDashboardScreen::onBombRefresh(TitleBarBombRefreshEvent*) {
    if (m_titleBar != nullptr) m_titleBar->UpdateBombsLabel();
}
