/*
 * Brings the game up in a fixed order and hands it on to login, then passes background and
 * foreground changes to the game's managers. Constructing the delegate registers the model
 * factories, which the shared board needs. Launching sets up the window and sprite sheets, plugs
 * callbacks between otherwise separate classes, initialises the game, installs the controllers of
 * the board's states and starts a one-shot timer. When that timer fires, the board enters its
 * login state and LoginManager starts. The numbered startup notes record how far a launch has
 * come.
 */
#include "AppDelegate.h"

#include <cstdlib>

#include "BadgeCompletionController.h"
#include "ConfigManager.h"
#include "PushNotificationManager.h"
#include "VGameData.h"
#include "VirusGameManager.h"

#include <string>

#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "AccountSettingsController.h"
#include "AccountSettingsScene.h"
#include "AppDidEnterBackgroundEvent.h"
#include "AppWillEnterForegroundEvent.h"
#include "BadgeScreenController.h"
#include "BlitzquizManager.h"
#include "BlitzquizResultsController.h"
#include "BlitzquizStartController.h"
#include "BombShopController.h"
#include "ChallengeDashboardController.h"
#include "CoinScreenController.h"
#include "CommandManager.h"
#include "DeviceUtils.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "FBInviteScreenController.h"
#include "FacebookImpl.h"
#include "Game.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "GameSettingsMenu.h"
#include "GraphSocialPlugin.h"
#include "InviteManager.h"
#include "KDDictionary.h"
#include "KDEventsManager.h"
#include "LanguageSelectionController.h"
#include "LanguageSelectionMenu.h"
#include "LazyRequest.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "MainScreenController.h"
#include "NoAdsScreenController.h"
#include "RewardPopup.h"
#include "Spinner.h"
#include "SpriteSheetResolution.h"
#include "StartupLog.h"
#include "UserManager.h"
#include "ViewMetrics.h"
#include "WordSelectNewController.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/AssetManager.h"
#include "game/GameController.h"
#include "game/model/DebugModel.h"
#include "game/model/GameData.h"
#include "game/model/GameStartModel.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/GameStartController.h"
#include "game/model/gameboard/controller/GameboardDrawingController.h"
#include "game/model/gameboard/controller/GameboardPlaybackController.h"
#include "game/model/gameboard/controller/LoginController.h"
#include "game/model/gameboard/controller/guessing/GameboardBlitzquizController.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/model/gameboard/history/DrawingHistoryModel.h"
#include "game/model/shop/TRQInventoryModel.h"
#include "game/model/shop/TRQShopModel.h"
#include "game/view/GameView.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/panels/SentDrawingPopup.h"
#include "game/view/screens/gameboard/GameboardDrawingInfoView.h"
#include "game/view/screens/gameboard/GameboardDrawingScreen.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"

USING_NS_CC;

namespace {

constexpr float kDesignWidth = 480;
constexpr float kDesignHeight = 320;
const char* const kSpriteSheets[] = {"UI.plist", "more_ui.plist", "LoadScreen.plist", "Graphic.plist"};

// The delegate's notes use 0, 3.x and 4, while the 2.x notes come from AppController, whose run
// step starts the application.
void step(const char* name) {
    StartupLog::Note(name);
}

// This platform's social plug-in, with the game's social client as its listener for the whole run.
void InstallSocialPlugin() {
    // Install is given the plug-in's address, so the object is static and lasts until the program
    // ends. It is installed before FacebookImpl is asked for here, so that client finds a plug-in
    // in place.
    static GraphSocialPlugin plugin;
    SocialPlugin::Install(&plugin);
    FacebookImpl::GetInstance();
}

template <class F>
void runLink(const F& function) {
    if (function) function();
}

// The board comes from the factory registered under GAMEBOARD, so nothing may call this before
// RegisterModelFactories has run.
GameboardModel* board() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

// The send question writes the comment into the active game's records.
// The game of the drawing turn: the active normal game, else the active random game.
GameData* drawingTurnGame() {
    if (GameData* game = GameDataManager::GetInstance()->GetActiveGameData()) return game;
    return VirusGameManager::GetInstance()->GetActiveVGameData();
}

// The links look up the game each time they run, not when they are plugged, so they can be set
// once at launch and still follow the turn being drawn.
void plugSendConfirmation() {
    DrawingSendConfirmationPopup::Links& links = DrawingSendConfirmationPopup::GetLinks();
    links.hasActiveGame = [] { return drawingTurnGame() != nullptr; };
    links.setLastDrawComment = [](const std::string& comment) {
        GameData* game = drawingTurnGame();
        if (game != nullptr) game->GetLocalUser()->LastDrawComment = comment;
    };
    links.opponentUserId = []() -> std::optional<int64_t> {
        GameData* game = drawingTurnGame();
        if (game == nullptr) return std::nullopt;
        const uint64_t opponent = game->GetOtherUser()->UserID;
        // An opponent without a record in the user registry is reported as no opponent, just as an
        // absent game is.
        if (UserManager::GetInstance()->GetUserData(opponent) == nullptr) return std::nullopt;
        return static_cast<int64_t>(opponent);
    };
    links.setActiveGameId = [](const std::string& id) {
        GameDataManager::GetInstance()->SetActiveGameID(id);
    };
}

}  // namespace

// The local static is built on first use, so links can be filled in before a delegate exists.
// createGLView has to be set before launching, where it is consulted.
AppDelegate::Links& AppDelegate::GetLinks() {
    static Links links;
    return links;
}

AppDelegate::AppDelegate() {
    step("0 model factories");
    RegisterModelFactories();
    step("0 game controller");
    GameController::sharedController();
}

AppDelegate::~AppDelegate() = default;

// Registers makers, not finished models. The lambdas name AbstractModel* as their return type
// because a pointer to a function returning a derived pointer does not convert to a pointer to one
// returning the base.
void AppDelegate::RegisterModelFactories() {
    Model::Registry* registry = Model::getRegistry();
    registry->addFactory(Model::GAMEBOARD, &GameboardModel::create);
    registry->addFactory(Model::MATCH_DATA, []() -> AbstractModel* { return MatchData::create(); });
    registry->addFactory(Model::WORD_LIST, []() -> AbstractModel* { return WordListModel::create(); });
    registry->addFactory(Model::DEBUG, []() -> AbstractModel* { return DebugModel::create(); });
    registry->addFactory(Model::TILE_RACK, &TileRackModel::create);
    registry->addFactory(Model::INVENTORY, []() -> AbstractModel* { return TRQInventoryModel::create(); });
    registry->addFactory(Model::DRAWING_HISTORY, &DrawingHistoryModel::create);
    registry->addFactory(Model::SHOP, []() -> AbstractModel* { return TRQShopModel::create(); });
    registry->addFactory(Model::GAME_START, &GameStartModel::create);
}

// A state's controller must be in place before the board enters that state. onAssetsLoaded enters
// STATE_LOGIN, so this has to run before its timer can fire. A new state needs a line here as well
// as its constant.
void AppDelegate::InstallControllers() {
    board()->setController(GameboardModel::STATE_LOGIN, LoginController::create());
    board()->setController(GameboardModel::STATE_GAME_START, GameStartController::create());
    board()->setController(GameboardModel::STATE_MAIN, MainScreenController::create());
    board()->setController(GameboardModel::STATE_COIN_SHOP, new CoinScreenController());
    board()->setController(GameboardModel::STATE_BOMB_SHOP, new BombShopController());
    board()->setController(GameboardModel::STATE_NO_ADS, new NoAdsScreenController());
    board()->setController(GameboardModel::STATE_FB_INVITE, new FBInviteScreenController());
    board()->setController(GameboardModel::STATE_DRAWING, GameboardDrawingController::create());
    board()->setController(GameboardModel::STATE_WORD_SELECT, WordSelectNewController::create());
    board()->setController(GameboardModel::STATE_GUESSING, GameboardGuessingController::create());
    board()->setController(GameboardModel::STATE_PLAYBACK, GameboardPlaybackController::create());
    board()->setController(GameboardModel::STATE_BLITZQUIZ, GameboardBlitzquizController::create());
    board()->setController(GameboardModel::STATE_BLITZQUIZ_START, new BlitzquizStartController());
    board()->setController(GameboardModel::STATE_BLITZQUIZ_RESULTS, new BlitzquizResultsController());
    board()->setController(GameboardModel::STATE_CHALLENGE_DASHBOARD, new ChallengeDashboardController());
    board()->setController(GameboardModel::STATE_LANGUAGE_SELECTION, new LanguageSelectionController());
    board()->setController(GameboardModel::STATE_ACCOUNT_SETTINGS, new AccountSettingsController());
    board()->setController(GameboardModel::STATE_BADGE_COMPLETION, new BadgeCompletionController());
    board()->setController(GameboardModel::STATE_BADGES, new BadgeScreenController());
}

namespace {

// Re-planning after a stored push token: one kind of reminder per step.
void replanRemindersStep(int step) {
    // Steps 1 to 6 plan one kind each; other numbers do nothing, so a caller may count past the
    // end.
    switch (step) {
        case 1:
            LocalNotificationManager::ScheduleAutoNudgeNotification(true);
            break;
        case 2:
            LocalNotificationManager::ScheduleStreakEndNotification();
            break;
        case 3:
            LocalNotificationManager::ScheduleDailyNotification();
            break;
        case 4:
            LocalNotificationManager::ScheduleLapserNotification();
            break;
        case 5:
            LocalNotificationManager::ForceScheduleNewUserNotification();
            break;
        case 6:
            LocalNotificationManager::ScheduleWeeklyChallengeNotification(true);
            break;
        default:
            break;
    }
}

// The settings screens count and open what the tracker and the device offer.
void plugSettingsScreens() {
    LanguageSelectionMenu::GetLinks().logLanguage = [](const std::string& locale) {
        XTracker::GetTracker()->LogLanguage(locale.c_str(), "language", false);
    };
    AccountSettingsScene::GetLinks().keepSocialId = [] {
        XTracker::GetTracker()->SetOldSnID(XTracker::GetSnID().c_str());
    };
    GameSettingsMenu::GetLinks().goToSettings = [] { DeviceUtils::GoToSettings(); };
    PushNotificationManager::GetLinks().goToSettings = [] { DeviceUtils::GoToSettings(); };
}

// The push manager and the random games plan their local reminders through the local-notification manager.
void plugReminderPlanners() {
    PushNotificationManager::GetLinks().replanReminders = replanRemindersStep;
    auto& virus = VirusGameManager::GetLinks();
    // The same scheduling name is also called with a flag, as in replanAutoNudges; the cast to
    // unsigned long long makes the argument plainly a player id, whichever integer type uint64_t
    // is on the platform.
    virus.scheduleAutoNudge = [](uint64_t opponent) {
        LocalNotificationManager::ScheduleAutoNudgeNotification(static_cast<unsigned long long>(opponent));
    };
    virus.scheduleStreakEnd = [] { LocalNotificationManager::ScheduleStreakEndNotification(); };
    virus.unscheduleAutoNudge = [](uint64_t opponent) {
        return LocalNotificationManager::UnscheduleAutoNudgeNotification(
            static_cast<unsigned long long>(opponent));
    };
    virus.replanAutoNudges = [] { LocalNotificationManager::ScheduleAutoNudgeNotification(false); };
}

// The sent-drawing popup pays the special event's "Words" part after the drawing that completed it.
void plugEventWordsReward() {
    auto& popup = SentDrawingPopup::GetLinks();
    // Both parts are needed: while the drawing id is -1 the answer is false, even if the words
    // part is complete.
    popup.eventWordsCompleted = [] {
        return KDEventsManager::_KDEvent_Drawing_ID != -1 &&
               KDEventsManager::IsEventTypeCompleted(KDEventsManager::kWords);
    };
    popup.takeEventDrawingReward = [] { return KDEventsManager::TakeWordsReward(); };
    popup.payEventReward = [](int bombs) { KDEventsManager::PayWordsReward(bombs); };
}

}  // namespace

// Connects classes through stored callbacks. Has to run before Game::Init, since code started
// there may already use a link. The lambdas fetch their singletons when called, so plugging them
// does not itself create those managers.
void AppDelegate::PlugServices() {
    LoginManager::PlugIntoServerCalls();
    Spinner::PlugIntoDictionaryManager();
    BlitzquizManager::PlugIntoGame();
    GameboardBlitzquizController::PlugIntoBoards();
    GameboardDrawingInfoView::PlugIntoCanvas();
    GameboardDrawingScreen::PlugIntoCanvas();
    DrawingSendConfirmationPopup::GetLinks().reinitBrushTextures = [] {
        auto* drawing = dynamic_cast<GameboardDrawingController*>(board()->getCurrentController());
        if (drawing) drawing->ReinitBrushTextures();
    };
    LazyRequest::GetLinks().fireTracking = [] { Game::kd_debug_ts_fireTracking(); };
    YondelServer::GetLinks().appVersionCode = [] { return static_cast<int>(Game::GetAppVersionCode()); };
    GameDataManager::GetLinks().showMultipleLoginError = [] { Game::ShowMultipleLoginError(); };
    GameListManager::GetLinks().showMultipleLoginError = [] { Game::ShowMultipleLoginError(); };
    // A game's players are found in the user registry: without it no arriving move reaches the main screen.
    GameData::GetLinks().userData = [](uint64_t id) { return UserManager::GetInstance()->GetUserData(id); };
    // A player without a name of their own shows the localised default name, not its text key.
    UserData::GetLinks().localisedText = [](const char* key) {
        return LocalizationManager::GetInstance()->GetLanguageString(key);
    };
    // A games-list refresh ends with its event only for a player with a record.
    CommandManager::GetLinks().hasLocalUser = [] {
        return UserManager::GetInstance()->GetLocalUserData() != nullptr;
    };
    plugSendConfirmation();
    plugReminderPlanners();
    InviteManager::GetLinks().showRewardPopup = &RewardPopup::Show;
    plugSettingsScreens();
    // This link passes only a title and a message, so the lambda supplies the other three
    // arguments. A plain pointer to Show would not fit, as it expects all five.
    LocalNotificationManager::GetLinks().showRewardPopup = [](const std::string& title,
                                                              const std::string& message) {
        RewardPopup::Show(title, message, 0, false, "");
    };
    plugEventWordsReward();
}

void AppDelegate::initGLContextAttrs() {
    // Red, green, blue and alpha get 8 bits each, depth 24 and stencil 8. The attributes apply to
    // views created afterwards, so setting them later has no effect on an existing view.
    GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    step("3.1 launch time");
    const double launchTime = Game::GetDateInMilliseconds();
    Game::kd_debug_ts_start("Total Loadtime");
    Game::kd_debug_ts_start("Launch(Post)");
    Game::SetAppLaunchTime(launchTime);

    step("3.2 social plug-in");
    InstallSocialPlugin();

    step("3.3 GL view");
    Director* director = Director::getInstance();
    // A launch through AppController has already given the director a view. Otherwise the link
    // makes one and must hand it to the director itself, because its result is ignored here and
    // the director is asked again below. With neither, setup goes on without a view.
    if (director->getOpenGLView() == nullptr && GetLinks().createGLView) GetLinks().createGLView();

    step("3.4 frame interval");
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0f / 60);

    // Chooses the sheet folder and sets the content scale factor, so it has to come before the
    // sprite frames are loaded.
    const SpriteSheetResolution resolution = SetUpWindow(director->getOpenGLView());

    step("3.9 sprite sheets");
    LoadSpriteSheets(resolution.folder);

    step("3.10 search paths");
    FileUtils::getInstance()->addSearchPath("fonts", false);
    FileUtils::getInstance()->addSearchPath("audio", false);

    step("3.11 colour scene");
    Scene* colourScene = Scene::create();
    // LayerColor takes its size from the director's window size, so the design resolution has to
    // be set earlier.
    colourScene->addChild(LayerColor::create(Color4B(26, 142, 209, 255)));
    director->runWithScene(colourScene);

    step("3.12 Game::Init");
    Game::kd_debug_ts_start("Game::Init()");
    PlugServices();
    Game::Init();
    Game::kd_debug_ts_end("Game::Init()");

    step("3.13 view scales");
    ViewMetrics::initScales();

    step("3.14 game view and launch");
    InstallControllers();
    GameView::sharedView();
    GameController::sharedController()->launch();

    step("3.15 login timer");
    // An interval of kAssetsLoadedDelay, a repeat count of 0 and no extra delay make the call
    // happen once, after that interval. Login thus starts from the running main loop, not inside
    // this function.
    director->getScheduler()->schedule(CC_SCHEDULE_SELECTOR(AppDelegate::onAssetsLoaded), this,
                                       kAssetsLoadedDelay, 0, 0.0f, false);

    step("3.16 launch done");
    Game::kd_debug_ts_end("Launch(Post)");
    return true;
}

SpriteSheetResolution AppDelegate::SetUpWindow(GLView* view) {
    step("3.5 design resolution");
    Director* director = Director::getInstance();
    // NO_BORDER scales by the larger ratio, so the window is filled and part of the design area
    // can fall outside it. A 1136 by 640 frame has ratios of about 2.37 and 2; scaling by 2.37
    // leaves about 270 of the 320 design points visible in height. At 1024 by 768 the larger ratio
    // is 2.4, and about 427 of the 480 points in width remain.
    if (view != nullptr)
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, ResolutionPolicy::NO_BORDER);

    step("3.6 frame size");
    // Without a view the frame counts as 480 by 320, so the folder and scale are chosen for a
    // height of 320.
    const Size frame = view != nullptr ? view->getFrameSize() : Size(kDesignWidth, kDesignHeight);

    step("3.7 tablet flags");
    Application* app = Application::getInstance();
    if (app != nullptr && app->getTargetPlatform() == Platform::OS_IPAD) {
        DisplaySettings::isIPad = true;
        const std::string model = GameSettings::GetDeviceID();
        // A substring search: "iPad2,1" and "iPad3,1" match, while "iPad4,1" does not.
        DisplaySettings::isIPad2Or3 =
            model.find("iPad2") != std::string::npos || model.find("iPad3") != std::string::npos;
    }

    step("3.8 sprite folder and scale");
    const SpriteSheetResolution resolution = SpriteSheetResolution::ForFrameHeight(frame.height);
    // Points are texture pixels divided by this factor: with a factor of 2, a 64-pixel sprite is
    // 32 points wide. The factor and the folder come from the same choice, since art of one
    // resolution drawn with another's factor would have the wrong size.
    director->setContentScaleFactor(resolution.contentScaleFactor);
    return resolution;
}

void AppDelegate::LoadSpriteSheets(const std::string& folder, const SheetLoader& addSheet) {
    Game::kd_debug_ts_start("ImageSpriteCache");
    for (const char* sheet : kSpriteSheets) {
        // The names are simply joined, so a folder has to bring its own separator: "x/" gives
        // "x/UI.plist" but "x" gives "xUI.plist".
        const std::string file = folder + sheet;
        if (!AssetManager::sheetFilesPresent(file)) continue;
        // A given loader receives the file name in place of the sprite frame cache; the launch
        // passes none.
        if (addSheet) {
            addSheet(file);
        } else {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file);
        }
    }
    Game::kd_debug_ts_end("ImageSpriteCache");
}

// Runs once, from the timer. The board is put in its login state first, so that whatever
// LoginManager reports from Start on meets the login controller.
void AppDelegate::onAssetsLoaded(float) {
    step("4 login");
    Game::kd_debug_ts_end("AssetsLoadTime");
    board()->setState(GameboardModel::STATE_LOGIN, true, true);
    LoginManager::GetInstance()->Start();
}

void AppDelegate::applicationDidEnterBackground() {
    SocialPlugin::Get()->onEndOfUse();
    // Stops the director's frame loop, so scheduled updates pause too until startAnimation on the
    // return to the foreground.
    Director::getInstance()->stopAnimation();
    LocalNotificationManager::OnPause();
    // The drawing board autosaves on this event: a game sent to the background may be killed there.
    AppDidEnterBackgroundEvent event;
    // The event is a local object, so listeners must not keep its address after this function
    // returns.
    EventManager::GetInstance()->FireEvent(&event);
}

void AppDelegate::applicationWillEnterForeground() {
    SocialPlugin::Get()->onStartOfUse();
    Director::getInstance()->startAnimation();
    LoginManager::GetInstance()->SyncTime(1);
    // Before login there is no player whose queue could be refreshed, so the refresh is skipped.
    if (GameSettings::GetIsLoggedIn()) CommandManager::GetInstance()->RefreshQueue(nullptr);
    PushNotificationManager::ResetBadgeCount();
    AppWillEnterForegroundEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}
