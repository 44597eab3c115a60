// The Linux launch code. It starts the loopback game server beside the game (unless told where a
// server runs), then does what the phone's application controller does when the application has
// finished launching: makes the GL surface view with the formats the application asks for, with one
// touch at a time, wraps it in the engine's GL view, hands that to the director and runs the
// application; then it runs the display link until the director ends, and stops the server.
//
// Without a display the surface is headless: the program runs as it would in a window and writes a
// screenshot of the frame once a second (and of the last frame) to the path it prints. Under a display
// the mouse is the finger and Escape the phone's back key. A line on the output tells when the main
// screen is first usable.
//
// Environment:
//   CC_MAX_FRAMES=n       end after n frames (scripted runs)
//   CC_SCREENSHOT=path    where a headless run writes its screenshot
//   CC_GL_BACKEND=name    "headless" or "sdl" instead of choosing by display presence
//   CC_SCREEN_SIZE=WxH    the screen in pixels (default 960x640)
//   CC_DATA_DIR=path      the writable folder (settings, downloads); one game at a time plays on it
//   CC_SERVER_MAIN_URL    a running game server; without it a server is started as a child
//   CC_SERVER_DIR=path    the child server's folder: database, log, URL file and lock; a game that finds
//                         the folder taken plays against the server already running there
//   CC_SERVER_PROGRAM     the server program (default: the build's tools/gameserver/gameserver)
//   CC_SERVER_CHALLENGE=path  the weekly challenge folder the child server offers (none: timed mode off)
//   CC_GAME_URL=url       a game URL to open once the game view has started
//   CC_RANDOM_SEED=n      seeds the engine's random engine and the word offers
//   CC_PLAYER_NAME=name   a first run without a stored account signs up under this name
//   CC_PUSH_PERMISSION    the player's answer when asked to allow notifications: ask (granted), refuse,
//                         allowed (before any question); kept in the data folder
//   CC_PUSH_POLL=s        seconds between two fetches of the pushes that reached this device (default 5)
//   CC_STORE=answer       the local store's answer to a purchase: complete (default), refuse, cancel
//   CC_STORE_DELAY=s      seconds of game time the local store takes to answer (default 1)
//   CC_OPEN_NOTIFICATION=name  starts as if the pending local notification of that name was tapped
//   CC_SIGN_UP=way        how that first run signs up on the login screen: "email" (the default with a
//                         name), "social", "guest" or "none" (by hand)
//   CC_LOG_OUT=once       once the main screen is usable and the device has fetched its waiting pushes,
//                         the player logs out by taps (settings, Account, Log out, Yes); with
//                         CC_PLAYER_NAME the next account then signs up. "none" (the default): never
//   CC_GRAPH_URL=url      the loopback social network (default: the child server's base + "graph");
//                         unset with a given server: every social login is cancelled
//   CC_SOCIAL_USER=login  the social network's test user a social login logs in as ("player2")
//   CC_EDITION=free       plays the free edition (any other value: the paid one)
//   CC_SHARE_SHEET=answer the share sheet stand-in's answer: complete (default), cancel, unavailable,
//                         or ask (a placeholder sheet of made-up activities); a completed share's
//                         activity, items and link are added to shared-links.txt in the data folder
//   CC_ADS=answer         the stand-in ads' answer: complete (default), skip, fail, nofill, or per kind
//                         ("video=skip,launch=nofill"); CC_ADS_LOAD_SECONDS (1), CC_ADS_SECONDS (3)
//   CC_PHOTOS=answer      the photo permission: granted (default), denied, ask, ask-allow, ask-deny
//   CC_GAME_CENTER=answer the game service's sign-in: signed-in (default), fail, ask
//   CC_INVITE_LINK=link   a first run starts as if installed from this invite link ("…label=<id>" or an id)

#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "AppController.h"
#include "AppDelegate.h"
#include "DevicePushSource.h"
#include "FirstRunSignUp.h"
#include "GameSettings.h"
#include "Helpers/TRQBridgeAppToGame.h"
#include "MainScene.h"
#include "NativeShare.h"
#include "PermissionRequester.h"
#include "PlatformStore.h"
#include "PlayerFolderLock.h"
#include "ScriptedLogout.h"
#include "ServerChild.h"
#include "ServerWatch.h"
#include "StandInAds.h"
#include "StartupNotice.h"
#include "XTracker.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/RandomHelper.h"
#include "game/model/Model.h"
#include "game/model/WordOfferRandom.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/Application.h"
#include "platform/GLView.h"
#include "platform/LocalNotificationService.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/RemoteNotificationServiceLinux.h"

USING_NS_CC;

namespace {

constexpr unsigned int kScreenshotEveryFrames = 60;
// Printed once, with the frame count, when the main screen is first usable; scripts and the start-up
// benchmark wait for it.
constexpr const char* kMainScreenLine = "Main screen usable at frame";
constexpr int kDefaultScreenWidth = 960;
constexpr int kDefaultScreenHeight = 640;

const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// 0 when unset; -1 when not a positive number.
long frameLimit() {
    const char* text = std::getenv("CC_MAX_FRAMES");
    if (text == nullptr || text[0] == '\0') return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value <= 0) return -1;
    return value;
}

// A fresh private folder, so that nobody else's file can stand where the screenshot goes.
std::string defaultScreenshotPath() {
    std::string folder = "/tmp/drawguess-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) return "drawguess-screenshot.png";
    return folder + "/screenshot.png";
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // Written beside the target and renamed over it, so that a reader never sees half a file.
    const std::string partial = path + ".partial";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Volatile: a libpng error returns here by longjmp, past any register copy of it.
    volatile bool written = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            png_write_row(png, const_cast<png_bytep>(rgba.data() + static_cast<size_t>(y) * width * 4));
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace

// "WxH" in pixels; the default when unset or malformed.
Size screenSize() {
    int width = 0, height = 0;
    const char* text = setting("CC_SCREEN_SIZE");
    if (text != nullptr && std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0 &&
        width <= 16384 && height <= 16384) {
        return Size(static_cast<float>(width), static_cast<float>(height));
    }
    if (text != nullptr)
        std::fprintf(stderr, "CC_SCREEN_SIZE must be WIDTHxHEIGHT; using %dx%d\n", kDefaultScreenWidth,
                     kDefaultScreenHeight);
    return Size(kDefaultScreenWidth, kDefaultScreenHeight);
}

std::string folderOfProgram() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) return ".";
    const std::string path(buffer, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

// The writable folder must keep files, or nothing the player does survives the run. False when another
// game already plays on the folder.
bool useDataFolder(PlayerFolderLock& lock) {
    const char* folder = setting("CC_DATA_DIR");
    if (folder != nullptr) {
        std::string path = folder;
        if (path.back() != '/') path += '/';
        FileUtils::getInstance()->createDirectory(path);
        FileUtils::getInstance()->setWritablePath(path);
    }
    const std::string path = FileUtils::getInstance()->getWritablePath();
    if (!lock.Take(path)) {
        std::fprintf(
            stderr,
            "Another game is running on the player folder %s: one game per player folder (give another "
            "player its own, as make run PLAYER=2 does)\n",
            path.c_str());
        return false;
    }
    const std::string probe = path + ".write-probe";
    const bool writable = std::ofstream(probe).good();
    std::remove(probe.c_str());
    if (!writable) StartupNotice::Report("startup.data_folder_not_writable", "folder", path);
    return true;
}

// Points the game's five service addresses at one server.
void useServer(const std::string& base) {
    setenv("CC_SERVER_MAIN_URL", base.c_str(), 1);
    setenv("CC_SERVER_MOBILE_DATA_URL", base.c_str(), 1);
    setenv("CC_CONFIG_URL", (base + "drawguess").c_str(), 1);
    setenv("CC_STATIC_URL", (base + "drawguess").c_str(), 1);
    setenv("CC_DRAWINGS_URL", (base + "drawings").c_str(), 1);
    setenv("CC_TRACKING_URL", (base + "tracking/").c_str(), 1);
    setenv("CC_TRACKING_SCHEME", "http", 1);
    setenv("CC_GRAPH_URL", (base + "graph").c_str(), 0);
}

// Without an address given, a server of our own runs beside the game; a server that cannot be had
// leaves the game playing offline, with its login retrying. True when the game plays on the server of
// another game, which may end before this one.
bool startServer(ServerChild& child) {
    if (const char* given = setting("CC_SERVER_MAIN_URL")) {
        if (!ServerChild::IsReachable(given))
            StartupNotice::Report("startup.server_unreachable", "address", given);
        return false;
    }
    const std::string build = folderOfProgram() + "/..";
    const char* program = setting("CC_SERVER_PROGRAM");
    const std::string programPath = program ? program : build + "/tools/gameserver/gameserver";
    const char* folder = setting("CC_SERVER_DIR");
    const std::string folderPath = folder ? folder : build + "/play/server";
    FileUtils::getInstance()->createDirectory(folderPath + "/");
    switch (child.Start(programPath, folderPath)) {
        case ServerChild::Outcome::Started:
            std::printf("Game server at %s (log %s)\n", child.BaseURL().c_str(), child.LogPath().c_str());
            useServer(child.BaseURL());
            return false;
        case ServerChild::Outcome::Shared:
            std::printf("Game server of another game at %s (log %s)\n", child.BaseURL().c_str(),
                        child.LogPath().c_str());
            useServer(child.BaseURL());
            return true;
        case ServerChild::Outcome::ProgramMissing:
            StartupNotice::Report("startup.server_missing", "file", programPath);
            return false;
        case ServerChild::Outcome::NotListening:
            StartupNotice::Report("startup.server_unreachable", "address",
                                  "127.0.0.1 (see " + child.LogPath() + ")");
            return false;
    }
    return false;
}

// Every stand-in switch is read here, so that a bad value is told at start-up, not at its first use.
void readStandInSwitches() {
    StandInAds::ReadSwitches();
    PlatformStore::ReadSwitches();
    NativeShare::Init();
    PermissionRequester::Init();
}

void applySettings() {
    readStandInSwitches();
    if (const char* url = setting("CC_GAME_URL")) TRQBridgeAppToGame::pendingGameURL = url;
    if (const char* seed = setting("CC_RANDOM_SEED")) {
        RandomHelper::getEngine().seed(
            static_cast<std::mt19937::result_type>(std::strtoul(seed, nullptr, 10)));
        WordOfferRandom::FixSeed(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)));
        // What still draws from the C generator (tips, letter pools) follows the seed too.
        std::srand(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)));
    }
}

// The main screen has slid in and takes taps: the first screen a player can use after a login.
bool mainScreenUsable() {
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    if (board == nullptr || board->getState() != GameboardModel::STATE_MAIN) return false;
    ScreenManager* screens = ScreenManager::sharedManager();
    INavigationController* stack = screens->getNavController();
    return stack != nullptr && !stack->isBusy() && screens->pendingRequestCount() == 0 &&
           dynamic_cast<MainScene*>(stack->getCurrentNode()) != nullptr;
}

// At launch the device has shown what came due while the game was closed; a tapped one (named by
// CC_OPEN_NOTIFICATION) opens the game.
bool openedFromNotification(AppController::Payload* payload) {
    LocalNotificationService* device = LocalNotificationService::getInstance();
    LocalNotificationService::Notification notification;
    const char* name = setting("CC_OPEN_NOTIFICATION");
    const bool opened = name != nullptr && device->take(name, &notification);
    device->collectShownWhileClosed();
    if (!opened) return false;
    (*payload)["name"] = notification.name;
    if (!notification.data.empty()) (*payload)["data"] = notification.data;
    if (!notification.body.empty()) (*payload)["body"] = notification.body;
    (*payload)["fire_time"] = std::to_string(notification.fireTime);
    (*payload)["badge"] = std::to_string(notification.badge);
    return true;
}

// The child must not outlive the game whichever way the game ends.
ServerChild* runningServer = nullptr;

void stopServerAtExit() {
    if (runningServer != nullptr) runningServer->Stop();
}

// The game from launch to its end, with the server beside it; the exit status of the program.
int runGame(ServerChild& server) {
    AppDelegate app;
    Application::setBundleVersion(DRAWGUESS_VERSION);

    const long maxFrames = frameLimit();
    if (maxFrames < 0) {
        std::fprintf(stderr, "CC_MAX_FRAMES must be a positive number of frames\n");
        return 2;
    }

    PlayerFolderLock folderLock;
    if (!useDataFolder(folderLock)) return 1;
    const bool sharedServer = startServer(server);
    applySettings();

    GLContextProvider* provider = nullptr;
    AppController controller;
    RemoteNotificationServiceLinux pushes(
        RemoteNotificationServiceLinux::SettingsFromEnvironment(FileUtils::getInstance()->getWritablePath(),
                                                                [] { return GameSettings::GetInstallID(); }),
        DevicePushSource::Make());
    pushes.setDelegate(
        {[&controller](const std::string& token) { controller.didRegisterForRemoteNotifications(token); },
         [&controller](const std::string& error) {
             controller.didFailToRegisterForRemoteNotifications(error);
         },
         [&controller](const RemoteNotificationService::Payload& payload, bool foreground) {
             controller.didReceiveRemoteNotification(payload, foreground);
         }});
    RemoteNotificationService::setInstance(&pushes);
    AppController::Payload tapped;
    AppController::LaunchOptions options;
    if (openedFromNotification(&tapped)) options.localNotification = &tapped;
    const bool launched = controller.didFinishLaunching(options, [&provider]() -> GLView* {
        GLViewImpl::convertAttrs();
        const Size screen = screenSize();
        GLSurfaceView* surface =
            GLSurfaceView::create(Rect(0, 0, screen.width, screen.height), GLViewImpl::getPixelFormat(),
                                  GLViewImpl::getDepthFormat(), false, false, 0, "DrawGuess");
        if (surface == nullptr) return nullptr;
        surface->setMultipleTouchEnabled(false);
        provider = surface->getProvider();
        return GLViewImpl::createWithEAGLView(surface);
    });
    if (provider == nullptr) {
        std::fprintf(stderr, "No OpenGL ES 2.0 surface could be made\n");
        return 1;
    }
    (void)launched;
    Director* director = Director::getInstance();
    const bool headless = provider->isHeadless();

    std::string screenshotPath;
    if (headless) {
        const char* requested = std::getenv("CC_SCREENSHOT");
        screenshotPath = requested && requested[0] ? requested : defaultScreenshotPath();
        std::printf("No display: running headless; screenshot at %s\n", screenshotPath.c_str());
    } else {
        std::printf("Window open (%s backend); close it to quit\n", provider->getBackendName());
    }
    std::fflush(stdout);

    const char* playerName = setting("CC_PLAYER_NAME");
    FirstRunSignUp signUp(playerName != nullptr ? playerName : "",
                          FirstRunSignUp::WayFromEnvironment(playerName != nullptr));
    ScriptedLogout logout(ScriptedLogout::WantedFromEnvironment(),
                          [&pushes] { return mainScreenUsable() && pushes.hasCaughtUp(); });
    std::optional<ServerWatch> serverWatch;
    if (sharedServer) serverWatch.emplace(server.BaseURL(), &ServerChild::IsReachable).Start();
    unsigned int lastShot = 0;
    unsigned int frames = 0;
    bool mainScreenTold = false;
    DisplayLink::run([&] {
        logout.Tick();
        signUp.Tick();
        frames = director->getTotalFrames();
        if (!mainScreenTold && mainScreenUsable()) {
            mainScreenTold = true;
            std::printf("%s %u\n", kMainScreenLine, frames);
            std::fflush(stdout);
        }
        const bool lastFrame = maxFrames > 0 && frames >= static_cast<unsigned long>(maxFrames);
        if (headless && frames != lastShot && (frames % kScreenshotEveryFrames == 0 || lastFrame)) {
            lastShot = frames;
            // The frame buffer still holds the frame just drawn: the headless surface presents nothing.
            if (!writePng(screenshotPath, provider->getFrameWidth(), provider->getFrameHeight(),
                          provider->readPixels())) {
                std::fprintf(stderr, "cannot write %s\n", screenshotPath.c_str());
            }
        }
        if (lastFrame) director->end();
    });
    serverWatch.reset();
    RemoteNotificationService::setInstance(nullptr);
    // What the device opened is closed: the audio device, and the tracking queue's file (its calls stay
    // in it for the next start).
    CocosDenshion::SimpleAudioEngine::end();
    XTracker::GetTracker()->StopSending();
    std::printf("Stopped after %u frames\n", frames);
    return 0;
}

// The server child ends with the game, whichever way the game ends: after a return of runGame, and at an
// exit() from within it, through the exit handler. The handler is disarmed before the server goes out of
// scope.
int main() {
    ServerChild server;
    runningServer = &server;
    std::atexit(stopServerAtExit);
    const int status = runGame(server);
    server.Stop();
    runningServer = nullptr;
    return status;
}
