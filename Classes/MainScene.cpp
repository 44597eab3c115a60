/*
 * Builds and runs the main screen: a title bar, a scrolling stack of menus and two trays that
 * slide out from under the title bar. init creates the parts and gives them rough places; the
 * final ones come from doLayout, which measures the menus and stacks them from the top down.
 * Events and the appear callbacks rebuild menus and have them laid out, at once through doLayout
 * or gathered through requestLayout. A rebuild replaces the menu pointer, so an old one must not
 * be kept. The trays share one pair of dim layers, so opening one closes the other.
 */
#include "MainScene.h"

#include "AdManager.h"
#include "KDFileUtils.h"
#include "PermissionRequester.h"
#include "Notifications.h"
#include "PushNotificationManager.h"
#include "RatingController.h"
#include "VirusGameManager.h"

#include <algorithm>
#include <cmath>

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BadgesMenu.h"
#include "BlitzquizConfigUpdateEvent.h"
#include "ChallengeMenu.h"
#include "ChallengeMenuUpdateEvent.h"
#include "CommandManager.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FacebookFriendListIdsMappedEvent.h"
#include "FacebookImpl.h"
#include "Fonts.h"
#include "Game.h"
#include "GameListManager.h"
#include "GameRefreshEndEvent.h"
#include "GameRefreshStartEvent.h"
#include "GameSettings.h"
#include "GameStuffMenu.h"
#include "GuestFBLoginMenu.h"
#include "IncrementalFeatureStateUpdatedEvent.h"
#include "InviteManager.h"
#include "KDEventsManager.h"
#include "LayoutMainScreenEvent.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "LogoutEvent.h"
#include "ModalPopupFrame.h"
#include "MainScreenUIRefreshEvent.h"
#include "NewsTrayContainer.h"
#include "RealignUIEvent.h"
#include "RatingPromptMenu.h"
#include "RefreshRewardAdEvent.h"
#include "ReloginEvent.h"
#include "SalesIntroductionPopup.h"
#include "SalesManager.h"
#include "StarterPackPopup.h"
#include "StartGameMenu.h"
#include "StreakChallengeManager.h"
#include "StreakChallengeMenu.h"
#include "StreakChallengeRewardCollectedEvent.h"
#include "StreakChallengeRewardMenu.h"
#include "SuggestedPlayersMenu.h"
#include "TheirTurnsMenu.h"
#include "TitleBar.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "TurnOffAdsPopup.h"
#include "UserExperimentVariantEvent.h"
#include "UserManager.h"
#include "VGameRefreshEndEvent.h"
#include "W2ETrayContainer.h"
#include "XTracker.h"
#include "YourTurnsMenu.h"
#include "base/Director.h"
#include "game/model/GameListState.h"
#include "game/model/Model.h"
#include "game/model/StarterPackState.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/CustomButton.h"
#include "game/ui/RefreshableScrollView.h"
#include "game/view/login/BannedUserPopup.h"
#include "ui/Text.h"

USING_NS_CC;

namespace {

// The context of every games-list refresh the screen starts; the command queue ends such a refresh
// with GameRefreshEndEvent.
const char refreshContext[] = "game_refresh";

std::string Text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

// A content height that is not a number counts as a third of the visible height.
float HeightOf(const Size& size) {
    // NaN passes through additions, so one such height would spoil the total and the positions
    // worked out after it.
    if (std::isnan(size.height)) return DisplaySettings::VisibleSize.height / 3;
    return size.height;
}

float HeightOf(const Node* node) {
    // Null counts as 0, so sections that may be missing can be summed without a test.
    return node != nullptr ? HeightOf(node->getContentSize()) : 0;
}

constexpr float kW2EHandleCheckSeconds = 0.5f;

// The watch-to-earn handle shows while a coin video is ready.
bool IsCoinAdAvailable() {
    return AdManager::IsCoinAdAvailable();
}

}  // namespace

// These outlive any one screen. _hasScrolledAfterInit starts true, init turns it false and
// ScrollToTop turns it true again, so screenDidAppear makes its automatic scroll at most once for
// each screen built. With _autoScroll false, ScrollToTop does nothing and leaves that mark as it
// is.
bool MainScene::isInit = false;
bool MainScene::_autoScroll = true;
bool MainScene::_hasScrolledAfterInit = true;

bool MainScene::IsTrayOpenOn(Node* node) {
    // A null node and a node of another class both give false, since dynamic_cast yields null for
    // either.
    auto* screen = dynamic_cast<MainScene*>(node);
    return screen != nullptr && (screen->newsTrayOpen || screen->w2eTrayOpen);
}

MainScene* MainScene::create() {
    auto* made = new (std::nothrow) MainScene();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

MainScene::~MainScene() {
    // Unregistering goes first, so no event can reach a screen that is partly torn down. streakRow
    // is not itself a child, only the popup it hands out is, so it needs its own delete.
    unregisterEvents();
    delete streakRow;
    isInit = false;
}

bool MainScene::streakChallengeActive() const {
    return StreakChallengeManager::GetInstance(true)->IsChallengeActive();
}

bool MainScene::guestMayShow() const {
    // Asked anew at each use, because CanShow can turn false while the menu still exists; doLayout
    // then removes the menu.
    return guestMenu != nullptr && GuestFBLoginMenu::CanShow();
}

// The order of the steps follows from what each one reads. The title bar's height and lower edge
// place the handles and the trays, the news tray measures the news button, the stacking returns
// the height that the scroll view is made with, and the event handlers touch menus that must exist
// by then.
bool MainScene::init() {
    if (!AbstractScreen::init()) return false;
    experimentsArrived = featureStateArrived = systemReviewPending = false;
    KDFileUtils::setPermissions(PermissionRequester::checkPermission(KDFileUtils::kPhotoLibrary));
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();

    if (Sprite* background = Sprite::createWithSpriteFrameName("background_scribble.png")) {
        background->setAnchorPoint(Vec2::ZERO);
        // The axes are scaled separately, so the picture fills the visible area whatever its
        // proportions: it is stretched, not cropped.
        background->setScale(visible.width / background->getContentSize().width,
                             visible.height / background->getContentSize().height);
        addChild(background);
        background->setPosition(origin);
    }
    titleBar = TitleBar::createBar(TitleBar::DOUBLE);
    // A missing title bar is tolerated: its height counts as 0 here and later uses test for null.
    const float titleHeight = titleBar != nullptr ? titleBar->getContentSize().height : 0;
    if (titleBar != nullptr) {
        titleBar->setPosition(Vec2(origin.x, origin.y + visible.height - titleHeight));
        titleBar->ShowLogo();
        titleBar->ShowAboutButton();
        titleBar->ShowSettingsButton();
        titleBar->ShowBombs(true, !GameSettings::GetInventoryLoaded());
        titleBar->ShowCoins(true);
        addChild(titleBar, 2);
    }

    buildNewsButton(origin, visible, titleHeight);
    buildNewsTray(origin, visible);
    buildW2EButton(origin, visible, titleHeight);
    buildW2ETray(origin, visible);
    // A coin video gets ready while the screen shows (the first main screen comes before any is):
    // the handle follows it, as long as the screen runs.
    schedule(CC_SCHEDULE_SELECTOR(MainScene::refreshW2EHandle), kW2EHandleCheckSeconds);
    buildSections();
    buildScrollView(provisionalStacking());
    registerEvents();
    isInit = true;
    // Asks the next screenDidAppear for a scroll to the top, unless an event makes one sooner.
    _hasScrolledAfterInit = false;
    // Photo-library access is never granted on this platform.
    return true;
}

void MainScene::buildNewsButton(const Vec2& origin, const Size& visible, float titleHeight) {
    newsButton = CustomButton::create("button_icon_news.png", "", "", ui::Widget::TextureResType::PLIST);
    if (newsButton == nullptr) return;
    newsButton->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) newsTrayButtonCallback(sender);
    });
    addChild(newsButton, 1);
    if (!KDEventsManager::IsEventsEnabled()) KDEventsManager::EnableEventIfRequirementsMet();
    newsButton->setTitleFontSize(6);
    newsButton->setAnchorPoint(Vec2(0, 0.5f));
    newsButton->setTitleText(Text("news_tray.news"));
    newsButton->setTitleFontName(Fonts::GOTHAM_BLACK);
    if (Label* title = newsButton->getTitleRenderer()) {
        title->enableShadow(Color4B(6, 144, 193, 255), Size(0, 0.1f), 0);
        // Other languages may need a wider button than the English word does. The button is
        // stretched by the ratio of the two widths and its title shrunk by the inverse, so the
        // letters keep their shape: with w = 30 and e = 20 the button is scaled by 1.5 and the
        // title by 0.667, which cancel out.
        if (GameSettings::GetSelectedLocale() != "en_us") {
            Label* word = Label::createWithTTF("news", Fonts::GOTHAM_BLACK, 6);
            const float w = title->getContentSize().width;
            const float e = word != nullptr ? word->getContentSize().width : 0;
            if (w > 0 && e > 0) {
                newsButton->setScaleX(w / e);
                title->setScaleX(e / w);
            }
        }
    }
    const float height = newsButton->getContentSize().height;
    // The last 2 units tuck the button's top edge under the title bar, which is drawn above it.
    // With a visible height of 500, a title bar of 60 and a button of 30, the centre is at 427 and
    // the top edge at 442, while the title bar ends at 440. The place is kept so that
    // ResetNewsTray can restore it.
    newsButtonHome =
        Vec2(origin.x + visible.width / 40, origin.y + visible.height - titleHeight - height * 0.5f + 2);
    newsButton->setPosition(newsButtonHome);
}

void MainScene::buildNewsTray(const Vec2& origin, const Size& visible) {
    newsTrayOpen = w2eTrayOpen = layoutPending = false;
    newsTray = NewsTrayContainer::GetInstance();
    // The container is shared and may still hang under an earlier screen. A node can have only one
    // parent, so it is detached before it is added here, and without cleanup, which would stop its
    // actions and timers.
    newsTray->removeFromParentAndCleanup(false);
    newsTray->setScale(visible.width / newsTray->getContentSize().width);
    // Takes back the 2 units of overlap, so the closed position lies at the title bar's lower
    // edge: with the button's centre at 427 and a height of 30, 427 + 15 - 2 = 440.
    const float buttonTop = newsButton != nullptr ? newsButton->getPositionY() +
                                                        newsButton->getBoundingBox().size.height * 0.5f - 2
                                                  : origin.y + visible.height;
    newsTrayClosed = Vec2(origin.x, buttonTop);
    newsTray->setPosition(newsTrayClosed);
    addChild(newsTray, 1);
    // The bounding box includes the scale set above, so the tray travels by its height as drawn;
    // scaling after this point would make the distance wrong.
    newsTrayOpenPos = newsTrayClosed - Vec2(0, newsTray->getBoundingBox().size.height);
    newsTray->setOpenPosition(newsTrayOpenPos);
    newsTray->setInitialPosition(newsTrayClosed);
}

// Mirrors the news button on the right-hand side, with the same 2 units tucked under the title
// bar. The coin picture may be missing; the label gets a tag, by which the tray methods find it
// later to switch its text.
void MainScene::buildW2EButton(const Vec2& origin, const Size& visible, float titleHeight) {
    w2eButton = CustomButton::create("button_icon_news.png", "", "", ui::Widget::TextureResType::PLIST);
    if (w2eButton == nullptr) return;
    w2eButton->addTouchEventListener([this](Ref* sender, ui::Widget::TouchEventType type) {
        if (type == ui::Widget::TouchEventType::ENDED) w2eButtonCallback(sender);
    });
    addChild(w2eButton, 1);
    Sprite* coin = Sprite::createWithSpriteFrameName("icon_coin_small.png");
    if (coin != nullptr) w2eButton->addChild(coin);
    const Size button = w2eButton->getContentSize();
    w2eButtonHome =
        Vec2(origin.x + visible.width - button.width * 0.5f - DisplaySettings::DoubleMarginX / 1.5f,
             origin.y + visible.height - titleHeight - button.height * 0.5f + 2);
    w2eButton->setPosition(w2eButtonHome);
    ui::Text* label = ui::Text::create(Text("news_tray.open"), Fonts::GOTHAM_BLACK, 6);
    label->setColor(Color3B::RED);
    w2eButton->addChild(label, 0, kW2ELabelTag);
    const Size s = w2eButton->getNormalButtonSize();
    if (coin != nullptr)
        coin->setPosition(Vec2(s.width - coin->getContentSize().width / 1.7f, s.height * 0.5f));
    label->setPosition(
        Vec2(label->getContentSize().width * 0.5f + DisplaySettings::DoubleMarginX / 5.5f, s.height * 0.5f));
}

// The open news tray keeps the handle hidden (it lies where the handle hangs); the handle comes back
// when the tray closes.
void MainScene::refreshW2EHandle(float) {
    // While its own tray is out, the handle is what closes it, so this check leaves it alone then
    // as well.
    if (w2eButton != nullptr && !w2eTrayOpen && !newsTrayOpen) w2eButton->setVisible(IsCoinAdAvailable());
}

void MainScene::buildW2ETray(const Vec2& origin, const Size& visible) {
    // Unlike the news tray, this one is released and made anew for each screen. It takes no
    // touches until OpenW2ETray enables it.
    W2ETrayContainer::releaseInstance();
    w2eTray = W2ETrayContainer::GetInstance();
    w2eTray->setEnabled(false);
    const float titleBottom =
        titleBar != nullptr ? titleBar->getBoundingBox().getMinY() : origin.y + visible.height;
    // With the title bar's lower edge at 440 and a tray 100 high, the closed position is 490 and
    // the open one 390: the tray moves by exactly its own height.
    w2eTrayClosed =
        Vec2(origin.x + visible.width * 0.5f, titleBottom + w2eTray->getContentSize().height * 0.5f);
    w2eTray->setPosition(w2eTrayClosed);
    // Closed, the tray is not drawn: the title bar is lower than the tray, and its lower part showed
    // as a bar under the title bar.
    w2eTray->setVisible(false);
    addChild(w2eTray, 1);
    w2eTrayOpenPos = w2eTrayClosed - Vec2(0, w2eTray->getBoundingBox().size.height);
}

void MainScene::buildSections() {
    // No reference is taken here; the menus get their owner when buildScrollView adds them, so
    // both steps belong to the same init. The streak row, the guest menu and the badges menu may
    // stay null, while the others are used later without a test.
    startGameMenu = StartGameMenu::create();
    challengeMenu = ChallengeMenu::create();
    if (streakChallengeActive()) streakRow = StreakChallengeMenu::create(this, nullptr);
    if (GuestFBLoginMenu::CanShow()) guestMenu = GuestFBLoginMenu::create();
    yourTurnsMenu = YourTurnsMenu::create(YourTurnsMenu::CurrentEntries(), false);
    if (GameSettings::GetSelectedLocale() == "en_us") badgesMenu = BadgesMenu::create();
    theirTurnsMenu = TheirTurnsMenu::create(GameListManager::GetInstance()->GetTheirTurnGames());
    suggestedPlayers = SuggestedPlayersMenu::create();
    gameStuffMenu = GameStuffMenu::create();
}

float MainScene::provisionalStacking() {
    const float s = HeightOf(startGameMenu);
    const float ch = HeightOf(challengeMenu);
    const float st = streakRow != nullptr ? HeightOf(streakRow->getContentSize()) : 0;
    const float y = HeightOf(yourTurnsMenu);
    const float t = HeightOf(theirTurnsMenu);
    const float gs = HeightOf(gameStuffMenu);
    // Gives a first height and first places, enough to build the scroll view; screenWillAppear
    // lays out again with doLayout. The suggested players get neither room nor a place here.
    float total = s + ch + st + y + t + 2 * gs + 140;
    if (guestMayShow()) total += HeightOf(guestMenu) + 10;
    if (badgesMenu != nullptr) total += HeightOf(badgesMenu) + 10;
    startGameMenu->setPositionY(total - 20);
    // Each section takes its height and a gap of 10. With a total of 600 and a start menu of 80,
    // that menu is at 580 and the next section at 510; if that one is 120 high, the one after it
    // is at 380.
    float at = total - (s + 10);
    auto place = [&at](Node* node, float height) {
        node->setPositionY(at);
        at -= height + 10;
    };
    if (guestMayShow()) place(guestMenu, HeightOf(guestMenu));
    place(yourTurnsMenu, y);
    place(challengeMenu, ch);
    if (streakRow != nullptr) {
        streakRow->setPositionY(at);
        at -= st + 10;
    }
    if (badgesMenu != nullptr) place(badgesMenu, HeightOf(badgesMenu));
    place(theirTurnsMenu, t);
    gameStuffMenu->setPositionY(at);
    return total;
}

void MainScene::buildScrollView(float total) {
    Director* director = Director::getInstance();
    const Vec2 origin = director->getVisibleOrigin();
    const Size visible = director->getVisibleSize();
    const float titleHeight = titleBar != nullptr ? titleBar->getContentSize().height : 0;
    scrollView = RefreshableScrollView::create(total);
    // Rows scrolled past the view's edge are still drawn. At the top the title bar covers them, as
    // its order of 2 is above the scroll view's 0.
    scrollView->setClippingEnabled(false);
    scrollView->setContentSize(Size(visible.width, visible.height - titleHeight));
    scrollView->setPosition(origin);
    scrollView->setDirection(ui::ScrollView::Direction::VERTICAL);
    scrollView->setInnerContainerSize(Size(visible.width, total));
    scrollView->setScrollBarPositionFromCornerForVertical(Vec2(2, 5));
    scrollView->setScrollBarWidth(4);
    scrollView->setBounceEnabled(true);
    addChild(scrollView, 0);

    scrollView->addChild(startGameMenu);
    // The two turn lists are added under names, because their rebuilds find the old node by name;
    // a changed name here must be changed there too, or the old list would stay on screen.
    scrollView->addChild(yourTurnsMenu, 1, "yourturn");
    if (guestMayShow()) scrollView->addChild(guestMenu, 1);
    scrollView->addChild(challengeMenu, 1);
    if (streakRow != nullptr) scrollView->addChild(streakRow->GetPopup(), 1);
    if (badgesMenu != nullptr) scrollView->addChild(badgesMenu, 1);
    scrollView->addChild(theirTurnsMenu, 1, "theirturn");
    scrollView->addChild(suggestedPlayers);
    PopulateFacebookSuggestedPlayersMenu();
    scrollView->addChild(gameStuffMenu, 1);
}

void MainScene::registerEvents() {
    EventManager* bus = EventManager::GetInstance();
    // callbackfunc has many overloads, so the event type is spelled out to choose one; handlers
    // with a name of their own leave it to be deduced.
    bus->RegisterForEvent<MainScene, GameRefreshStartEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent<MainScene, GameRefreshEndEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent(this, &MainScene::OnVGameRefreshEndEvent);
    bus->RegisterForEvent<MainScene, MainScreenUIRefreshEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent<MainScene, UserExperimentVariantEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent<MainScene, IncrementalFeatureStateUpdatedEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent<MainScene, TitleBarCoinRefreshEvent>(this, &MainScene::callbackfuncTitlebar);
    bus->RegisterForEvent<MainScene, TitleBarBombRefreshEvent>(this, &MainScene::callbackfuncTitlebar);
    bus->RegisterForEvent(this, &MainScene::callbackFacebookFriendListAvailable);
    bus->RegisterForEvent(this, &MainScene::callbackchallengeMenuUpdated);
    bus->RegisterForEvent(this, &MainScene::OnStreakChallengeRewardCollected);
    bus->RegisterForEvent(this, &MainScene::OnLayoutMainScreenEvent);
    bus->RegisterForEvent<MainScene, LogoutEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent<MainScene, BlitzquizConfigUpdateEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent<MainScene, ReloginEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent<MainScene, RealignUIEvent>(this, &MainScene::callbackfunc);
    bus->RegisterForEvent<MainScene, RefreshRewardAdEvent>(this, &MainScene::callbackfunc);
}

void MainScene::unregisterEvents() {
    EventManager* bus = EventManager::GetInstance();
    // Must mirror registerEvents entry by entry: a handler left registered would keep pointing at
    // the destroyed screen.
    bus->UnRegisterForEvent<MainScene, GameRefreshStartEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent<MainScene, GameRefreshEndEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent(this, &MainScene::OnVGameRefreshEndEvent);
    bus->UnRegisterForEvent<MainScene, MainScreenUIRefreshEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent<MainScene, UserExperimentVariantEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent<MainScene, IncrementalFeatureStateUpdatedEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent<MainScene, TitleBarCoinRefreshEvent>(this, &MainScene::callbackfuncTitlebar);
    bus->UnRegisterForEvent<MainScene, TitleBarBombRefreshEvent>(this, &MainScene::callbackfuncTitlebar);
    bus->UnRegisterForEvent(this, &MainScene::callbackFacebookFriendListAvailable);
    bus->UnRegisterForEvent(this, &MainScene::callbackchallengeMenuUpdated);
    bus->UnRegisterForEvent(this, &MainScene::OnStreakChallengeRewardCollected);
    bus->UnRegisterForEvent(this, &MainScene::OnLayoutMainScreenEvent);
    bus->UnRegisterForEvent<MainScene, LogoutEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent<MainScene, BlitzquizConfigUpdateEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent<MainScene, ReloginEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent<MainScene, RealignUIEvent>(this, &MainScene::callbackfunc);
    bus->UnRegisterForEvent<MainScene, RefreshRewardAdEvent>(this, &MainScene::callbackfunc);
}

// --- Layout ---

void MainScene::doLayout(float) {
    ++layoutCount;
    layoutPending = false;
    // Once the menu may no longer show, it is taken out and its pointer cleared, since the removal
    // can free it. This comes before the measuring, so it takes up no room.
    if (guestMenu != nullptr && !GuestFBLoginMenu::CanShow()) {
        guestMenu->removeFromParentAndCleanup(true);
        guestMenu = nullptr;
    }
    const float s = HeightOf(startGameMenu);
    const float g = guestMayShow() ? HeightOf(guestMenu) : 0;
    const float ch = HeightOf(challengeMenu);
    const float st = streakRow != nullptr ? HeightOf(streakRow->getContentSize()) : 0;
    const float gs = HeightOf(gameStuffMenu);
    const float y = HeightOf(yourTurnsMenu);
    const float t = HeightOf(theirTurnsMenu);
    float total = s + ch + st + gs + 5 * DisplaySettings::DoubleMarginY;
    // An empty turn list gets no room here and no place further down, so the sections below it
    // move up.
    if (!yourTurnsMenu->isEmpty()) total += y;
    if (!theirTurnsMenu->isEmpty()) total += t;
    total += g;
    if (challengeMenu != nullptr) total += ch;
    if (streakRow != nullptr) total += st;
    const bool suggested = suggestedPlayers->GetNumItems() != 0;
    suggestedPlayers->setVisible(suggested);
    if (suggested) total += HeightOf(suggestedPlayers) + 10;
    if (badgesMenu != nullptr) total += HeightOf(badgesMenu) + 10;
    total += 40;
    // The list's end scrolls clear of the banner at the window's bottom.
    total += AdManager::BannerRoom();
    // Positions count from the bottom of the inner area, so an area shorter than the view would
    // hang the sections too low. With 400 of content in a view of 500, the total becomes 500 and
    // the first section is at 480 instead of 380.
    total = std::max(total, scrollView->getSize().height);
    const Size visible = Director::getInstance()->getVisibleSize();
    scrollView->setInnerContainerSize(Size(visible.width, total));
    // Resizing the inner area can move it, so the saved position is put back afterwards. contPos
    // remembers the last one applied, so later layouts do not drag the player back to it while
    // they scroll. A saved (0, 0) is left to screenDidAppear.
    if (savedScrollPosition != Vec2::ZERO && savedScrollPosition != contPos) {
        scrollView->setInnerContainerPosition(savedScrollPosition);
        contPos = savedScrollPosition;
    }

    // Each place call moves the mark down by the section's height and 10 more: with a total of 600
    // and a first section 90 high, the first is at 580 and the second at 480.
    float at = total - 20;
    auto place = [&at](Node* node) {
        node->setPositionY(at);
        at -= HeightOf(node) + 10;
    };
    // The suggested players are placed at most once. Recently joined friends put them above
    // everything; otherwise they come before the badges on a first install with the A2U mode, and
    // after the player's waiting games in other cases. The tests exclude each other, so no second
    // call can move the menu again.
    const bool recentFriends = suggestedPlayers->HasRecentlyJoinedFriends() && suggested;
    const bool otherSuggested = !suggestedPlayers->HasRecentlyJoinedFriends() && suggested;
    if (recentFriends) place(suggestedPlayers);
    place(startGameMenu);
    if (guestMayShow()) place(guestMenu);
    // The streak row does not go through place, so the mark is moved by hand, by the same rule.
    if (streakRow != nullptr) {
        streakRow->setPositionY(at);
        at -= st + 10;
    }
    if (!yourTurnsMenu->isEmpty()) place(yourTurnsMenu);
    if (challengeMenu != nullptr) place(challengeMenu);
    const bool firstInstallPlace = GameSettings::IsFirstInstall() && GameSettings::GetA2uMode();
    if (firstInstallPlace && otherSuggested) place(suggestedPlayers);
    if (badgesMenu != nullptr) place(badgesMenu);
    if (!theirTurnsMenu->isEmpty()) place(theirTurnsMenu);
    if (!firstInstallPlace && otherSuggested) place(suggestedPlayers);
    gameStuffMenu->setPositionY(at);
}

void MainScene::requestLayout() {
    // Several events in a row lead to one layout after kLayoutDelay. screenWillDisappear can
    // cancel the run with the flag still set; the layout in screenWillAppear clears it, so that
    // later requests are taken again.
    if (layoutPending) return;
    layoutPending = true;
    scheduleOnce(CC_SCHEDULE_SELECTOR(MainScene::doLayout), kLayoutDelay);
}

void MainScene::rebuildYourTurns(bool creatingGame) {
    // Removing the old list may free it, so the pointer is replaced straight away. The new node
    // has no place until the next doLayout.
    scrollView->removeChildByName("yourturn", true);
    yourTurnsMenu = YourTurnsMenu::create(YourTurnsMenu::CurrentEntries(), creatingGame);
    scrollView->addChild(yourTurnsMenu, 1, "yourturn");
}

void MainScene::RefreshYourTurnMenu() {
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    // Without a local user the old list stays; the handler for MainScreenUIRefreshEvent rebuilds
    // it in that case too, as for a player who is not in the random queue.
    if (local == nullptr) return;
    rebuildYourTurns(local->GetInRandomMatchQueue());
}

void MainScene::RefreshTheirTurnMenu() {
    scrollView->removeChildByName("theirturn", true);
    theirTurnsMenu = TheirTurnsMenu::create(GameListManager::GetInstance()->GetTheirTurnGames());
    scrollView->addChild(theirTurnsMenu, 1, "theirturn");
}

void MainScene::addStreakRow() {
    streakRow = StreakChallengeMenu::create(this, nullptr);
    if (scrollView != nullptr) scrollView->addChild(streakRow->GetPopup(), 1);
}

void MainScene::dropStreakRow() {
    delete streakRow;
    // Null tells the layout and the update that there is no row; a stale pointer would be used by
    // the next doLayout.
    streakRow = nullptr;
}

void MainScene::UpdateStreakChallengeMenu() {
    // This only renews or drops a row that exists. A first one comes from buildSections or, when
    // the data arrives later, from the handlers for experiments and feature states.
    if (streakRow == nullptr) return;
    if (!streakChallengeActive()) return dropStreakRow();
    // Small changes only renew the texts of the row in place; larger ones need a new row, which
    // then waits for a layout.
    if (!streakRow->RequireMajorRefresh()) {
        streakRow->TextRefresh();
        return;
    }
    dropStreakRow();
    addStreakRow();
}

void MainScene::ScrollToTop() {
    if (!_autoScroll || scrollView == nullptr || startGameMenu == nullptr) return;
    // The menu's position plus half its scaled height, and 20 to spare: a menu at 980 with a
    // height of 80 gives 980 + 40 + 20 = 1040.
    auto topOf = [](Node* node) {
        return node->getPositionY() + HeightOf(node) * node->getScaleY() * 0.5f + 20;
    };
    float target = topOf(startGameMenu);
    // Visible suggested players may stand above the start menu, so the higher of the two tops is
    // the target; further down they change nothing.
    if (suggestedPlayers != nullptr && suggestedPlayers->isVisible())
        target = std::max(target, topOf(suggestedPlayers));
    const float inner = scrollView->getInnerContainerSize().height;
    const float view = scrollView->getContentSize().height;
    // p counts from the bottom and the scroll call from the top, hence 100 - p. With an inner
    // height of 1000 and a view of 400, a target of 1040 gives 106.7, clamped to 100, so the list
    // goes to 0 percent, its very top; a target of 850 gives 75 and scrolls to 25 percent. The
    // test also avoids a division by zero when there is nothing to scroll.
    float p = inner > view ? (target - view) / (inner - view) * 100 : 0;
    p = std::clamp(p, 0.0f, 100.0f);
    scrollView->scrollToPercentVertical(100 - p, 0.3f, false);
    _hasScrolledAfterInit = true;
}

void MainScene::PopulateFacebookSuggestedPlayersMenu() {
    if (FacebookImpl::GetInstance()->GetIsLoggedIn()) suggestedPlayers->Repopulate();
}

void MainScene::replaceChallengeMenu() {
    // The new menu has no place of its own yet, so callers follow up with doLayout.
    challengeMenu->removeFromParentAndCleanup(true);
    challengeMenu = ChallengeMenu::create();
    scrollView->addChild(challengeMenu, 1);
}

// --- Events ---

void MainScene::callbackfunc(GameRefreshStartEvent*) {
    CommandManager::GetInstance()->RefreshQueue(refreshContext);
}

void MainScene::listRefresh() {
    RefreshYourTurnMenu();
    RefreshTheirTurnMenu();
    suggestedPlayers->UpdateSuggestedPlayersOnGameUpdate();
    UpdateStreakChallengeMenu();
    if (!suggestedPlayers->isVisible() && FacebookImpl::GetInstance()->GetIsLoggedIn())
        suggestedPlayers->setVisible(true);
    // The layout comes last, since it measures the rebuilt menus. It also has the final word on
    // the suggested players, which it shows only when they hold items.
    doLayout(0);
}

void MainScene::callbackfunc(GameRefreshEndEvent*) {
    listRefresh();
}

void MainScene::OnVGameRefreshEndEvent(VGameRefreshEndEvent*) {
    listRefresh();
}

void MainScene::callbackfunc(MainScreenUIRefreshEvent*) {
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    // The list is rebuilt even without a local user, who then counts as not waiting for a random
    // opponent.
    rebuildYourTurns(local != nullptr && local->GetInRandomMatchQueue());
    RefreshTheirTurnMenu();
    suggestedPlayers->UpdateSuggestedPlayersOnGameUpdate();
    if (suggestedPlayers->GetNumItems() != 0) {
        suggestedPlayers->setVisible(true);
        GameSettings::SetShowFacebookReward(false);
        ScrollToTop();
    }
    UpdateStreakChallengeMenu();
    doLayout(0);
}

void MainScene::callbackfunc(UserExperimentVariantEvent*) {
    // Noted before the login test, so the handler for feature states can rely on it even if the
    // rest of this one is skipped.
    experimentsArrived = true;
    if (!GameSettings::GetIsLoggedIn()) return;
    gameStuffMenu->Refresh();
    const int order =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_TURN_TILE_ORDER);
    // The list is rebuilt only for these two values of the experiment; for others the present one
    // stays.
    if (order == 2 || order == 3) RefreshYourTurnMenu();
    // The challenge may become active only after init has built the sections, so the row is added
    // late if it is missing.
    if (streakRow == nullptr && streakChallengeActive()) addStreakRow();
    requestLayout();
    // Registers the device for pushes after every login, allowed or not yet.
    PushNotificationManager::OnPushNotificationPopupOnLoginComplete();
    LocalNotificationManager::ScheduleDailyNotification();
    InviteManager::GetInstance()->CheckAndGrantReward();
}

void MainScene::callbackfunc(IncrementalFeatureStateUpdatedEvent*) {
    featureStateArrived = true;
    // Feature states alone are not enough: if they come before the experiments, nothing happens
    // here and the experiment handler adds the row when it runs for a logged-in player. The null
    // test keeps the two from adding it twice.
    if (!experimentsArrived || streakRow != nullptr || !streakChallengeActive()) return;
    addStreakRow();
    requestLayout();
}

void MainScene::callbackfuncTitlebar(TitleBarCoinRefreshEvent*) {
    if (titleBar != nullptr) titleBar->UpdateCoinsLabel();
}

void MainScene::callbackfuncTitlebar(TitleBarBombRefreshEvent*) {
    if (titleBar != nullptr) titleBar->UpdateBombsLabel();
}

void MainScene::callbackFacebookFriendListAvailable(FacebookFriendListIdsMappedEvent*) {
    PopulateFacebookSuggestedPlayersMenu();
}

void MainScene::callbackchallengeMenuUpdated(ChallengeMenuUpdateEvent*) {
    if (challengeMenu != nullptr) replaceChallengeMenu();
    doLayout(0);
}

void MainScene::OnStreakChallengeRewardCollected(StreakChallengeRewardCollectedEvent*) {
    UpdateStreakChallengeMenu();
    doLayout(0);
}

void MainScene::OnLayoutMainScreenEvent(LayoutMainScreenEvent*) {
    requestLayout();
}

void MainScene::callbackfunc(LogoutEvent*) {
    if (newsTray != nullptr) newsTray->ResetShownCount();
    if (scrollView != nullptr) {
        // The lists are built from what the managers hold at this moment, with the player no
        // longer counted as waiting for an opponent. No layout follows here, so the inner area is
        // brought back to the visible size by hand.
        rebuildYourTurns(false);
        RefreshTheirTurnMenu();
        scrollView->setInnerContainerSize(DisplaySettings::VisibleSize);
    }
    // A logout removes the row outright, while a re-login only updates it, as the same challenge
    // may still be running.
    if (streakRow != nullptr) dropStreakRow();
    suggestedPlayers->setVisible(false);
    suggestedPlayers->OnLogout();
    if (scrollView != nullptr) scrollView->firstWindow = true;
}

void MainScene::callbackfunc(BlitzquizConfigUpdateEvent*) {
    ScrollToTop();
}

// Much like the logout handler, but the suggested players are only hidden and not told to log out,
// and the scroll view's firstWindow stays as it is.
void MainScene::callbackfunc(ReloginEvent*) {
    if (newsTray != nullptr) newsTray->ResetShownCount();
    if (scrollView != nullptr) {
        rebuildYourTurns(false);
        RefreshTheirTurnMenu();
        UpdateStreakChallengeMenu();
        scrollView->setInnerContainerSize(DisplaySettings::VisibleSize);
    }
    suggestedPlayers->setVisible(false);
}

void MainScene::callbackfunc(RealignUIEvent*) {
    ScrollToTop();
}

void MainScene::callbackfunc(RefreshRewardAdEvent* event) {
    // Only a value of 0 matters, and only while the handle shows. The tray is closed first; hiding
    // the handle does not stop its actions, so the slide still ends in ResetW2ETray.
    if (event->value != 0 || w2eButton == nullptr || !w2eButton->isVisible()) return;
    CloseW2ETray();
    w2eButton->setVisible(false);
}

// --- Appearance ---

void MainScene::doGameListRefresh(float) {
    CommandManager::GetInstance()->RefreshQueue(refreshContext);
}

// A reminder of an event the player no longer has is dropped; the event's rules may plan it again.
void MainScene::offerEvent() {
    if (KDEventsManager::IsEventsEnabled()) return;
    LocalNotificationManager::UnscheduleKDEventNotStartedNotification();
    LocalNotificationManager::UnscheduleKDEventNotCompletedNotification();
    KDEventsManager::EnableEventIfRequirementsMet();
}

void MainScene::screenWillAppear() {
    VirusGameManager::GetInstance()->RetryRefusedConversions();
    // Brings the lists up to date from what is held locally before the screen shows; the timer
    // started below asks for a fresh list at each interval.
    listRefresh();
    // The tray may have been left open when the screen went away, so it is brought home before its
    // content is checked.
    ResetNewsTray();
    NewsTrayContainer::GetInstance()->updateContentIfNecessary();
    layoutPending = false;
    offerEvent();
    schedule(CC_SCHEDULE_SELECTOR(MainScene::doGameListRefresh), kRefreshInterval);
    showArrivalOffer();
    // These menus are made after the layout in listRefresh and have no place yet, which is why a
    // second doLayout ends the method.
    if (challengeMenu != nullptr) replaceChallengeMenu();
    // Covers a guest menu that was not possible at init or that doLayout has taken out since.
    // Adding it only when the pointer is null keeps a second one from being stacked on the first.
    if (guestMenu == nullptr && GuestFBLoginMenu::CanShow()) {
        guestMenu = GuestFBLoginMenu::create();
        scrollView->addChild(guestMenu, 1);
    }
    UpdateStreakChallengeMenu();
    doLayout(0);
}

void MainScene::showArrivalOffer() {
    // One offer at most per appearance, tried in a fixed order: invite reward, starter pack, sale
    // introduction, turning off ads and last the rating prompt. Each step runs only if those
    // before it showed nothing.
    if (InviteManager::GetInstance()->ShowRewardPopupIfApplicable()) return;
    // Back with an empty history reaches this screen before any login: without a record there is no
    // starter pack to offer.
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    StarterPackState* starterPack = local != nullptr ? local->GetStarterPackState() : nullptr;
    // A catalogue without bundles has nothing to offer, and the offer is not recorded as shown.
    if (starterPack != nullptr && StarterPackPopup::HasOffer() && starterPack->ShouldShow()) {
        ModalPopupFrame::ShowOnScene(StarterPackPopup::create());
        // One offer per visit: the sale's introduction waits for a later run.
        SalesManager::GetInstance()->IgnoreSalesIntro();
        return;
    }
    if (ShowSalesIntroIfApplicable()) return;
    if (!ShowTurnOffAdsPopupIfApplicable()) ShowRatingPromptIfApplicable();
}

bool MainScene::ShowSalesIntroIfApplicable() {
    if (!SalesManager::GetInstance()->CanShowSalesIntro()) return false;
    cocos2d::Director* director = cocos2d::Director::getInstance();
    // During a scene change the popup goes on the incoming scene, as one put on the outgoing scene
    // would leave with it. If no popup can be made, false lets the next offer have its turn.
    cocos2d::Scene* scene = director->getNextScene() ? director->getNextScene() : director->getRunningScene();
    SalesIntroductionPopup* popup = scene != nullptr ? SalesIntroductionPopup::create() : nullptr;
    if (popup == nullptr) return false;
    scene->addChild(popup, kSalesIntroZOrder, kOverlayTag);
    return true;
}

bool MainScene::ShowTurnOffAdsPopupIfApplicable() {
    InviteManager* invites = InviteManager::GetInstance();
    if (!invites->CanShowTurnOffAdsPopup()) return false;
    TurnOffAdsPopup::Show();
    invites->SetAdShownAfterLastTurn(false);
    return true;
}

void MainScene::ShowRatingPromptIfApplicable() {
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    // Right after the login the card waits: the history keeps the login state long after it was left.
    if (board->getPreviousState() == GameboardModel::STATE_LOGIN) return;
    // A card already on the running scene is not asked for again, so coming back to the screen
    // does not disturb it.
    if (RatingPromptMenu::IsShownOnRunningScene()) return;
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local == nullptr || !local->ShouldShowRatingPrompt()) return;
    if (!RatingController::canShowNewRatingPopup()) {
        // No system review prompt: the game's own card.
        if (RatingPromptMenu* card = RatingPromptMenu::GetInstance()) card->SetVisible(true);
        return;
    }
    // The system prompt follows when the screen next appears with no ad on screen.
    systemReviewPending = true;
    local->SetRatingPromptReminder();
}

void MainScene::screenDidAppear() {
    Game::kd_debug_ts_end("Total Loadtime");
    // Before the screen was ever left there is no position to go back to: (0, 0) would show the bottom
    // of the list, and a scroll to the top made before this first appearance (the timed mode's settings
    // arriving) would not be made again.
    if (scrollPositionSaved) scrollView->setInnerContainerPosition(savedScrollPosition);
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    if (local != nullptr && local->IsUserBanned()) BannedUserPopup::ShowOnRunningScene();
    // One appearance clears at most one of these marks. After an account was created, the Facebook
    // reward mark stays until the screen appears again.
    if (GameSettings::GetIsAccountCreated()) {
        GameSettings::SetIsAccountCreate(false);
    } else if (GameSettings::GetShowFacebookReward()) {
        GameSettings::SetShowFacebookReward(false);
    }
    if (w2eButton != nullptr) w2eButton->setVisible(IsCoinAdAvailable());
    if (titleBar != nullptr) {
        titleBar->UpdateCoinsLabel();
        titleBar->UpdateBombsLabel();
    }
    // Comes after the saved position is restored, so on a screen not yet scrolled the way to the
    // top wins over the old position.
    if (!_hasScrolledAfterInit) ScrollToTop();
    showSystemReviewIfPending();
    askForPushesWhenNotAllowed();
    AdManager::ShowBanner();
    XTracker::GetTracker()->LogTotalLoadTime();
}

void MainScene::showSystemReviewIfPending() {
    // If any condition fails, the pending mark stays and the next appearance tries again; it is
    // cleared only once the prompt was asked for.
    if (!systemReviewPending || !RatingController::canShowNewRatingPopup() || AdManager::IsShowingAd())
        return;
    RatingController::show();
    systemReviewPending = false;
    XTracker::GetTracker()->LogCount("flows", "new_ios_reviw", "show");
}

// On the phone the system is asked to allow notifications while they are not allowed yet.
void MainScene::askForPushesWhenNotAllowed() {
    if (GameSettings::GetOS() != GameSettings::OS_IOS || Notifications::IsPushNotificationEnabled()) return;
    PushNotificationManager::OnPushNotificationPopupOnLoginComplete();
}

void MainScene::screenWillDisappear() {
    // doLayout and screenDidAppear both read this. The flag beside it records that a position was
    // saved at all, which the value cannot tell, since (0, 0) is also a real position.
    savedScrollPosition = scrollView->getInnerContainerPosition();
    scrollPositionSaved = true;
    AdManager::HideBanner();
    // The list timer stops here and screenWillAppear starts it again, so no refreshes are asked
    // for while the screen is away. A waiting layout can go too, as the next appearance lays out
    // anyway.
    unschedule(CC_SCHEDULE_SELECTOR(MainScene::doGameListRefresh));
    unschedule(CC_SCHEDULE_SELECTOR(MainScene::doLayout));
}

void MainScene::screenDidDisappear() {}

bool MainScene::handleBack() {
    Scene* scene = Director::getInstance()->getRunningScene();
    // Overlays on the running scene are found by tag 10. Without one, false tells the caller that
    // the press was not used here.
    Node* over = scene != nullptr ? scene->getChildByTag(10) : nullptr;
    if (over == nullptr) return false;
    // The streak reward card closes with its own zoom-out, as its continue button does.
    if (auto* card = dynamic_cast<StreakChallengeRewardMenu*>(over)) {
        card->OnContinueButtonClicked(nullptr);
        return true;
    }
    over->removeFromParentAndCleanup(true);
    return true;
}

void MainScene::backButtonHandler(Ref*) {
    handleBack();
}

// --- Trays ---

void MainScene::dim() {
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size visible = Director::getInstance()->getVisibleSize();
    // The full layer has the scroll view's order, 0, but is added later, so it darkens the list
    // and stays under the handles and trays at 1. The title bar is at 2 and would stay bright, so
    // a second layer of its size goes over it at 5.
    addChild(LayerColor::create(Color4B(0, 0, 0, 120)), 0, kFullDimTag);
    auto* titleDim = LayerColor::create(Color4B(0, 0, 0, 120));
    const Size titleSize = titleBar != nullptr ? titleBar->getContentSize() : Size::ZERO;
    titleDim->setContentSize(titleSize);
    titleDim->setPosition(Vec2(origin.x, origin.y + visible.height - titleSize.height));
    addChild(titleDim, 5, kTitleDimTag);
}

void MainScene::undim() {
    // Each call removes one child per tag and does no harm when none is there, so the reset
    // methods can call it whether or not a tray was open.
    removeChildByTag(kFullDimTag, true);
    removeChildByTag(kTitleDimTag, true);
}

void MainScene::newsTrayButtonCallback(Ref*) {
    if (newsTrayOpen) {
        CloseNewsTray();
    } else {
        OpenNewsTray();
    }
}

void MainScene::OpenNewsTray() {
    if (newsTrayOpen) return;
    // One tray at a time: two would stack two pairs of dim layers under the same tags.
    if (w2eTrayOpen) CloseW2ETray();
    newsTrayOpen = true;
    if (w2eButton != nullptr) w2eButton->setVisible(false);
    dim();
    // The title bar is darkened while a tray is out, and its buttons are switched off with it;
    // closing the tray switches them on again.
    if (titleBar != nullptr) titleBar->SetButtonsTouch(false);
    // The move is relative, so the same distance suits the tray and its button and they travel
    // together. The button gets a clone because an action object drives one node at a time.
    auto* move = MoveBy::create(kTrayMoveSeconds, newsTrayOpenPos - newsTrayClosed);
    newsTray->runAction(move);
    if (newsButton != nullptr) {
        newsButton->runAction(move->clone());
        newsButton->setTitleText(Text("news_tray.close"));
    }
    NewsTrayContainer::GetInstance()->incrementShownCount();
}

void MainScene::CloseNewsTray() {
    if (!newsTrayOpen) return;
    undim();
    if (titleBar != nullptr) titleBar->SetButtonsTouch(true);
    // Cleared as the slide starts, not when it ends, so the ResetNewsTray at its end finds the
    // tray closed and does not start another slide.
    newsTrayOpen = false;
    auto* move = MoveBy::create(kTrayMoveSeconds, newsTrayClosed - newsTrayOpenPos);
    newsTray->runAction(move);
    if (newsButton != nullptr) {
        // The last step puts both parts exactly on their stored places, so relative moves cannot
        // add up to a drift over many openings, and then renews the content out of sight of the
        // player.
        newsButton->runAction(Sequence::create(move->clone(), CallFunc::create([this] {
                                                   ResetNewsTray();
                                                   newsTray->updateContentIfNecessary();
                                               }),
                                               nullptr));
        newsButton->setTitleText(Text("news_tray.news"));
        if (Label* title = newsButton->getTitleRenderer()) {
            // The button is fitted to the new word with some margin: a title of 30 by 10 gives a
            // button of 33 by 21.
            const Size size = title->getContentSize();
            newsButton->setContentSize(Size(size.width * 1.1f, size.height * 2.1f));
        }
    }
    if (w2eButton != nullptr && IsCoinAdAvailable()) w2eButton->setVisible(true);
}

void MainScene::ResetNewsTray() {
    if (newsTrayOpen) CloseNewsTray();
    // Serves as the end of the closing slide and as a direct reset when the screen comes back.
    // Places and dim layers are set whatever the state was, so calling it twice changes nothing.
    newsTrayOpen = false;
    newsTray->setPosition(newsTrayClosed);
    if (newsButton != nullptr) newsButton->setPosition(newsButtonHome);
    undim();
}

void MainScene::SetVisibleNewsTray(bool visible) {
    newsTray->setVisible(visible);
    if (newsButton != nullptr) newsButton->setVisible(visible);
}

void MainScene::w2eButtonCallback(Ref*) {
    if (w2eTrayOpen) {
        CloseW2ETray();
    } else {
        OpenW2ETray();
    }
}

void MainScene::OpenW2ETray() {
    if (w2eTrayOpen) return;
    if (newsTrayOpen) CloseNewsTray();
    w2eTrayOpen = true;
    dim();
    // Made visible and filled before the slide starts, since a closed tray is hidden and its
    // content is set anew at each opening.
    w2eTray->setVisible(true);
    w2eTray->setContent();
    if (titleBar != nullptr) titleBar->SetButtonsTouch(false);
    auto* move = MoveBy::create(kTrayMoveSeconds, w2eTrayOpenPos - w2eTrayClosed);
    w2eTray->runAction(move);
    w2eTray->setEnabled(true);
    if (w2eButton == nullptr) return;
    w2eButton->runAction(move->clone());
    if (auto* label = dynamic_cast<ui::Text*>(w2eButton->getChildByTag(kW2ELabelTag))) {
        label->setString(Text("news_tray.close"));
    }
}

void MainScene::CloseW2ETray() {
    if (!w2eTrayOpen) return;
    undim();
    if (titleBar != nullptr) titleBar->SetButtonsTouch(true);
    w2eTrayOpen = false;
    auto* move = MoveBy::create(kTrayMoveSeconds, w2eTrayClosed - w2eTrayOpenPos);
    w2eTray->runAction(move);
    // Touches go off as the slide starts, but the tray stays visible until ResetW2ETray hides it
    // at the end; hiding it here would make it vanish instead of sliding away.
    w2eTray->setEnabled(false);
    if (w2eButton == nullptr) return;
    w2eButton->runAction(
        Sequence::create(move->clone(), CallFunc::create([this] { ResetW2ETray(); }), nullptr));
    if (auto* label = dynamic_cast<ui::Text*>(w2eButton->getChildByTag(kW2ELabelTag))) {
        label->setString(Text("news_tray.open"));
    }
}

void MainScene::ResetW2ETray() {
    w2eTrayOpen = false;
    // Puts the tray and its handle back on their stored places and hides the tray again, as
    // buildW2ETray left it.
    w2eTray->setPosition(w2eTrayClosed);
    w2eTray->setVisible(false);
    if (w2eButton != nullptr) w2eButton->setPosition(w2eButtonHome);
    undim();
}
