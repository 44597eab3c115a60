/*
 * Starts the game's services in sequence, times the start-up, and keeps named timers that add up
 * over many runs. Init() notes each step before running it, RecordStage() stores the time since
 * the previous stage, and ReportStages() sends the list at the end. Stages and timers both read
 * Now(), which a replacement clock can take over. The stage arrays are owned here: Init() replaces
 * them and Reset() frees them, and until Init() has run no stage is recorded.
 */
#include "Game.h"

#include "PushNotificationManager.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "DeviceID.h"
#include "DictionaryManager.h"
#include "DisplaySettings.h"
#include "EmailAccount.h"
#include "EventManager.h"
#include "EventsJsonDownloader.h"
#include "ExperimentJsonDownloader.h"
#include "FacebookAccount.h"
#include "FileDownloader.h"
#include "Fonts.h"
#include "GameConstants.h"
#include "GCPlayManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "NetworkInfo.h"
#include "Notifications.h"
#include "SoundManager.h"
#include "StartupLog.h"
#include "UAWrapper.h"
#include "Util.h"
#include "XTracker.h"
#include "XidLoadedEvent.h"
#include "YondelServer.h"
#include "game/ui/ErrorPopup.h"
#include "platform/Application.h"
#include "platform/Device.h"

const char** Game::LoadNames = nullptr;
int64_t* Game::LoadTimes = nullptr;
int32_t Game::LoadSize = 0;
Game::Timeval Game::LoadLastTime;

namespace {

std::function<Game::Timeval()>& clockSource() {
    // Built on first use, so a call from another file's static initialiser still finds a
    // constructed object. timers() does the same.
    static std::function<Game::Timeval()> clock;
    return clock;
}

std::map<std::string, Game::_KD_DEBUG_TS>& timers() {
    static std::map<std::string, Game::_KD_DEBUG_TS> map;
    return map;
}

double appLaunchTime = 0;
bool appLaunched = false;
unsigned versionCode = 0;
bool trackingFired = false;
bool xidRegistered = false;

double millisecondsBetween(const Game::Timeval& from, const Game::Timeval& to) {
    // The microsecond part may be negative, and the seconds make up for it: from 1 s 900000 to 2 s
    // 100000 gives -800 + 1000 = 200 ms.
    return (to.microseconds - from.microseconds) * 0.001 +
           static_cast<double>(to.seconds - from.seconds) * 1000;
}

void step(const char* name) {
    // Called ahead of the work it names, so if start-up stops, the last note tells which step was
    // running.
    StartupLog::Note(std::string("Game::Init ") + name);
}

}  // namespace

Game::Timeval Game::Now() {
    if (clockSource()) return clockSource()();
    timeval now{};
    gettimeofday(&now, nullptr);
    return {static_cast<int64_t>(now.tv_sec), static_cast<int32_t>(now.tv_usec)};
}

void Game::SetClock(std::function<Timeval()> clock) {
    clockSource() = std::move(clock);
}

// xidRegistered is left as it is: the listener is still on the event bus, and clearing the flag
// would make the next Init() register it twice. A clock set through SetClock() also stays.
void Game::Reset() {
    delete[] LoadNames;
    delete[] LoadTimes;
    LoadNames = nullptr;
    LoadTimes = nullptr;
    LoadSize = 0;
    LoadLastTime = {};
    timers().clear();
    appLaunchTime = 0;
    appLaunched = false;
    versionCode = 0;
    trackingFired = false;
}

void Game::Init() {
    step("1 keep screen on");
    cocos2d::Device::setKeepScreenOn(true);

    step("2 stage arrays");
    // Frees the arrays of an earlier Init(); on the first run both are null and delete[] does
    // nothing. The () below zero-fills the new ones.
    delete[] LoadNames;
    delete[] LoadTimes;
    LoadNames = new const char*[kMaxLoadStages]();
    LoadTimes = new int64_t[kMaxLoadStages]();
    LoadSize = 0;
    LoadLastTime = Now();

    step("3 utilities and reachability");
    Util::Init();
    DeviceID::Init();
    NetworkInfo::Init();
    RecordStage("network");

    step("4 native share and permissions");

    step("5 game-server client");
    YondelServer::Init();
    YondelServer::SetAppName("vellorymobile");
    YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
    YondelServer::SetDeviceID(GameSettings::GetDeviceID().c_str());

    step("6 display settings");
    DisplaySettings::init();

    step("7 player id event");
    // Guards against a second registration when Init() runs again in the same process.
    if (!xidRegistered) {
        xidRegistered = true;
        // The bus calls members of an object; the one listener lives as long as the process.
        static Game listener;
        EventManager::GetInstance()->RegisterForEvent(&listener, &Game::OnXidLoadedEvent);
    }

    step("8 settings");
    GameSettings::Init();
    // A player id already in the settings starts UAWrapper at once. With 0 there is none yet, and
    // OnXidLoadedEvent() does it when the id arrives.
    if (GameSettings::GetXID() != 0) {
        UAWrapper::Init(std::to_string(GameSettings::GetXID()), GameSettings::GetIsQABuild());
    }

    step("9 analytics tracker");
    XTracker::GetTracker()->StartSending();

    step("10 accounts");
    FacebookAccount::GetInstance()->Init();
    EmailAccount::GetInstance()->Init();
    RecordStage("managers");

    step("11 fonts");
    Fonts::Init();
    RecordStage("initfont");

    step("12 downloads, notifications and dictionaries");
    FileDownloader::Init();
    Notifications::ConnectDevice();
    LocalNotificationManager::Init();
    PushNotificationManager::Init();
    // Read as start-up always has; the opened-from-a-notification refresh reads it again later.
    Notifications::GetLaunchNotificationType();
    DictionaryManager::GetInstance()->Init();
    RecordStage("inits1");

    step("13 images, login, configuration downloads and game service");
    ImageCache::GetInstance();
    LoginManager::GetInstance()->Init();
    ExperimentJsonDownloader::DownloadJson();
    EventsJsonDownloader::DownloadJson();
    GCPlayManager::GetInstance()->Init();

    step("14 language");
    LocalizationManager::GetInstance()->LoadLanguage(GameSettings::GetSelectedLocale());

    step("15 sounds");
    SoundManager::GetInstance()->Init();
    RecordStage("finish");

    step("16 report stages");
    // Has to follow RecordStage("finish"), or the last of the five stages would be left out of the
    // report.
    ReportStages();
}

void Game::RecordStage(const char* name) {
    // Calls before Init() and calls past the 20 slots are ignored, which keeps the writes inside
    // the arrays.
    if (LoadNames == nullptr || LoadSize >= kMaxLoadStages) return;
    // Only the pointer is kept, so the name must outlive the arrays; the callers here pass string
    // literals.
    LoadNames[LoadSize] = name;
    const Timeval now = Now();
    LoadTimes[LoadSize] = static_cast<int64_t>(millisecondsBetween(LoadLastTime, now));
    ++LoadSize;
    // The clock is read again so that each stage counts from the end of the one before: marks at
    // 300 ms and 450 ms give 300 and 150. The std::string makes this compare text, not addresses.
    if (std::string(name) != "finish") LoadLastTime = Now();
}

// Only launches after a first login report, so that first-run times do not mix with later ones.
void Game::ReportStages() {
    if (GameSettings::GetMobileUserID() == 0) return;
    for (int i = 0; i < LoadSize; ++i) {
        XTracker::GetTracker()->LogCount("load_time", "splashscreen", LoadNames[i], nullptr, nullptr, nullptr,
                                         static_cast<int>(LoadTimes[i]));
        if (GameSettings::GetIsQABuild()) {
            std::printf("%s took %lldms\n", LoadNames[i], static_cast<long long>(LoadTimes[i]));
        }
    }
}

const char* Game::GetLoadName(int index) {
    return index >= 0 && index < LoadSize ? LoadNames[index] : nullptr;
}

// 0 can also mean a stage shorter than a millisecond; GetLoadName() returning null is what shows
// that the index is out of range.
int64_t Game::GetLoadTime(int index) {
    return index >= 0 && index < LoadSize ? LoadTimes[index] : 0;
}

double Game::GetDateInMilliseconds() {
    const Timeval now = Now();
    return static_cast<double>(now.seconds) * 1000 + now.microseconds * 0.001;
}

void Game::SetAppLaunchTime(double milliseconds) {
    appLaunchTime = milliseconds;
    appLaunched = true;
}

double Game::GetAppLaunchTime() {
    return appLaunchTime;
}

std::string Game::GetAppVersion() {
    cocos2d::Application* app = cocos2d::Application::getInstance();
    return app != nullptr ? app->getVersion() : std::string();
}

unsigned Game::GetAppVersionCode() {
    // The result is cached, but a 0, as from an empty version, is worked out again on the next
    // call.
    if (versionCode != 0) return versionCode;
    std::string digits;
    for (char c : GetAppVersion()) {
        // Dropping the dots joins the parts into one number: "7.2.10" gives 7210. atoi then stops
        // at the first character that is not a digit.
        if (c != '.') digits += c;
    }
    versionCode = static_cast<unsigned>(std::atoi(digits.c_str()));
    return versionCode;
}

void Game::kd_debug_ts_start(const std::string& name) {
    if (name.empty()) return;
    // Creates the timer if it is new. Starting one that is already running moves its start and
    // keeps the total and count of earlier runs.
    timers()[name].start = Now();
}

void Game::kd_debug_ts_end(const std::string& name) {
    if (name.empty()) return;
    auto it = timers().find(name);
    // A start of 0 seconds marks a timer that is not running, so an end without a start, or a
    // second end, adds nothing. The reset at the bottom restores that mark.
    if (it == timers().end() || it->second.start.seconds == 0) return;
    _KD_DEBUG_TS& timer = it->second;
    // Runs add up and are averaged when read: 30 ms and 50 ms give a total of 80 and a count of 2,
    // reported as 40.
    timer.total = static_cast<float>(timer.total + millisecondsBetween(timer.start, Now()));
    timer.count += 1;
    timer.start = {};
}

void Game::kd_debug_ts_fireTracking() {
    // The flag is set only after the setting has been checked, so calls made while performance
    // tracking is off don't use up the single report.
    if (trackingFired || !GameConstants::GetPerfTracking()) return;
    trackingFired = true;
    for (const auto& [name, timer] : timers()) {
        // A timer that was started but never ended has a count of 0, which would be the divisor
        // below. kd_debug_ts_print() lists such a timer as 0 instead.
        if (timer.count == 0) continue;
        XTracker::GetTracker()->LogCount("load_time", "home_screen", name.c_str(), nullptr, nullptr, nullptr,
                                         static_cast<int>(timer.total / timer.count));
    }
}

std::string Game::kd_debug_ts_print() {
    std::ostringstream out;
    out << "\nTIme Stats:\n\n";
    for (const auto& [name, timer] : timers()) {
        out << name << ": " << (timer.count == 0 ? 0.0f : timer.total / timer.count) << " msec \n";
    }
    out << "\n\nTime Stats (Ends here)";
    return out.str();
}

const std::map<std::string, Game::_KD_DEBUG_TS>& Game::DebugTimers() {
    return timers();
}

void Game::OnXidLoadedEvent(XidLoadedEvent* event) {
    // Without an id there is no player to start UAWrapper for, so the event is dropped.
    if (event == nullptr || event->playerId.empty()) return;
    UAWrapper::Init(event->playerId, GameSettings::GetIsQABuild());
}

void Game::ShowMultipleLoginError() {
    ErrorPopup::ShowErrorMessage("errors.multiple_logins", nullptr);
}

// The login manager owns the one relogin path; both entries lead there.
void Game::OnUnrecoverableError(void* unused) {
    LoginManager::OnUnrecoverableError(unused);
}

void Game::DoRelogin() {
    LoginManager::DoRelogin();
}
