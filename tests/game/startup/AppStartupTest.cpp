/*
 * Launches the game in the test process through AppController::didFinishLaunching and checks what
 * the launch leaves behind: the order of its logged steps, the device flags, the running scene,
 * the screens that URLs open and the notices for missing files. Another group of tests opens the
 * settings and calls GameView::start directly, so the view can be looked at without the rest of
 * the launch. Much of the state read here sits in process-wide singletons and static fields, which
 * is why the fixture clears them on both sides of a test. Tests that change further statics, such
 * as a scale or a links table, put those back themselves.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "2d/LabelTTF.h"
#include "2d/SpriteFrameCache.h"
#include "AppController.h"
#include "AppDelegate.h"
#include "AppWillEnterForegroundEvent.h"
#include "BombShopController.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "Game.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "Helpers/TRQBridgeAppToGame.h"
#include "LocalizationManager.h"
#include "LoginFixture.h"
#include "LoginManager.h"
#include "MessageSendEvent.h"
#include "NoAdsProgressBar.h"
#include "Spinner.h"
#include "StartupLog.h"
#include "StartupNotice.h"
#include "UserManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "extensions/ControlButton.h"
#include "game/AssetManager.h"
#include "game/FreshScreenStack.h"
#include "game/GameController.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/ui/BalanceInfoBar.h"
#include "game/ui/BlockerNode.h"
#include "game/ui/CCMenuPassive.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/ui/NavigationController/NavigationTopBar.h"
#include "game/ui/ProgressBarV2.h"
#include "game/ui/RefreshMenu.h"
#include "game/ui/Tooltip.h"
#include "game/view/GameView.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/navbar/NavBarRibbon.h"
#include "game/view/panels/DrawingSendConfirmationPopup.h"
#include "game/view/screens/BlankScreen.h"
#include "game/view/screens/BridgeTestPanel.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "game/view/statusbox/StatusBoxLayer.h"
#include "platform/FileUtils.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/GLViewImpl.h"
#include "support/TempFolder.h"

namespace gametest {
namespace {

// The whole launch of the game, as the launch code runs it, over the loopback server of the login
// fixture; the frame clock moves only by scripted frames.
class AppStartupTest : public LoginFixture {
protected:
    // The base fixture goes first because the scene handed to the fresh screen stack comes from
    // it. The logs are emptied before a test body runs, so the steps and notices it reads are its
    // own.
    void SetUp() override {
        LoginFixture::SetUp();
        StartupLog::Clear();
        StartupNotice::Clear();
        Game::Reset();
        // The launch opens the settings itself, as a new process does.
        GameSettings::Shutdown();
        UseFreshScreenStack(scene());
    }

    // Timers aimed at the delegate are removed while it still exists, since the scheduler keeps
    // the raw target pointer and a later frame would call into a destroyed object. The check for
    // null covers tests that never call Launch. The base teardown runs last because the lines
    // above it still use the director it provides.
    void TearDown() override {
        if (app) director()->getScheduler()->unscheduleAllForTarget(app.get());
        app.reset();
        GameView::sharedView()->Reset();
        AssetManager::sharedAssetManager()->Reset();
        StartupNotice::Clear();
        // A static string read by the launch: an URL left from one test would open a screen in the
        // next launch.
        TRQBridgeAppToGame::pendingGameURL.clear();
        cocos2d::DisplayLink::destroy();
        Game::Reset();
        LoginFixture::TearDown();
    }

    // The delegate is stored in the fixture so that it outlives this call and is there for the
    // frames stepped afterwards. The controller lasts only for the call; the foreground test
    // simply makes another one.
    void Launch() {
        app = std::make_unique<AppDelegate>();
        AppController controller;
        // The options are empty, and the callback hands over the fixture's own GL view, so the
        // launch draws where readFrame and tap work.
        launched = controller.didFinishLaunching({}, [this]() -> cocos2d::GLView* { return glView(); });
    }

    // Gives null both when no node is current and when the current node is not an AbstractScreen.
    // Callers cast the result again to the screen they expect, and one check for null then covers
    // all these cases.
    AbstractScreen* TopScreen() const {
        return dynamic_cast<AbstractScreen*>(NavigationController::sharedController()->getCurrentNode());
    }

    // Null until Launch runs, and for the whole test where the view is started directly.
    std::unique_ptr<AppDelegate> app;
    // Starts as false, so a check for true also fails when Launch was not called.
    bool launched = false;
};

std::vector<std::string> ExpectedLaunchOrder() {
    return {"0 model factories",
            "0 game controller",
            "2.1 context attributes",
            "2.2 window and view",
            "2.3 launch options",
            "2.4 one touch at a time",
            "2.5 root view controller",
            "2.6 engine view",
            "2.7 social launch hook",
            "2.8 crash kit",
            "2.9 run",
            "3.1 launch time",
            "3.2 social plug-in",
            "3.3 GL view",
            "3.4 frame interval",
            "3.5 design resolution",
            "3.6 frame size",
            "3.7 tablet flags",
            "3.8 sprite folder and scale",
            "3.9 sprite sheets",
            "3.10 search paths",
            "3.11 colour scene",
            "3.12 Game::Init",
            "Game::Init 1 keep screen on",
            "Game::Init 2 stage arrays",
            "Game::Init 3 utilities and reachability",
            "Game::Init 4 native share and permissions",
            "Game::Init 5 game-server client",
            "Game::Init 6 display settings",
            "Game::Init 7 player id event",
            "Game::Init 8 settings",
            "Game::Init 9 analytics tracker",
            "Game::Init 10 accounts",
            "Game::Init 11 fonts",
            "Game::Init 12 downloads, notifications and dictionaries",
            "Game::Init 13 images, login, configuration downloads and game service",
            "Game::Init 14 language",
            "Game::Init 15 sounds",
            "Game::Init 16 report stages",
            "3.13 view scales",
            "3.14 game view and launch",
            "3.15 login timer",
            "3.16 launch done",
            "2.10 launched"};
}

TEST_F(AppStartupTest, LaunchRunsEveryStepInItsFixedOrderAndLoginComesTwoSecondsLater) {
    Launch();
    EXPECT_TRUE(launched);
    EXPECT_EQ(StartupLog::Steps(), ExpectedLaunchOrder());

    // 119 frames of 1/60 s: the login timer has not fired.
    for (int i = 0; i < 119; ++i) stepFrame();
    EXPECT_NE(Board()->getState(), GameboardModel::STATE_LOGIN);
    EXPECT_EQ(StartupLog::Steps().back(), "2.10 launched");
    // 119 frames make 1.983 s, just short of the two seconds. Two more bring it to 121 frames, or
    // 2.017 s, which is past the mark even if rounding of the summed frame times leaves frame 120
    // slightly below it.
    stepFrame();
    stepFrame();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
    EXPECT_EQ(StartupLog::Steps().back(), "4 login");
    EXPECT_TRUE(SpinnerShown());
    EXPECT_EQ(SpinnerText(), Text("server_status.login"));
    // Another 240 frames are four seconds, room for two more periods of the timer. One login step
    // and one server time request at the end show that it fired once and did not repeat.
    for (int i = 0; i < 240; ++i) stepFrame();
    EXPECT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("mobile_controller/server_time"), 1);
    EXPECT_EQ(std::count(StartupLog::Steps().begin(), StartupLog::Steps().end(), "4 login"), 1);
}

TEST_F(AppStartupTest, LoadStagesAreReportedOnlyOnLaunchesAfterAFirstLogin) {
    Launch();
    // No user id was stored before this launch, so nothing is logged, although the number of
    // stages is already set.
    EXPECT_EQ(LoggedCount("load_time", "splashscreen"), 0);
    ASSERT_EQ(Game::GetLoadSize(), 5);

    // The fixture is taken down and set up by hand to get a second launch within one test. The
    // calls stay in pairs, because the framework's own TearDown at the end closes this second
    // SetUp.
    TearDown();
    SetUp();
    // The id is written between SetUp and Launch and the settings are closed again, so the launch
    // has to read it back from the store as a returning player's would. A non-zero id is what sets
    // this launch apart from the first.
    GameSettings::Init();
    GameSettings::SetMobileUserID(42);
    GameSettings::Shutdown();
    // Drops what was counted before this point, leaving the second launch's entries alone in the
    // list.
    XTracker::GetTracker()->ClearLoggedCounts();
    Launch();
    std::vector<std::string> stages;
    // Stage names are gathered in the order they were logged, so the comparison below checks the
    // sequence as well as the five names.
    for (const auto& call : XTracker::GetTracker()->GetLoggedCounts()) {
        if (call.counter == "load_time" && call.kingdom == "splashscreen") stages.push_back(call.phylum);
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"network", "managers", "initfont", "inits1", "finish"}));
}

TEST_F(AppStartupTest, TheGameSceneShowsTheBackgroundAndTitleBarAboveTheColourScene) {
    Launch();
    stepFrame();
    ASSERT_NE(GameView::sharedView()->scene, nullptr);
    EXPECT_EQ(director()->getRunningScene(), GameView::sharedView()->scene);
    const cctest::RgbaImage frame = readFrame();
    // The scribble background's deep blue paper fills the middle (darker than the colour scene's
    // blue, 26, 142, 209); the title bar's blue the top rows.
    const uint8_t* middle = pixel(frame, 20, 150);
    // Green tells the two scenes apart: the colour scene has 142 there, above the limit of 125.
    // The lower limit on blue in the next check rules out a frame that is merely black.
    EXPECT_LT(middle[1], 125);
    EXPECT_GT(middle[2], 130);
    // Rows count from the bottom of the image, so height - 3 lies in the third row from the top.
    const uint8_t* top = pixel(frame, 5, frame.height - 3);
    EXPECT_LT(top[0], 80);
    EXPECT_GT(top[2], 150);
    // No notice means the launch found the art it looked for, so the pixels above do not come from
    // a scene with gaps.
    EXPECT_TRUE(StartupNotice::Messages().empty());
}

TEST_F(AppStartupTest, AtContentScaleTwoPointOneTheAtlasesLoadBackgroundFirst) {
    Launch();
    // The launch works this factor out itself. The next line sets the rounded value outright, so
    // that the direct call to loadAssets picks its atlases from a known number.
    EXPECT_NEAR(director()->getContentScaleFactor(), 2.1333f, 1e-4f);
    director()->setContentScaleFactor(2.1333f);
    AssetManager::sharedAssetManager()->loadAssets(nullptr);
    // Comparing vectors fixes the order too: the background atlas has to come before the user
    // interface one.
    EXPECT_EQ(AssetManager::sharedAssetManager()->getLoadedAtlases(),
              (std::vector<std::string>{"BGAtlas-hd.plist", "UIAtlas-hd.plist"}));
    // The factor belongs to the shared director and would otherwise carry over into later tests.
    director()->setContentScaleFactor(1.0f);
}

// The device kind and model text set the tablet flags the layouts read.
struct TabletCase {
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters and digits.
    const char* name;
    const char* kind;
    const char* model;
    bool isTablet;
    bool isOldTablet;
};

class TabletFlagsTest : public AppStartupTest, public ::testing::WithParamInterface<TabletCase> {
protected:
    // The flags are static and the base teardown does not touch them. Without this, a tablet case
    // would leave its flags set for whatever test runs next.
    void TearDown() override {
        DisplaySettings::isIPad = false;
        DisplaySettings::isIPad2Or3 = false;
        AppStartupTest::TearDown();
    }
};

TEST_P(TabletFlagsTest, TheModelTextSetsTheFlags) {
    // Cleared first, so a flag found true afterwards was set by this launch.
    DisplaySettings::isIPad = false;
    DisplaySettings::isIPad2Or3 = false;
    // Both variables have to be in place while Launch runs, which is why these objects live to the
    // end of the test body.
    ScopedEnv kind("CC_DEVICE_KIND", GetParam().kind);
    ScopedEnv model("CC_DEVICE_MODEL", GetParam().model);
    Launch();
    EXPECT_EQ(DisplaySettings::isIPad, GetParam().isTablet);
    EXPECT_EQ(DisplaySettings::isIPad2Or3, GetParam().isOldTablet);
}

// The kind decides first and the model only refines it: "iPad2,1" with the kind "phone" sets
// neither flag, while "iPad2,5" with the kind "tablet" sets both. A tablet with "iPad6,11" gets
// the first flag but not the second.
const TabletCase kTabletCases[] = {
    {"Phone", "phone", "iPhone9,1", false, false},
    {"PhoneNamedLikeAnOldTablet", "phone", "iPad2,1", false, false},
    {"SecondTablet", "tablet", "iPad2,5", true, true},
    {"ThirdTablet", "tablet", "iPad3,4", true, true},
    {"NewerTablet", "tablet", "iPad6,11", true, false},
};
INSTANTIATE_TEST_SUITE_P(Models, TabletFlagsTest, ::testing::ValuesIn(kTabletCases),
                         [](const ::testing::TestParamInfo<TabletCase>& info) {
                             // Names the cases by their text in place of the default index, so a
                             // failing run says which device it was.
                             return std::string(info.param.name);
                         });

TEST_F(AppStartupTest, TheBombShopRunsStateTwentyOne) {
    Launch();
    // The cast gives null when the state has no controller and also when it has one of another
    // type, so this single check covers both.
    EXPECT_NE(dynamic_cast<BombShopController*>(Board()->getController(GameboardModel::STATE_BOMB_SHOP)),
              nullptr);
}

// The send question of the drawing board, as launched: a typed comment lands in the active game's
// own slot when the drawing is sent.
TEST_F(AppStartupTest, TheSendQuestionWritesItsCommentIntoTheActiveGame) {
    Launch();
    // The game scene takes over from the colour scene on the first frame.
    stepFrame();
    const uint64_t me = GameSettings::GetMobileUserID();
    // The pointer is used after the game is added to the list and is not deleted here. The key
    // starts with the player's id: for id 42 it would be "42:game_sent".
    auto* game = new GameData();
    game->SetGameKey(std::to_string(me) + ":game_sent");
    // The local player takes the second slot on purpose. Code that always wrote to the first slot
    // would put the comment on user 77, and the two checks at the end would show it.
    game->GetUser(1).UserID = 77;
    game->GetUser(2).UserID = me;
    GameDataManager::GetInstance()->AddNewGameToList(game);
    // The popup is given no game, so the active id is what leads the comment to this record. It
    // has to be set before the drawing is sent.
    GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
    auto* popup = DrawingSendConfirmationPopup::create();
    ASSERT_NE(popup, nullptr);
    director()->getRunningScene()->addChild(popup, 50);
    // Takes the place of typing in the message box. The popup must already exist to hear it, and
    // the event is a local object, so it is only good for the length of the FireEvent call.
    MessageSendEvent typed("nice one");
    EventManager::GetInstance()->FireEvent<MessageSendEvent>(&typed);
    for (int i = 0; i < 12; ++i) stepFrame();
    cocos2d::Node* send = popup->getSendButton();
    // Half the content size is the button's middle in its own coordinates, counted from its lower
    // left corner: a button of 100 by 40 gives (50, 20). The conversion then yields the point on
    // screen to tap, wherever the popup has been placed after the twelve frames.
    const cocos2d::Vec2 centre = send->convertToWorldSpace(
        cocos2d::Vec2(send->getContentSize().width / 2, send->getContentSize().height / 2));
    tap(centre.x, centre.y);
    stepFrame();
    EXPECT_EQ(game->GetUser(2).LastDrawComment, "nice one");
    EXPECT_EQ(game->GetUser(1).LastDrawComment, "");
    // The active id and the links are shared by the whole process, so both go back to their empty
    // values for the next test.
    GameDataManager::GetInstance()->SetActiveGameID("");
    DrawingSendConfirmationPopup::GetLinks() = DrawingSendConfirmationPopup::Links();
}

// A game record names its players by id; as launched, the opponent's slot leads to the user registry's
// record, which the arrival of the opponent's move needs to tell the main screen.
TEST_F(AppStartupTest, AGameFindsItsOpponentsRecordInTheUserRegistry) {
    Launch();
    stepFrame();
    const uint64_t me = GameSettings::GetMobileUserID();
    // The id is taken relative to the player's own, so the two can never be equal. The record has
    // to be in the registry before the game is asked for it.
    UserData* opponent = UserManager::GetInstance()->LoadUserData(me + 41);
    ASSERT_NE(opponent, nullptr);
    GameData game;
    game.SetGameKey(std::to_string(me) + ":game_opponent");
    game.GetUser(1).UserID = me;
    game.GetUser(2).UserID = me + 41;
    // Pointers are compared: the game must hand out the registry's own record, not a copy with the
    // same id.
    EXPECT_EQ(game.GetNonLocalPlayer(), opponent);
    GameData::GetLinks() = GameData::Links();
}

TEST_F(AppStartupTest, ForegroundWhileLoggedOutFiresOneEventAndRefreshesNoQueue) {
    Launch();
    // Counts the events it receives. It lives on the stack, so it has to be unregistered before
    // the test ends, or the event manager would keep a pointer to a dead object.
    struct Counter {
        int count = 0;
        void On(AppWillEnterForegroundEvent*) { ++count; }
    } counter;
    EventManager::GetInstance()->RegisterForEvent(&counter, &Counter::On);
    // Requests made by the launch are forgotten here, so the count at the end is about the
    // foreground call alone.
    server->ClearReceived();
    // The test means something only while logged out; it stops here if the launch has already
    // logged someone in.
    ASSERT_FALSE(GameSettings::GetIsLoggedIn());
    AppController().willEnterForeground();
    EventManager::GetInstance()->UnRegisterForEvent(&counter, &Counter::On);
    // Waits for the requests under way before looking for none, since one still travelling would
    // not be counted yet.
    EXPECT_TRUE(AwaitIdle());
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(Received("commandqueue"), 0);
}

TEST_F(AppStartupTest, AMissingBackgroundFrameIsToldOnScreenInsteadOfCrashing) {
    // The fixture loads the user-interface sheets only: the background atlas is missing.
    ASSERT_EQ(cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("background_scribble.png"),
              nullptr);
    // There is no launch in this test, so the settings and the texts are loaded by hand before the
    // view starts.
    GameSettings::Init();
    LocalizationManager::GetInstance()->LoadLanguage("en_us");
    GameView::sharedView()->start();
    // The view must finish starting despite the missing frame. Only then do the checks on the
    // notice and on its node in the scene make sense.
    ASSERT_TRUE(GameView::sharedView()->getIsStarted());
    ASSERT_FALSE(StartupNotice::Messages().empty());
    EXPECT_NE(StartupNotice::Messages().front().find("background_scribble.png"), std::string::npos);
    EXPECT_NE(GameView::sharedView()->scene->getChildByName(StartupNotice::kNodeName), nullptr);
}

// Looks for a part of any collected message, so callers need not know the full wording or how many
// notices came before. With no messages the answer is false.
bool StripSays(const std::string& words) {
    for (const std::string& message : StartupNotice::Messages()) {
        if (message.find(words) != std::string::npos) return true;
    }
    return false;
}

// A sheet whose picture is not in the bundle: the launch goes on and the strip names the picture.
TEST_F(AppStartupTest, AMissingSheetPictureIsToldOnTheStrip) {
    auto* files = cocos2d::FileUtils::getInstance();
    const std::string sheet = "SpriteSheets/768x1024/UI.plist";
    std::string text = files->getStringFromFile(sheet);
    // Stops the test if the sheet no longer names its picture this way, as the loop below would
    // then change nothing.
    ASSERT_NE(text.find(">UI.png<"), std::string::npos);
    // The brackets limit the match to a whole value, which is eight characters long with them. The
    // new text does not contain the old one, so searching on from the same position finds the next
    // place and the loop ends.
    for (size_t at = text.find(">UI.png<"); at != std::string::npos; at = text.find(">UI.png<", at)) {
        text.replace(at, 8, ">UI-gone.png<");
    }
    cctest::TempFolder bundle;
    bundle.write(sheet, text);
    std::vector<std::string> paths = files->getSearchPaths();
    // The folder goes to the front so that the changed sheet is found before the real one, while
    // other files are still found through the paths behind it. This has to happen before Launch
    // loads the sheets.
    paths.insert(paths.begin(), bundle.path());
    files->setSearchPaths(paths);
    Launch();
    stepFrame();
    EXPECT_TRUE(launched);
    EXPECT_TRUE(StripSays("A game file is missing: SpriteSheets/768x1024/UI-gone.png"));
    EXPECT_NE(GameView::sharedView()->scene->getChildByName(StartupNotice::kNodeName), nullptr);
    EXPECT_EQ(director()->getRunningScene(), GameView::sharedView()->scene);
}

// Every sheet of the bundle a launch may load, whatever scale the window picks: the sprite sheets of
// both folders and each size's atlases of the user interface.
std::vector<std::string> EverySheetOfTheBundle() {
    // Gives 16 names: four sheets in each of two folders, then eight atlases. Whether a file
    // exists is not checked here; the caller does that.
    std::vector<std::string> sheets;
    for (const char* folder : {"SpriteSheets/768x1024/", "SpriteSheets/1536x2048/"}) {
        for (const char* sheet : {"UI.plist", "more_ui.plist", "LoadScreen.plist", "Graphic.plist"})
            sheets.push_back(std::string(folder) + sheet);
    }
    for (const char* atlas : {"UIAtlas.plist", "UIAtlas-hd.plist", "UIAtlas-ipad.plist", "UIAtlas-ipadhd.plist",
                              "UIAtlas1-ipadhd.plist", "UIAtlas2-ipadhd.plist", "UIAtlas3-ipadhd.plist",
                              "UIAtlas4-ipadhd.plist"})
        sheets.push_back(atlas);
    return sheets;
}

// A bundle whose sheets, at every size, lack the bars', the boxes', the spinners' and the loading
// overlay's frames: the launch goes on to the login with a placeholder for each (the bars keep their
// places, the game scene runs), the bars, boxes and spinners of the later screens build over the same
// damaged bundle, and the log names each missing frame in one line, however many ask for it.
TEST_F(AppStartupTest, ALaunchWithoutTheBarsAndSpinnersFramesGoesOnAndNamesEachFrameOnce) {
    const std::vector<std::string> removed = {
        "topbar_stretcher2.png",   "infobar_stretcher.png",       "kvt_logo.png",
        "loading_pencil.png",      "loading_scribble.png",        "loading_spinner.png",
        "GREY_BAR_BIG_side.png",   "GREY_CIRCLE_BIG.png",         "stretcher_blue_grad_top.png",
        "bg_arrow_white.png",      "tooltip-bubble_final.png",    "fill_rect.png",
        "UIAtlas/NavBar-Bg.png",   "UIAtlas/StatusBox-Bg.png",    "UIAtlas/NavInfoBarIcon-Coin.png",
        "UIAtlas/NavBarButton-Back-Normal.png", "UIAtlas/NavBarRibbon-Game.png",
        "UIAtlas/ResultsGameLoss-Bg.png"};
    auto* files = cocos2d::FileUtils::getInstance();
    // Maps the path of a sheet to its text, so that all the removals are made in memory and each
    // file is written once.
    std::map<std::string, std::string> sheets;
    for (const std::string& sheet : EverySheetOfTheBundle()) {
        if (files->isFileExist(sheet)) sheets[sheet] = files->getStringFromFile(sheet);
    }
    for (const std::string& frame : removed) {
        int copies = 0;
        for (auto& [sheet, text] : sheets) {
            const size_t at = text.find("<key>" + frame + "</key>");
            if (at == std::string::npos) continue;
            // Takes out the key's line together with its line break. With the key at 100 and the
            // break at 130, the length is 130 + 1 - 100 = 31 characters. The frame's data stays in
            // the sheet, but no longer under this name.
            text.erase(at, text.find('\n', at) + 1 - at);
            ++copies;
        }
        // A misspelt name would be in no sheet, and removing it would prove nothing about the
        // bundle.
        ASSERT_GT(copies, 0) << frame << " is in no sheet of the bundle";
    }
    cctest::TempFolder bundle;
    for (const auto& [sheet, text] : sheets) bundle.write(sheet, text);
    std::vector<std::string> paths = files->getSearchPaths();
    paths.insert(paths.begin(), bundle.path());
    files->setSearchPaths(paths);
    // The launch loads the sheets itself, from the damaged bundle, and builds its own overlay.
    cocos2d::SpriteFrameCache::destroyInstance();
    Spinner::DestroyInstance();

    // Capturing starts before the launch and ends after the last bar is built, because a frame may
    // be asked for at any point between and its line must be counted over the whole span.
    testing::internal::CaptureStdout();
    Launch();
    // Past the login's start, which shows the loading overlay over the login screen.
    for (int i = 0; i < 200; ++i) stepFrame();
    Spinner::GetInstance()->ShowSpinner("", false);
    // The bars of the later screens: the timed mode's progress, the drawing board's and the milestones'.
    cocos2d::Scene* running = director()->getRunningScene();
    running->addChild(ProgressBarV2::create(1, 2, {0, 1}, {}, 200, cocos2d::Color4B::RED));
    running->addChild(DrawingTitleBar::create());
    // Of these two pictures only the white arrow is on the removed list.
    running->addChild(NoAdsProgressBar::create("bg_arrow_white.png", "bg_arrow_green.png",
                                               cocos2d::Rect(16, 0, 3, 55), cocos2d::Rect(16, 0, 3, 55),
                                               cocos2d::Color3B::WHITE, cocos2d::Color3B::WHITE, 0));
    // The navigation bar, the status box, the balance bar, the hint bubble and the pulled list's header.
    running->addChild(NavigationTopBar::create());
    running->addChild(NavigationController::getDefaultBackButton());
    running->addChild(StatusBoxLayer::create());
    running->addChild(BalanceInfoBar::create());
    running->addChild(Tooltip::create(100));
    running->addChild(RefreshMenu::create());
    // The board's ribbon and the blocker a board puts over itself.
    running->addChild(NavBarRibbon::create());
    running->addChild(BlockerNode::create("UIAtlas/ResultsGameLoss-Bg.png", cocos2d::Size::ZERO, 1));
    stepFrame();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(launched);
    EXPECT_EQ(director()->getRunningScene(), GameView::sharedView()->scene);
    for (const std::string& frame : removed) {
        const std::string line = "sprite frame '" + frame + "' is missing; a placeholder stands in";
        // The second search starts one character after the first hit, so a repeated line is found.
        // When there is no hit, at + 1 wraps round to 0 and the second search finds nothing
        // either, so only the first check fails.
        const size_t at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "told twice: " << frame;
    }
    // The overlay was built from placeholders; dropping it makes later tests build their own.
    Spinner::GetInstance()->HideSpinner();
    Spinner::DestroyInstance();
}

// The strings file missing or damaged, in a process that has no texts yet: the strip tells it in words,
// not by the names of texts that cannot be looked up.
struct StringsFileCase {
    const char* name;
    // What the bundle holds at the strings file's place; null for nothing.
    const char* content;
    // A part of the expected notice, looked up with StripSays.
    const char* told;
};

// The missing file is told by its relative path, so the text can be given from its start. The
// damaged one is told with the folder it was found in, which is a temporary one, so the expected
// text begins at the slash after it. Its content is JSON that breaks off before the value.
const StringsFileCase kStringsFileCases[] = {
    {"Missing", nullptr, "The text file translation/en_US/strings.json is missing or damaged"},
    {"Damaged", "{\"menu\": ", "/translation/en_US/strings.json is missing or damaged"},
};

class StringsFileTest : public AppStartupTest, public ::testing::WithParamInterface<StringsFileCase> {};

TEST_P(StringsFileTest, TheStripTellsItInWords) {
    auto* files = static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance());
    // Root and search paths are both saved, because both are changed below: with either one left
    // in place the real strings file could still be found.
    const std::string root = files->getResourceRootPath();
    const std::vector<std::string> paths = files->getSearchPaths();
    cctest::TempFolder bundle;
    if (GetParam().content != nullptr) bundle.write("translation/en_US/strings.json", GetParam().content);
    files->setResourceRootPath(bundle.path());
    files->setSearchPaths({});
    // Texts loaded by earlier tests would still answer lookups, so the table is emptied to match a
    // new process.
    LocalizationManager::GetInstance()->GetStringTable().Clear();
    LocalizationManager::GetInstance()->LoadLanguage("en_us");
    // Put back before the view starts, so the art is found as usual and the strings file is the
    // only thing that went wrong.
    files->setResourceRootPath(root);
    files->setSearchPaths(paths);

    GameSettings::Init();
    GameView::sharedView()->start();
    EXPECT_TRUE(StripSays(GetParam().told))
        << (StartupNotice::Messages().empty() ? "" : StartupNotice::Messages().front());
    // A text that cannot be looked up would appear as its key, and this is how such a key begins.
    EXPECT_FALSE(StripSays("startup."));
    EXPECT_NE(GameView::sharedView()->scene->getChildByName(StartupNotice::kNodeName), nullptr);
    // Loads the real texts again for the tests that follow, now that the paths are restored.
    LocalizationManager::GetInstance()->LoadLanguage("en_us");
}

INSTANTIATE_TEST_SUITE_P(Bundles, StringsFileTest, ::testing::ValuesIn(kStringsFileCases),
                         [](const ::testing::TestParamInfo<StringsFileCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AppStartupTest, StartingTheViewTwiceBuildsOneScene) {
    GameSettings::Init();
    GameView* view = GameView::sharedView();
    view->start();
    cocos2d::Scene* first = view->scene;
    // Taken between the two starts: a second start that added its layers again would keep the
    // scene but raise this number.
    const size_t children = first->getChildrenCount();
    view->start();
    EXPECT_EQ(view->scene, first);
    EXPECT_EQ(first->getChildrenCount(), children);
}

TEST_F(AppStartupTest, TheDrawingAreaIsCappedByTheScreensAspectRatio) {
    GameSettings::Init();
    const cocos2d::Size visible = ViewMetrics::_visibleSize;
    const float ratio = DisplaySettings::DrawingScreenAspectRatio;
    // A width of 320 at a ratio of 1.2 allows a height of 320 * 1.2 = 384. The screen's 568 is
    // more than that, so the cap is what decides the result.
    ViewMetrics::_visibleSize = cocos2d::Size(320, 568);
    DisplaySettings::DrawingScreenAspectRatio = 1.2f;
    GameView::sharedView()->start();
    // Restored straight after the start and ahead of the assertion, which leaves the test on
    // failure and would otherwise skip these lines.
    ViewMetrics::_visibleSize = visible;
    DisplaySettings::DrawingScreenAspectRatio = ratio;
    ASSERT_NE(GameView::sharedView()->drawingArea, nullptr);
    EXPECT_EQ(GameView::sharedView()->drawingArea->getContentSize(), cocos2d::Size(320, 384));
}

TEST_F(AppStartupTest, GameURLsOpenTheirBoardsAndABadIdShowsTheBlankScreen) {
    Launch();
    GameController* controller = GameController::sharedController();

    controller->processGameURL("match/abc123");
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_WORD_SELECT);
    // The board must have been entered with a history, so that there is a state to go back to.
    ASSERT_FALSE(Board()->getStateHistory().empty());

    controller->processGameURL("create/17");
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_FREE_DRAW);

    // Both bad ids are compared with this state: "17x" has a letter after its digits, and the
    // other hides a path with slashes behind percent codes. The board's state stays as it was
    // while the screen on top changes.
    const GameboardModel::State before = Board()->getState();
    controller->processGameURL("create/17x");
    controller->processGameURL("match/..%2F..%2Fetc");
    EXPECT_EQ(Board()->getState(), before);
    for (int i = 0; i < 3; ++i) stepFrame();
    EXPECT_NE(dynamic_cast<BlankScreen*>(TopScreen()), nullptr);
}

TEST_F(AppStartupTest, APendingDebugURLOpensTheBridgeTestPanel) {
    // Has to be set before the launch, which takes the URL and leaves the string empty.
    TRQBridgeAppToGame::pendingGameURL = "debug";
    Launch();
    EXPECT_TRUE(TRQBridgeAppToGame::pendingGameURL.empty());
    for (int i = 0; i < 3; ++i) stepFrame();
    auto* panel = dynamic_cast<BridgeTestPanel*>(TopScreen());
    ASSERT_NE(panel, nullptr);
    // Asserted before the buttons are read, and the test for free draw relies on the same number
    // when it takes the button at index 8.
    ASSERT_EQ(panel->getButtons().size(), 9u);
    std::vector<std::string> labels;
    for (cocos2d::Node* button : panel->getButtons()) {
        auto* control = static_cast<cocos2d::extension::ControlButton*>(button);
        auto* label = dynamic_cast<cocos2d::LabelTTF*>(control->getTitleLabel());
        // A button without a text label adds an empty string, so the comparison fails with a
        // readable list instead of a crash.
        labels.push_back(label != nullptr ? label->getString() : "");
    }
    EXPECT_EQ(labels, std::vector<std::string>(std::begin(BridgeTestPanel::kLabels),
                                               std::end(BridgeTestPanel::kLabels)));
    // The title stands above the first button.
    EXPECT_GT(panel->getMenu()->getChildren().at(0)->getPositionY(),
              panel->getButtons().front()->getPositionY());
}

TEST_F(AppStartupTest, FreeDrawFromTheBridgePanelEntersDrawingWithHistoryAlsoAfterReEntry) {
    TRQBridgeAppToGame::pendingGameURL = "debug";
    Launch();
    for (int i = 0; i < 3; ++i) stepFrame();
    for (int entry = 0; entry < 2; ++entry) {
        auto* panel = dynamic_cast<BridgeTestPanel*>(TopScreen());
        ASSERT_NE(panel, nullptr);
        // Read again in each pass, because the press in the pass before has moved the board to
        // another state.
        const GameboardModel::State before = Board()->getState();
        // Index 8 is the last of the nine buttons. The handler is called directly with the event
        // of a finished touch, so the button's place on screen does not matter.
        panel->onButtonPressed(panel->getButtons().at(8),
                               cocos2d::extension::Control::EventType::TOUCH_UP_INSIDE);
        EXPECT_EQ(Board()->getState(), GameboardModel::STATE_DRAWING);
        // Asserted first, since taking the last element of an empty history is undefined.
        ASSERT_FALSE(Board()->getStateHistory().empty());
        EXPECT_EQ(Board()->getStateHistory().back(), before);
        // The drawing screen slides in; then leave and enter the panel again: its new buttons act as before.
        for (int i = 0; i < 60; ++i) stepFrame();
        // The blank screen comes between so that the panel is really left. The next pass then
        // fetches the panel from the top again and does not reuse the old pointer.
        ScreenManager::sharedManager()->setScreen(ScreenID::BLANK, false);
        for (int i = 0; i < 3; ++i) stepFrame();
        ScreenManager::sharedManager()->setScreen(ScreenID::BRIDGE_TEST_PANEL, false);
        for (int i = 0; i < 3; ++i) stepFrame();
    }
}

}  // namespace
}  // namespace gametest
