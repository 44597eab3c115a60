/*
 * Builds and runs the start screen of the timed mode: a title bar with a band under it, and a
 * scrolling column holding progress, play button, player count and leaderboard. init() creates the
 * fixed parts once, and each appearance refreshes texts and button from the challenge status and
 * asks for this week's board. Player count and board may arrive later as events, so layout()
 * recomputes the whole column whenever something in it may have changed. The play button only
 * forwards its tap to the start controller, which decides whether a run begins.
 */
#include "BlitzquizStartScreen.h"

#include <algorithm>
#include <new>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BlitzquizConstants.h"
#include "BlitzquizLeaderBoardMenu.h"
#include "BlitzquizManager.h"
#include "BlitzquizProgressMenu.h"
#include "BlitzquizStartController.h"
#include "ChallengeMenu.h"
#include "ChallengePlayerCount.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Fonts.h"
#include "Game.h"
#include "LeaderBoardLoadedEvent.h"
#include "LocalizationManager.h"
#include "LocalizedJsonStringInfo.h"
#include "TitleBar.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "ui/ScrollView.h"

using namespace cocos2d;

namespace {
std::string bqStartText(const std::string& key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}
}  // namespace

// A failed init() deletes the half-built screen. That is harmless to the event manager, because
// init() returns false only before it registers anything and the destructor checks the flags.
BlitzquizStartScreen* BlitzquizStartScreen::create() {
    auto* made = new (std::nothrow) BlitzquizStartScreen();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

AbstractScreen* BlitzquizStartScreen::createScreen() {
    return create();
}

// The two pairs of listeners have separate lifetimes: the title bar pair lasts from init() to
// here, the other pair only while the screen is shown. m_registered stays false if init() failed,
// and then there is no title bar pair to remove.
BlitzquizStartScreen::~BlitzquizStartScreen() {
    unregisterShownEvents();
    EventManager* events = EventManager::GetInstance();
    if (!m_registered) return;
    events->UnRegisterForEvent<BlitzquizStartScreen, TitleBarCoinRefreshEvent>(
        this, &BlitzquizStartScreen::onCoinRefresh);
    events->UnRegisterForEvent<BlitzquizStartScreen, TitleBarBombRefreshEvent>(
        this, &BlitzquizStartScreen::onBombRefresh);
}

bool BlitzquizStartScreen::init() {
    if (!AbstractScreen::init()) return false;
    const Size visible = Director::getInstance()->getVisibleSize();
    if (Sprite* background = Sprite::createWithSpriteFrameName("background_scribble.png")) {
        background->setAnchorPoint(Vec2::ZERO);
        // Each axis is scaled on its own, so the picture fills the visible area whatever its
        // shape, at the cost of its proportions.
        background->setScale(visible.width / background->getContentSize().width,
                             visible.height / background->getContentSize().height);
        background->setPosition(Director::getInstance()->getVisibleOrigin());
        addChild(background);
    }
    // The order matters: the band hangs from the title bar's position, and the column takes its
    // height from m_areaHeight, which addBand() sets.
    addTitleBar();
    addBand();
    addColumn();
    // These three are used without null checks in screenWillAppear(), layout() and their helpers,
    // so the screen must not exist without them. The title bar and the band may be missing.
    if (m_play == nullptr || m_playerCount == nullptr || m_progress == nullptr) return false;
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent<BlitzquizStartScreen, TitleBarCoinRefreshEvent>(
        this, &BlitzquizStartScreen::onCoinRefresh);
    events->RegisterForEvent<BlitzquizStartScreen, TitleBarBombRefreshEvent>(
        this, &BlitzquizStartScreen::onBombRefresh);
    m_registered = true;
    layout();
    return true;
}

void BlitzquizStartScreen::addTitleBar() {
    m_titleBar = TitleBar::createBar(TitleBar::DOUBLE);
    if (m_titleBar == nullptr) return;
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    // The bar's y is its lower edge, which addBand() reads back as the place to hang the band.
    m_titleBar->setPosition(Vec2(origin.x, origin.y + visible.height - m_titleBar->getContentSize().height));
    m_titleBar->ShowLogo();
    m_titleBar->ShowBackButton();
    m_titleBar->ShowBombs(true, false);
    m_titleBar->ShowCoins(true);
    addChild(m_titleBar, 2);
}

// The band swallows the touches that begin on it, so the column scrolled under it does not react.
void BlitzquizStartScreen::addBand() {
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    // Without a title bar the band moves up to the top of the visible area.
    const float barBottom = m_titleBar != nullptr ? m_titleBar->getPositionY() : origin.y + visible.height;
    m_band = Sprite::createWithSpriteFrameName("stretcher_yellow_grad_top.png");
    const float bandHeight = 0.7f * DisplaySettings::MainMenuTitleBarHeight;
    if (m_band != nullptr) {
        m_band->setAnchorPoint(Vec2::ZERO);
        m_band->setScale(visible.width / m_band->getContentSize().width,
                         bandHeight / m_band->getContentSize().height);
        m_band->setPosition(origin.x, barBottom - bandHeight);
        addChild(m_band, 2);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        // The bounding box is in the coordinates of the band's parent, so the touch is converted
        // to that space first. Returning true claims the touch, and with swallowing on it goes no
        // further.
        listener->onTouchBegan = [this](Touch* touch, Event*) {
            return m_band->isVisible() && m_band->getBoundingBox().containsPoint(
                                              m_band->getParent()->convertToNodeSpace(touch->getLocation()));
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                              m_band);
    }
    m_title = Label::createWithTTF(bqStartText("weekly_challenge.menu.row"), Fonts::GOTHAM_BLACK, 9);
    if (m_title != nullptr) {
        m_title->setTextColor(Color4B(51, 51, 51, 255));
        m_title->setPosition(origin.x + visible.width / 2, barBottom - bandHeight / 2);
        addChild(m_title, 2);
    }
    // What remains for the column between the band and the bottom of the visible area. With the
    // band's top at 400, a band 28 high and an origin of 0, that is 372.
    m_areaHeight = barBottom - bandHeight - origin.y;
}

void BlitzquizStartScreen::addColumn() {
    const Size visible = Director::getInstance()->getVisibleSize();
    m_scroll = ui::ScrollView::create();
    m_scroll->setDirection(ui::ScrollView::Direction::VERTICAL);
    m_scroll->setContentSize(Size(visible.width, m_areaHeight));
    m_scroll->setInnerContainerSize(Size(visible.width, m_areaHeight));
    m_scroll->setBounceEnabled(true);
    m_scroll->setScrollBarEnabled(false);
    m_scroll->setSwallowTouches(false);
    addChild(m_scroll, 1);
    m_play = CustomButton::create("button_orange_large.png", "", "", CustomButton::TextureResType::PLIST);
    if (m_play != nullptr) {
        // Anchored at the middle of its top edge, like the player count, so that layout() can
        // place both by their tops while walking down the column.
        m_play->setAnchorPoint(Vec2(0.5f, 1));
        m_play->setZoomScale(0);
        m_play->setTitleFontName(Fonts::GOTHAM_BLACK);
        m_play->setTitleFontSize(m_playTitleSize);
        m_play->setTitleText(bqStartText("weekly_challenge.home_screen.continue_challenge"));
        m_play->addClickEventListener([this](Ref* sender) { OnContinueButtonClicked(sender); });
        m_scroll->addChild(m_play);
    }
    // The width is fixed and the height 0 leaves it open: long text wraps and the label grows
    // downwards, which layout() picks up from its content size.
    m_playerCount =
        Label::createWithTTF("", Fonts::GOTHAM_BLACK, 7, Size(visible.width, 0), TextHAlignment::CENTER);
    if (m_playerCount != nullptr) {
        m_playerCount->setTextColor(DisplaySettings::ColorWhite);
        m_playerCount->enableShadow(DisplaySettings::ColorBlack, Size(0, 0.05f));
        m_playerCount->setAnchorPoint(Vec2(0.5f, 1));
        // Stays hidden, and takes no room in layout(), until ShowTotalPlayersCount() gets a number
        // worth showing.
        m_playerCount->setVisible(false);
        m_scroll->addChild(m_playerCount);
    }
    m_progress = BlitzquizProgressMenu::create();
    if (m_progress != nullptr) m_scroll->addChild(m_progress);
}

void BlitzquizStartScreen::screenWillAppear() {
    Game::kd_debug_ts_end(ChallengeMenu::kLoadTimer);
    // The listeners go on before the board is asked for below, so a LeaderBoardLoadedEvent sent
    // from that moment on reaches this screen.
    registerShownEvents();
    UpdateTitleText();
    SetPlayButtonText();
    if (m_titleBar != nullptr) {
        m_titleBar->UpdateCoinsLabel();
        m_titleBar->UpdateBombsLabel();
    }
    m_progress->PopulateData();
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    manager->LeaderboardOptionSelected(BlitzquizManager::ThisWeek, true);
    const int players = manager->GetChallengePlayerCount();
    if (players != 0) ShowTotalPlayersCount(players);
    // Comes last because the steps above can hide the play button, reveal the player count or
    // refill the progress menu.
    layout();
}

// A board still on its way is not shown here any more: its spinner goes with the screen.
void BlitzquizStartScreen::screenDidDisappear() {
    unregisterShownEvents();
    BlitzquizManager::GetInstance()->ReleaseLeaderboardSpinner();
}

void BlitzquizStartScreen::registerShownEvents() {
    // The flag keeps registering and unregistering paired: a second appearance in a row adds
    // nothing, and the destructor may run after screenDidDisappear() without removing the
    // listeners twice.
    if (m_shownRegistered) return;
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent<BlitzquizStartScreen, ChallengePlayerCount>(
        this, &BlitzquizStartScreen::onPlayerCount);
    events->RegisterForEvent<BlitzquizStartScreen, LeaderBoardLoadedEvent>(
        this, &BlitzquizStartScreen::onLeaderboardLoaded);
    m_shownRegistered = true;
}

void BlitzquizStartScreen::unregisterShownEvents() {
    if (!m_shownRegistered) return;
    EventManager* events = EventManager::GetInstance();
    events->UnRegisterForEvent<BlitzquizStartScreen, ChallengePlayerCount>(
        this, &BlitzquizStartScreen::onPlayerCount);
    events->UnRegisterForEvent<BlitzquizStartScreen, LeaderBoardLoadedEvent>(
        this, &BlitzquizStartScreen::onLeaderboardLoaded);
    m_shownRegistered = false;
}

void BlitzquizStartScreen::UpdateTitleText() {
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    const int status = manager->GetCurrentChallengeStatus();
    std::string text = bqStartText("weekly_challenge.menu.row");
    const BlitzquizConstants* challenge = manager->GetCurrentChallenge();
    // The bonus statuses 3 to 5 win over the challenge's own name. Otherwise that name is used if
    // it exists and is not empty, and the general row text if not.
    if (status >= 3 && status <= 5)
        text = bqStartText("weekly_challenge.menu.row_bonus");
    else if (challenge != nullptr && challenge->challengeName &&
             !challenge->challengeName->GetString().empty())
        text = challenge->challengeName->GetString();
    m_title->setString(text);
}

// Without a challenge record there is nothing to play.
void BlitzquizStartScreen::SetPlayButtonText() {
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    if (manager->GetCurrentChallenge() == nullptr) {
        m_play->setVisible(false);
        return;
    }
    // With an id of 0 the button keeps the look and visibility it already has.
    if (manager->GetCurrentChallengeId() == 0) return;
    struct Look {
        const char* title;
        const char* image;
    };
    // Indexed by challenge status, so the order of the rows must follow the status numbers. Rows 2
    // and 5 have no title, which hides the button; status 3, for example, gives the yellow button
    // with the bonus start text.
    static const Look kLooks[] = {
        {"weekly_challenge.home_screen.start_challenge", "button_orange_large.png"},
        {"weekly_challenge.home_screen.continue_challenge", "button_orange_large.png"},
        {nullptr, nullptr},
        {"weekly_challenge.home_screen.start_bonus_challenge", "button_yellow_large.png"},
        {"weekly_challenge.home_screen.continue_bonus_challenge", "button_yellow_large.png"},
        {nullptr, nullptr}};
    const int status = manager->GetCurrentChallengeStatus();
    if (status < 0 || status > 5) return;
    const Look& look = kLooks[status];
    m_play->setVisible(look.title != nullptr);
    if (look.title == nullptr) return;
    m_play->loadTextureNormal(look.image, CustomButton::TextureResType::PLIST);
    m_play->setTitleText(bqStartText(look.title));
    fitPlayTitle();
}

// The title shrinks to fit and never grows back while the screen lives.
void BlitzquizStartScreen::fitPlayTitle() {
    // The width is checked again after each step. A title at size 10 that is too large drops to 8,
    // and to 6 only if 8 is still too large; at 6 it stays, even if it does not fit.
    for (float smaller : {8.0f, 6.0f}) {
        if (!m_play->isContentLarger() || m_playTitleSize <= smaller) continue;
        m_playTitleSize = smaller;
        m_play->setTitleFontSize(m_playTitleSize);
    }
}

// A count below 2 changes nothing, so a number already shown stays. The caller has to run layout()
// afterwards, since showing the label makes the column longer.
void BlitzquizStartScreen::ShowTotalPlayersCount(int players) {
    if (players < 2) return;
    m_playerCount->setString(LocalizationManager::GetInstance()->FormatString(
        bqStartText("weekly_challenge.home_screen.total_players_one"), "started_challenge", players));
    m_playerCount->setVisible(true);
}

// Works in two passes: the first adds up the column's height d, the second walks down from the
// top, y growing upwards. Both must skip the same hidden or missing parts and use the same gaps.
// With a margin of 10, progress 100 high and a button 40 high, d is 170: progress goes at 160, the
// button's top at 50 and its bottom at 10, one margin above the end.
void BlitzquizStartScreen::layout() {
    const float m = DisplaySettings::DefaultMarginY;
    const float width = m_scroll->getContentSize().width;
    const float progress = m_progress->getContentSize().height;
    float d = m + progress;
    if (m_play->isVisible()) d += m + m_play->getContentSize().height;
    if (m_playerCount->isVisible()) d += 2 * m + m_playerCount->getContentSize().height;
    if (m_leaderboard != nullptr) d += m + m_leaderboard->getContentSize().height;
    d += m;
    float at = d - m;
    m_progress->setPosition(0, at);
    at -= progress;
    float playBottom = d;
    if (m_play->isVisible()) {
        at -= m;
        m_play->setPosition(Vec2(width / 2, at));
        at -= m_play->getContentSize().height;
        playBottom = at;
    }
    if (m_playerCount->isVisible()) {
        at -= 2 * m;
        m_playerCount->setPosition(width / 2, at);
        at -= m_playerCount->getContentSize().height;
    }
    if (m_leaderboard != nullptr) m_leaderboard->setPosition(0, at - m);
    // The band is anchored at its lower left corner, so its y is its lower edge, and the view's
    // top is set against it.
    const float top =
        m_band != nullptr ? m_band->getPositionY() : Director::getInstance()->getVisibleSize().height;
    const float height = std::min(d, m_areaHeight);
    m_scroll->setInnerContainerSize(Size(width, d));
    m_scroll->setContentSize(Size(width, height));
    m_scroll->setPosition(Vec2(Director::getInstance()->getVisibleOrigin().x, top - height));
    m_scroll->jumpToTop();
    // Needs the sizes set above, and must follow jumpToTop(), which would undo its scrolling.
    showPlayButton(playBottom);
}

// On a short window the column may run past the bottom of the area with the play button in it: the
// column then opens scrolled just far enough to show the button whole, a margin above the bottom.
void BlitzquizStartScreen::showPlayButton(float playBottom) {
    const float m = DisplaySettings::DefaultMarginY;
    // Where the inner container stands with the column at its top: below zero when the column overflows.
    const float top = m_scroll->getContentSize().height - m_scroll->getInnerContainerSize().height;
    if (!m_play->isVisible() || top >= 0 || playBottom + top >= m) return;
    // Moving the container to y puts the button's bottom at playBottom + y, here one margin. With
    // a view of 372, a column of 600, a margin of 10 and playBottom at 100, top is -228 and y is
    // -90, so the jump goes to about 60.5 percent, where 0 is the column's top and 100 its end.
    const float y = std::min(0.0f, m - playBottom);
    m_scroll->jumpToPercentVertical(100.0f * (1.0f - y / top));
}

void BlitzquizStartScreen::OnContinueButtonClicked(Ref*) {
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    if (board == nullptr) return;
    // The cast fails when another controller is current, and the tap is then dropped.
    if (auto* start = dynamic_cast<BlitzquizStartController*>(board->getCurrentController()))
        start->OnContinueClicked();
}

void BlitzquizStartScreen::backButtonHandler(Ref* sender) {
    Node* scene = Director::getInstance()->getRunningScene();
    // A popup under this tag, such as the restriction popup of the start controller, takes the
    // first back press; only the next one reaches the title bar.
    if (scene != nullptr && scene->getChildByTag(TitleBar::kMenuTag) != nullptr) {
        scene->removeChildByTag(TitleBar::kMenuTag);
        return;
    }
    if (m_titleBar != nullptr) m_titleBar->backButtonCallback(sender);
}

void BlitzquizStartScreen::onCoinRefresh(TitleBarCoinRefreshEvent*) {
    if (m_titleBar != nullptr) m_titleBar->UpdateCoinsLabel();
}

void BlitzquizStartScreen::onBombRefresh(TitleBarBombRefreshEvent*) {
    if (m_titleBar != nullptr) m_titleBar->UpdateBombsLabel();
}

void BlitzquizStartScreen::onPlayerCount(ChallengePlayerCount* event) {
    ShowTotalPlayersCount(event->count);
    layout();
}

// Each board that arrives replaces the one shown.
void BlitzquizStartScreen::onLeaderboardLoaded(LeaderBoardLoadedEvent* event) {
    // The old board leaves the column before its pointer is overwritten. If the new one cannot be
    // created the pointer is null, and layout() closes the gap.
    if (m_leaderboard != nullptr) m_leaderboard->removeFromParentAndCleanup(true);
    m_leaderboard = BlitzquizLeaderBoardMenu::create(event->boardId);
    if (m_leaderboard != nullptr) m_scroll->addChild(m_leaderboard, 1, "leaderboard");
    layout();
}
