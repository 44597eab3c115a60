/*
 * Runs the player's login from the first connection to the main screen. Start asks for the server
 * time and the pre-login settings, StartLogin picks stored Facebook or email credentials, and
 * OnLoginComplete requests one bundle with the player's records. Server replies come back through
 * Callback; OnGameInit then retries, creates a new user or hands the bundle to the other managers,
 * and PostOnLoginComplete opens the main screen. DoRelogin starts the run again when a session
 * ends, with _reloginUnderWay letting one such run happen at a time. The singleton also carries
 * account updates, device id bookkeeping and the check for players returning after a long absence.
 */
#include "LoginManager.h"

#include "AdManager.h"
#include "GCPlayManager.h"
#include "BlitzquizManager.h"
#include "Notifications.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "2d/Scene.h"
#include "AccountOps.h"
#include "CommandManager.h"
#include "ConfigManager.h"
#include "CurrencyManager.h"
#include "DeviceID.h"
#include "DictionaryManager.h"
#include "EmailAccount.h"
#include "EmailLoginEvent.h"
#include "EmailLogoutEvent.h"
#include "EmailUpdateEvent.h"
#include "ExperimentManager.h"
#include "FBLogoutEvent.h"
#include "FacebookImpl.h"
#include "FacebookLoginEvent.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "IncrementalFeatureManager.h"
#include "LazyRequest.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "LoginBundle.h"
#include "LogoutEvent.h"
#include "PushNotificationManager.h"
#include "ReloginEvent.h"
#include "RevisionedSaver.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "ServerBlobOps.h"
#include "ServerCallText.h"
#include "Spinner.h"
#include "StreakChallengeManager.h"
#include "UAWrapper.h"
#include "UserManager.h"
#include "Util.h"
#include "VirusGameManager.h"
#include "WelcomeBackLapsersMenu.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/InvalidEmailPopup.h"

// Static, so one value serves the whole program; StartLogin sets it when the frictionless call
// goes out and Reset clears it.
bool LoginManager::_IsFrictionLess = false;

namespace {

// SyncTime carries this number to the server time reply inside the context pointer. A null context
// reads back as 0, so requests made by StartOnConnection never count as foreground ones.
constexpr int kServerTimeForeground = 1;
// Seconds on either side of the moment the lapser notification is due within which CheckLapser
// counts a login as a click on it.
constexpr int kLapserClickWindowSeconds = 599;

GameboardModel* Board() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

// Does nothing while the model has no game board, so callers need not check for one.
void SetBoardState(GameboardModel::State state) {
    if (GameboardModel* board = Board()) board->setState(state, true, true);
}

void ShowUserDataPopup(const char* text) {
    InvalidEmailPopup* popup = InvalidEmailPopup::create();
    if (popup == nullptr) return;
    popup->SetMessageText(text);
    AccountPopups::AddOnRunningScene(popup);
}

// The fallback covers a missing member and also one of another type: 3 is read, while "3", 3.5 and
// 3000000000 are not, because IsInt asks for a number that fits 32 bits. The value passed in must
// be a JSON object, as FindMember requires.
int MemberInt(const rapidjson::Value& object, const char* name, int fallback) {
    auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsInt() ? found->value.GetInt() : fallback;
}

// Null stands for both a missing member and one that is not an object. The pointer leads into the
// parsed document and is good only as long as that document lives unchanged.
const rapidjson::Value* MemberObject(const rapidjson::Value& object, const char* name) {
    auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsObject() ? &found->value : nullptr;
}

std::string VersionCode() {
    return std::to_string(ServerCallText::AppVersion());
}

// The names the bundle's "left_out" lists under the section (records too large for it).
std::vector<std::string> LeftOut(const rapidjson::Value& document, const char* section) {
    std::vector<std::string> names;
    const rapidjson::Value* leftOut = MemberObject(document, "left_out");
    // Without a "left_out" object, MemberEnd of the document only gives the iterator a value of
    // the right type. It is never dereferenced, because the null test on the next line comes
    // first.
    auto found = leftOut != nullptr ? leftOut->FindMember(section) : document.MemberEnd();
    if (leftOut == nullptr || found == leftOut->MemberEnd() || !found->value.IsArray()) return names;
    for (const auto& name : found->value.GetArray()) {
        // Entries that are not strings are skipped and the rest kept: ["a", 7, "b"] gives "a" and
        // "b".
        if (name.IsString()) names.emplace_back(name.GetString(), name.GetStringLength());
    }
    return names;
}

// The records the bundle left out are read one by one, so that the games and players they belong to
// show as the others do.
void LoadLeftOutRecords(const rapidjson::Value& document) {
    for (const std::string& key : LeftOut(document, "games"))
        GameDataManager::GetInstance()->LoadGame(key.c_str(), false);
    for (const std::string& key : LeftOut(document, "vgames"))
        VirusGameManager::GetInstance()->LoadVGameData(key);
    // User ids are listed as decimal strings and may use all 64 bits, hence strtoull; text that
    // does not begin with a number becomes 0.
    for (const std::string& id : LeftOut(document, "users"))
        UserManager::GetInstance()->LoadUserData(std::strtoull(id.c_str(), nullptr, 10));
}

}  // namespace

// Built on first use and never deleted, so the pointers handed out to events, server calls and the
// scheduler stay good until the program ends.
LoginManager* LoginManager::GetInstance() {
    static LoginManager* instance = new LoginManager();
    return instance;
}

void LoginManager::ShowSpinner(const char* key, bool showTip) {
    Spinner::GetInstance()->ShowSpinner(LocalizationManager::GetInstance()->GetLanguageString(key), showTip);
}

void LoginManager::HideSpinner() {
    Spinner::GetInstance()->HideSpinner();
}

// Several calls may be refused for the same ended session, and each may ask for a relogin. The
// first one sets the flag and the others return at once, until PostOnLoginComplete or Reset clears
// it.
void LoginManager::DoRelogin() {
    LoginManager* manager = GetInstance();
    if (manager->_reloginUnderWay) return;
    manager->_reloginUnderWay = true;
    ReloginEvent event;
    // The event goes out before Start: this class's own handler ends an open account update and
    // hides its spinner, and Start then shows the login spinner. In the other order the login
    // would run without one.
    EventManager::GetInstance()->FireEvent(&event);
    SetBoardState(GameboardModel::STATE_LOGIN);
    manager->Start();
}

void LoginManager::LogOutAccount() {
    LogoutEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);
    EmailLogoutEvent emailLogout;
    EventManager::GetInstance()->FireEvent(&emailLogout);
    FBLogoutEvent socialLogout;
    EventManager::GetInstance()->FireEvent(&socialLogout);
}

void LoginManager::LeaveRefusedAccount(const char* errorKey, std::function<void(void*)> completion) {
    HideSpinner();
    // The server ended the session: a call sent under it now would only be refused and start yet
    // another login. The device's push token goes to whoever logs in next.
    GameSettings::SetIsLoggedIn(false);
    LogOutAccount();
    SetBoardState(GameboardModel::STATE_LOGIN);
    ErrorPopup::ShowErrorMessage(errorKey, std::move(completion), EP_Standard);
}

// Clears the blob cache before the new login, so that the run does not begin from the blobs the
// failed one left. The cache is cleared even when DoRelogin returns early because a relogin is
// already running.
void LoginManager::OnUnrecoverableError(void*) {
    ServerBlobCache::GetInstance()->Clear();
    DoRelogin();
}

// Gives the server, settings and game classes function objects through which they reach the login
// and the user records. Each one looks up its singleton when called, so none has to exist at the
// time of plugging in. This must run before the first Start, since StartLogin is reached through
// one of these links.
void LoginManager::PlugIntoServerCalls() {
    YondelServer::GetLinks().relogin = [] { DoRelogin(); };
    DictionaryManager::GetLinks().startLogin = [] { GetInstance()->StartLogin(); };
    ConfigManager::GetLinks().parseVersion = [](const rapidjson::Value& version) {
        ParseVersionJson(&version);
    };
    UserData::GetLinks().saveLocalUser = [] { UserManager::GetInstance()->SaveLocalUser(); };
    GameDataManager::GetLinks().userData = [](uint64_t id) {
        return UserManager::GetInstance()->GetUserData(id);
    };
    GameDataManager::GetLinks().loadUserData = [](uint64_t id) {
        return UserManager::GetInstance()->LoadUserData(id);
    };
    GameListManager::GetLinks().loadUserData = [](uint64_t id) {
        UserManager::GetInstance()->LoadUserData(id);
    };
}

// May be called repeatedly: the state is reset each time, but the handlers are registered once,
// because Reset leaves _registered alone.
void LoginManager::Init() {
    Reset();
    if (_registered) return;
    _registered = true;
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent<LoginManager, EmailUpdateEvent>(this, &LoginManager::callbackfunc);
    events->RegisterForEvent<LoginManager, LogoutEvent>(this, &LoginManager::callbackfunc);
    events->RegisterForEvent<LoginManager, ReloginEvent>(this, &LoginManager::callbackfunc);
}

// Puts the manager back to its state before any login. Besides the fields it stops what could
// still call back later: the three retry waits, the connectivity listener and a scheduled
// TriggerReload.
void LoginManager::Reset() {
    _reconnectStart = false;
    _loginComplete = false;
    _invitedPlayerId = 0;
    _lastLoginTime = 0;
    _is30dayLapser = false;
    _udid.clear();
    _udidSent = false;
    _currentEmail[0] = '\0';
    _reloginUnderWay = false;
    _IsFrictionLess = false;
    _geoRetry.Reset();
    _timeRetry.Reset();
    _gameInitRetry.Reset();
    NetworkInfo::RemoveNetworkInfoEventListener(this);
    cocos2d::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

// Begins at once when connected; otherwise the spinner stays up and OnConnectivityChanged begins
// the run when a connection appears.
void LoginManager::Start() {
    _reconnectStart = false;
    ShowSpinner("server_status.login", true);
    if (NetworkInfo::IsConnected()) {
        StartOnConnection();
        return;
    }
    NetworkInfo::AddNetworkInfoEventListener(this);
}

void LoginManager::OnConnectivityChanged(NetworkInfo::ConnectionTypes) {
    // The listener stays registered after the connection is back, so _reconnectStart keeps a later
    // change, such as from mobile data to Wi-Fi, from starting the same run twice. Start clears it
    // for the next run.
    if (!NetworkInfo::IsConnected() || _reconnectStart) return;
    StartOnConnection();
    _reconnectStart = true;
}

void LoginManager::StartOnConnection() {
    // A restart replaces the waits of the run before.
    _geoRetry.Reset();
    _timeRetry.Reset();
    if (GameSettings::GetOS() != GameSettings::OS_ANDROID) GetGEOIPSetting();
    YondelServer::GetServerTime(this, nullptr);
    AdManager::PreloadPrestitial();
    ConfigManager::GetInstance()->DownloadPreLoginJson();
}

// The retry comes through here as well, so the conditions are tested again before each attempt: a
// player who has logged into Facebook during the wait ends the retries.
void LoginManager::GetGEOIPSetting() {
    if (GameSettings::GetIsLoggedIntoFacebook() || GameSettings::GetIsLoggedIntoSina()) return;
    if (GameSettings::GetCountry() == "CN") return;
    YondelServer::GetGeoIPSetting(this, nullptr);
}

void LoginManager::OnGeoIPResponse(YondelServerOp* op) {
    if (op->result == 1) {
        _geoRetry.Reset();
        return;
    }
    // Asked again after a wait: the server may be down for a while.
    _geoRetry.ScheduleKeepingLastDelay([this] { GetGEOIPSetting(); });
}

// The number travels as the pointer value itself and is never dereferenced; OnServerTime turns it
// back with the reverse cast.
void LoginManager::SyncTime(int context) {
    YondelServer::GetServerTime(this, reinterpret_cast<const void*>(static_cast<intptr_t>(context)));
}

// Handles replies for both the login and SyncTime. A failed request is repeated after a wait, and
// a good one sets the clock that GetNow is read from in CheckLapser.
void LoginManager::OnServerTime(YondelServerOp* op, const void* context) {
    if (op->result != 1) {
        _timeRetry.ScheduleKeepingLastDelay([this] { YondelServer::GetServerTime(this, nullptr); });
        return;
    }
    _timeRetry.Reset();
    long long ts = 0;
    if (op->reply.IsObject()) {
        // Both calls go through as_const so that the iterators compared are both const ones. A
        // missing, negative or non-integer "ts" leaves the time at 0, and that 0 is still passed
        // on.
        auto found = std::as_const(op->reply).FindMember("ts");
        if (found != std::as_const(op->reply).MemberEnd() && found->value.IsInt64() &&
            found->value.GetInt64() >= 0)
            ts = found->value.GetInt64();
    }
    YondelServer::SetServerTime(ts);
    if (GameSettings::GetIsLoggedIn()) LocalNotificationManager::OnResume();
    const bool foreground = reinterpret_cast<intptr_t>(context) == kServerTimeForeground;
    if (!foreground || !BlitzquizManager::GetInstance()->IsNextChallengeAvailable()) return;
    // Interval, repeat count and delay are all zero: TriggerReload runs once, on a later scheduler
    // update, and not inside the handling of this reply.
    cocos2d::Director::getInstance()->getScheduler()->schedule(
        CC_SCHEDULE_SELECTOR(LoginManager::TriggerReload), this, 0.0f, 0, 0.0f, false);
}

void LoginManager::TriggerReload(float) {
    SetBoardState(GameboardModel::STATE_LOGIN);
    BlitzquizManager::GetInstance()->OnLogOut();
    Start();
}

void LoginManager::ParseVersionJson(const rapidjson::Value* version) {
    if (version == nullptr || !version->IsObject()) return;
    char edition[32];
    // Builds the key of this build's entry: SKU "abc" gives "abc_new", or "abc_amazon" with Amazon
    // payments. The buffer holds 31 characters and the terminator, so a SKU of up to 24 characters
    // fits with either suffix.
    std::snprintf(edition, sizeof(edition), GameSettings::GetUseAmazonPayments() ? "%s_amazon" : "%s_new",
                  GameSettings::GetSKU().c_str());
    const rapidjson::Value* byEdition = MemberObject(*version, edition);
    const rapidjson::Value* byOS =
        byEdition != nullptr ? MemberObject(*byEdition, GameSettings::GetOS().c_str()) : nullptr;
    if (byOS == nullptr) return;
    const int newest = MemberInt(*byOS, "version", -1);
    if (newest < 0 || newest <= ServerCallText::AppVersion()) return;
    const int force = MemberInt(*byOS, "force", 0);
    const int forceVersion = MemberInt(*byOS, "forceversion", 0);
    if (force == 1 || forceVersion == ServerCallText::AppVersion()) return;
    if (GameSettings::getPopupShownForVersion() >= newest) return;
    GameSettings::setPopupShownForVersion(newest);
}

// Facebook comes before a stored email, so a player with both logs in through Facebook. With
// neither there is nothing to log in with, and the spinner Start put up is taken down.
void LoginManager::StartLogin() {
    if (GameSettings::GetIsLoggedIntoFacebook()) {
        if (LocalNotificationManager::FrictionlessFBLoginEnabled() &&
            GameSettings::GetFrictionlessFBLogin()) {
            YondelServer::DoFrictionlessLogin(EmailAccount::GetInstance(), nullptr);
            _IsFrictionLess = true;
        }
        FacebookLoginEvent event;
        EventManager::GetInstance()->FireEvent(&event);
        return;
    }
    const std::string email = GameSettings::GetEmailLogin();
    if (!email.empty()) {
        EmailLoginEvent event(email, GameSettings::GetEmailLoginPassword());
        EventManager::GetInstance()->FireEvent(&event);
        return;
    }
    HideSpinner();
}

// Called once the credentials are accepted, before the player's records are there. wasGuest goes
// along with the bundle request and comes back in its op, and ends in ApplyGuestRule.
void LoginManager::OnLoginComplete(bool wasGuest) {
    ShowSpinner("server_status.load_user_data", false);
    UserManager::GetInstance()->LoadLocalUserData(wasGuest);
    _gameInitRetry.Reset();
    RequestGameInit(wasGuest);
    XTracker* tracker = XTracker::GetTracker();
    const std::string userId = std::to_string(GameSettings::GetMobileUserID());
    if (GameSettings::IsFirstRun()) {
        tracker->LogCountLegacy("yon_instl", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        UAWrapper::OnRegistration(GameSettings::GetSNID());
        tracker->LogInstall();
        tracker->LogCount("associate_id", VersionCode().c_str(), userId.c_str(),
                          GameSettings::GetSNUID().c_str());
        // Cleared only after the install events above, which are therefore logged on the first run
        // alone.
        GameSettings::SetFirstRun(false);
        const std::string& invited = UAWrapper::GetInvitedPlayerId();
        // Only remembered here; PostOnLoginComplete loads this player once the records are in. 0
        // means nobody invited this one.
        _invitedPlayerId = invited.empty() ? 0 : std::strtoull(invited.c_str(), nullptr, 10);
    }
    tracker->LogVisit("true");
    CountLogin();
    // Has to come before the next step, since both saving and removing the id do nothing while
    // _udid is empty.
    GenerateUDID();
    if (GameSettings::GetIsLoggedIntoFacebook()) {
        RemoveUDIDFromServer();
    } else {
        SaveUDIDToServer();
    }
    tracker->LogCount("post_login", GameSettings::GetOS().c_str(), GameSettings::GetDeviceID().c_str(),
                      VersionCode().c_str(), GameSettings::GetInstallID().c_str(), GetUDID().c_str());
}

void LoginManager::CountLogin() {
    XTracker* tracker = XTracker::GetTracker();
    const std::string userId = std::to_string(GameSettings::GetMobileUserID());
    tracker->LogCount("sku", VersionCode().c_str(), GameSettings::GetDeviceID().c_str(),
                      GameSettings::GetOS().c_str(), GameSettings::GetOSVersion().c_str());
    const bool push = Notifications::IsPushNotificationEnabled();
    tracker->LogCount("notification", "status", push ? "ON" : "OFF", userId.c_str());
}

void LoginManager::RequestGameInit(bool wasGuest) {
    auto* blob = new ServerBlob(GameSettings::GetMobileUserID(), "%s", "gamelist");
    blob->SetRevision(0);
    YondelServer::GetGameInitBlob(blob, this, nullptr, wasGuest);
}

// The player's data is needed before anything else can be shown: it is asked for again after growing
// waits, with the spinner saying so, until it comes.
void LoginManager::RetryGameInit(bool wasGuest) {
    ShowSpinner("server_status.load_user_data", false);
    _gameInitRetry.ScheduleKeepingLastDelay([this, wasGuest] { RequestGameInit(wasGuest); });
}

// Replies to every server call made with this object as the listener arrive here and are told
// apart by operation. A new call that passes this as its listener needs a case, or its reply is
// dropped silently.
void LoginManager::Callback(YondelServerOp* op, const void* context) {
    switch (op->operation) {
        case OP_SERVER_TIME:
            OnServerTime(op, context);
            break;
        case OP_GEO_IP:
            OnGeoIPResponse(op);
            break;
        case OP_UPDATE_ACCOUNT:
            OnAccountUpdated(op);
            break;
        case OP_GET_GAME_INIT_BLOB:
            OnGameInit(op);
            break;
        default:
            break;
    }
}

// Sorts the reply into three outcomes. Results 2, 4 and 5 and a revision mismatch are asked again;
// any other result 3 is an answer that repeating would not change; result 1 with a blob is read.
void LoginManager::OnGameInit(YondelServerOp* op) {
    const bool wasGuest = static_cast<GetGameInitBlobOp*>(op)->flag;
    const bool retry = op->result == 2 || op->result == 4 || op->result == 5 ||
                       (op->result == 3 && op->errorCode == YondelServer::ErrorRevisionMismatch);
    if (retry) {
        RetryGameInit(wasGuest);
        return;
    }
    _gameInitRetry.Reset();
    if (op->result == 3) {
        HideSpinner();
        if (op->errorCode == YondelServer::ErrorInvalidKey) {
            // An invalid key means the server has no such record, which is taken as a player who
            // has never had one. StartNewUser completes the login itself, hence the return.
            StartNewUser(wasGuest);
            return;
        }
        ShowUserDataPopup("there is some problem with user data");
        return;
    }
    if (op->result != 1 || op->blob == nullptr) return;
    if (!ReadLoginBundle(*op->blob, wasGuest)) return;
    PostOnLoginComplete();
}

// Returns whether the login may be completed. Only a bundle whose text cannot be parsed gives
// false; one that does not inflate still gives true, because its records are then read separately.
bool LoginManager::ReadLoginBundle(ServerBlob& bundle, bool wasGuest) {
    if (!bundle.UnzipData()) {
        // The player's records are on the server all the same: each is read on its own. Completing the
        // login with none of them would show an empty games list, and the queue that made the bundle
        // too large would never be run and cleared.
        cocos2d::log("The login bundle does not inflate; the records are read one by one");
        LoadRecordsOneByOne(wasGuest);
        return true;
    }
    // Must come before LoadRecords, which parses the text as a whole: one record nested too deep
    // would fail the parse for all of them.
    LoginBundle::DropUnreadableRecords(bundle);
    return LoadRecords(bundle, wasGuest);
}

void LoginManager::LoadRecordsOneByOne(bool wasGuest) {
    ServerBlobCache::GetInstance()->Open();
    const uint64_t local = GameSettings::GetMobileUserID();
    UserManager::GetInstance()->LoadUserData(local);
    IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
    // The cast picks the overload that takes a context pointer over the one that takes a parsed
    // document, so the list is requested and not looked for in a bundle.
    GameListManager::GetInstance()->LoadLocalGameList(static_cast<const void*>(nullptr));
    CurrencyManager::GetInstance()->RefreshInventory();
    CommandManager::GetInstance()->Clear();
    CommandManager::GetInstance()->RefreshQueue(static_cast<const void*>(nullptr));
    ApplyGuestRule(wasGuest);
    LazyRequest::setPause(false);
}

// Lets the classes that had calls cut off by the end of a session take them up again. It is to be
// called only with a new session in place, as the last step of PostOnLoginComplete.
void LoginManager::ResumeCutCalls() {
    RevisionedSaver::ResumeAfterLogin();
    VirusGameManager::GetInstance()->ResumeAfterLogin();
    PushNotificationManager::ResumeAfterLogin();
}

void LoginManager::StartNewUser(bool wasGuest) {
    // As for a player with records: every blob stored or read from now on is kept on disk.
    ServerBlobCache::GetInstance()->Open();
    UserManager* users = UserManager::GetInstance();
    users->ClearPendingLoad(GameSettings::GetMobileUserID());
    users->CreateUserData();
    IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
    GameListManager::GetInstance()->LoadLocalGameList(static_cast<const void*>(nullptr));
    CommandManager::GetInstance()->RefreshQueue(static_cast<const void*>(nullptr));
    CurrencyManager::GetInstance()->RefreshBalance();
    CurrencyManager::GetInstance()->RefreshInventory();
    ApplyGuestRule(wasGuest);
    PostOnLoginComplete();
}

// Parses the bundle once and hands it to each manager in turn. Nothing is loaded before the parse
// succeeds, so a false return leaves the managers untouched.
bool LoginManager::LoadRecords(ServerBlob& blob, bool wasGuest) {
    const auto& data = blob.GetData();
    // A copy, because the blob's bytes carry no promise of a terminating zero and the string does.
    const std::string text(data.begin(), data.end());
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(text, document)) {
        ShowUserDataPopup("error parsing blob");
        return false;
    }
    if (ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_LOAD_TIME_OPTIMIZATION) >
        1) {
        std::unique_ptr<UserData> scratch(UserData::create());
        scratch->processJSON(text.c_str());
    }
    IncrementalFeatureManager::GetInstance()->LoadLocalFeature(document);
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&blob);
    GameDataManager::GetInstance()->LoadGameDataFromLoginResponse(&blob);
    GameListManager::GetInstance()->ParseLocalGameList(document);
    GameListManager::GetInstance()->LoadLocalGameList(document);
    VirusGameManager::GetInstance()->LoadVGameList(GameSettings::GetMobileUserID(), &document);
    VirusGameManager::GetInstance()->LoadVGameData(document);
    // The lookup for "left_out" needs a JSON object, and a text holding only an array or a number
    // parses successfully too.
    if (document.IsObject()) LoadLeftOutRecords(document);
    // A forged "add_game" may have listed a game nobody made, and a run may have ended before its read
    // was answered: the bundle holds no record of it.
    GameListManager::GetInstance()->LoadGamesTheBundleMissed();
    CurrencyManager::GetInstance()->RefreshInventory();
    // The queue is emptied before it is filled from the bundle, so commands left from an earlier
    // run are not mixed with the ones just received.
    CommandManager::GetInstance()->Clear();
    CommandManager::GetInstance()->RefreshQueue(document);
    ApplyGuestRule(wasGuest);
    LazyRequest::setPause(false);
    return true;
}

// Only ever takes the guest mark away, never sets it: a guest who has now logged in, or anyone
// with a Facebook session, is no longer a guest. Each way of loading the records ends with this.
void LoginManager::ApplyGuestRule(bool wasGuest) {
    if (wasGuest) GameSettings::SetIsGuest(false);
    if (FacebookImpl::GetInstance()->GetIsLoggedIn()) GameSettings::SetIsGuest(false);
}

// Final step for new and returning players alike. The records must be loaded by now, since it
// saves the local user and reads the ban from it.
void LoginManager::PostOnLoginComplete() {
    _loginComplete = true;
    ConfigManager::GetInstance()->DownloadPostLoginJson();
    const std::string snid = std::to_string(GameSettings::GetSNID());
    XTracker::GetTracker()->LogCount(
        "session", "started", VersionCode().c_str(), GameSettings::GetCountry().c_str(), "device_locale",
        GameSettings::GetSelectedLocale().c_str(), static_cast<int>(std::strtol(snid.c_str(), nullptr, 10)));
    HideSpinner();
    // The board goes to the main state before CheckLapser, so that a welcome-back card is added
    // after the change of screen.
    SetBoardState(GameboardModel::STATE_MAIN);
    CheckLapser();
    UserManager* users = UserManager::GetInstance();
    users->SaveLocalUser();
    UserData* local = users->GetLocalUserData();
    // A local user that is not there counts as not banned, and the notification is scheduled.
    if (local != nullptr && local->IsUserBanned()) {
        LocalNotificationManager::DisableNotifications();
    } else {
        LocalNotificationManager::ScheduleLapserNotification();
    }
    if (_invitedPlayerId != 0) users->LoadUserData(_invitedPlayerId);
    if (AdManager::CanShowPrestitial()) AdManager::ShowPrestitial();
    GameSettings::SetTimesLoggedIn(GameSettings::GetTimesLoggedIn() + 1);
    if (LocalNotificationManager::getGameCenterEnabled() != 0) GCPlayManager::GetInstance()->SignIn();
    CurrencyManager::GetInstance()->RefreshBalance();
    CurrencyManager::GetInstance()->SendPendingStorePurchases();
    VirusGameManager::GetInstance()->LoadVGameList(GameSettings::GetMobileUserID());
    PushNotificationManager::OnLoginComplete();
    AdManager::InitRewardAdProvider();
    if (FacebookImpl::GetInstance()->GetIsLoggedIn()) ImageCache::GetInstance()->LoadProfilePic();
    // The new session is in place: stores whose replies the old one lost are settled now.
    _reloginUnderWay = false;
    ResumeCutCalls();
}

// The welcome-back card over whatever the running scene shows: the main screen, right after the login.
void LoginManager::ShowWelcomeBack() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    // Without a running scene no card is created, so the one null test below covers both a missing
    // scene and a failed creation.
    WelcomeBackLapsersMenu* card = scene != nullptr ? WelcomeBackLapsersMenu::create() : nullptr;
    if (card != nullptr) scene->addChild(card, WelcomeBackLapsersMenu::kZOrder, WelcomeBackLapsersMenu::kTag);
}

// Compares the previous login with the server clock. The three tests are independent, so one login
// may log a click, show the card and set the 30-day mark. A last login time of 0 means none is
// known, and nothing is tested.
void LoginManager::CheckLapser() {
    const int last = _lastLoginTime;
    const int now = YondelServer::GetNow();
    LocalNotificationManager::OnResume();
    if (last == 0) return;
    const long long lapserTime = LocalNotificationManager::GetLapserTime();
    // Widened before subtracting, so the difference cannot overflow an int.
    const long long absence = static_cast<long long>(now) - last;
    // With a last login at 1000 and a lapser time of 86400, the notification is due at 87400, and
    // logins from 86801 to 87999 count as clicks. The card has a different limit: it needs an
    // absence above 86400, so 87401 or later.
    if (std::llabs(static_cast<long long>(last) + lapserTime - now) <= kLapserClickWindowSeconds) {
        XTracker::GetTracker()->LogCount("notification", "lapser", "local_notif", "click");
    }
    if (absence > lapserTime && WelcomeBackLapsersMenu::canShowPopup()) ShowWelcomeBack();
    if (absence > k30DayLapserSeconds) _is30dayLapser = true;
}

// Sends only what differs from the stored account; an empty string stands for a field left as it
// is. The same name, the same email with a blank after it and no password thus send nothing. While
// one update is out, further ones are ignored.
void LoginManager::callbackfunc(EmailUpdateEvent* event) {
    if (event == nullptr || _accountUpdateOut) return;
    const std::string userName =
        !event->userName.empty() && event->userName != GameSettings::GetUserName() ? event->userName : "";
    // Keyboards add blanks around an address; the server keeps the address without them.
    const std::string typed = Util::TrimWhiteSpace(event->email);
    const std::string email = !typed.empty() && typed != GameSettings::GetEmailLogin() ? typed : "";
    const std::string& password = event->password;
    if (userName.empty() && email.empty() && password.empty()) return;
    _accountUpdateOut = true;
    ShowSpinner("server_status.update_account", false);
    YondelServer::UpdateAccount(userName.c_str(), email.c_str(), password.c_str(), this, nullptr);
}

// The server may have changed the account without a reply getting through: the same request goes
// again, so that it is carried out once and its reply is the one stored. Storing nothing then would
// leave the server with a password the next start does not know.
bool LoginManager::SendAccountUpdateAgain(YondelServerOp* op) {
    if (op->result == 1 || !RepeatedCall::MayHaveBeenCarriedOut(*op)) return false;
    auto* update = static_cast<UpdateAccountOp*>(op);
    // Built from the fields of the op that failed and not from the settings, which still hold the
    // old account, and given the same request id so that the server can recognise the repeat.
    auto again = std::make_unique<UpdateAccountOp>(update->GetUserName().c_str(), update->GetEmailAddress(),
                                                   update->GetPassword(), this, nullptr);
    again->requestId = op->requestId;
    // False when no further attempt is made; OnAccountUpdated then ends the update and reports the
    // failure.
    return _accountUpdateAgain.Again(std::move(again));
}

void LoginManager::EndAccountUpdate() {
    _accountUpdateOut = false;
    _accountUpdateAgain.Reset();
    HideSpinner();
}

void LoginManager::OnAccountUpdated(YondelServerOp* op) {
    // A reply that comes after a relogin has ended the update finds the flag cleared and is
    // ignored. While a repeat is on its way the flag and the spinner both stay.
    if (!_accountUpdateOut || SendAccountUpdateAgain(op)) return;
    EndAccountUpdate();
    if (op->result == 1) {
        auto* update = static_cast<UpdateAccountOp*>(op);
        // Fields that were not part of the update are empty in the op, and the tests keep them
        // from wiping the stored values.
        if (!update->GetUserName().empty()) GameSettings::SetUserName(update->GetUserName());
        if (*op->GetEmailAddress() != '\0') GameSettings::SetEmailLogin(op->GetEmailAddress());
        if (*op->GetPassword() != '\0') GameSettings::SetEmailLoginPassword(op->GetPassword());
        LocalNotificationManager::ScheduleNewUserNotification();
        SetBoardState(GameboardModel::STATE_MAIN);
        return;
    }
    // A refusal the texts name has its own message; any other failure the default one.
    const std::string named = std::string("errors.update_account.") + YondelServer::ErrorCodeToString(op->errorCode);
    // The texts are looked up with ".message" added, but the popup is given the key without it. A
    // code "X" is tested as "errors.update_account.X.message" and shown as
    // "errors.update_account.X".
    const bool known = op->result == 3 && LocalizationManager::GetInstance()->IsValidKey(named + ".message");
    ErrorPopup::ShowErrorMessage(known ? named : "errors.default", nullptr, EP_Standard);
}

// Drops what belongs to the player who leaves, so that the next one does not start with their
// coins, lapser state or inviter. The device id is kept, as it belongs to the device.
void LoginManager::callbackfunc(LogoutEvent* event) {
    if (event == nullptr) return;
    _loginComplete = false;
    _lastLoginTime = 0;
    _is30dayLapser = false;
    _invitedPlayerId = 0;
    GameSettings::ClearSessionData();
    CurrencyManager* currency = CurrencyManager::GetInstance();
    currency->setCoinCount(0);
    currency->setBombCount(0);
    currency->Reset();
    IncrementalFeatureManager::Dispose();
    // With false the call may return null, so there is something to clear only when the manager
    // exists.
    if (StreakChallengeManager* streak = StreakChallengeManager::GetInstance(false)) streak->Clear();
    GameSettings::SetFirstInstall(false);
}

void LoginManager::callbackfunc(ReloginEvent* event) {
    if (event == nullptr) return;
    // The session an account update was sent under has ended: the update is dropped, not re-sent
    // under the new one; the player sees the account as the server keeps it and may save again.
    if (_accountUpdateOut) EndAccountUpdate();
    _invitedPlayerId = 0;
    GameSettings::SetIsAccountCreate(false);
}

void LoginManager::GenerateUDID() {
    if (_udid.empty()) _udid = DeviceID::GetUniqueID();
}

// The reference is to the member itself, and Reset empties it; copy the id to keep it longer.
const std::string& LoginManager::GetUDID() {
    GenerateUDID();
    return _udid;
}

void LoginManager::SaveUDIDToServer() {
    // Sent once per Reset: repeated logins in the same run find _udidSent set and skip the call.
    if (!LocalNotificationManager::IsSeamlessUDIDLoginEnabled() || _udidSent || _udid.empty()) return;
    YondelServer::SaveUniqueDeviceID(_udid.c_str(), nullptr, nullptr);
    _udidSent = true;
}

void LoginManager::RemoveUDIDFromServer() {
    if (_udid.empty()) return;
    YondelServer::RemoveUniqueDeviceID(_udid.c_str(), nullptr, nullptr);
}

void LoginManager::LogAssociateMappingForUser() {
    XTracker* tracker = XTracker::GetTracker();
    const std::string userId = std::to_string(GameSettings::GetMobileUserID());
    tracker->LogAssociate(userId.c_str(), "snuid_device_mapping", nullptr, nullptr, nullptr,
                          GetUDID().c_str(), GameSettings::GetSNID(),
                          static_cast<long long>(GameSettings::GetXID()), nullptr);
    // Facebook players get the device mapping above but not the one below.
    if (GameSettings::GetIsLoggedIntoFacebook()) return;
    tracker->LogAssociate(userId.c_str(), "uid_mappings", nullptr, nullptr, nullptr,
                          GameSettings::GetSNUID().c_str(), GameSettings::GetSNID(), 0, nullptr);
}

void LoginManager::SetCurrentEmailAddress(const char* text) {
    // The text goes in as an argument and not as the format, so a percent sign in it is harmless.
    // Text too long for the buffer is cut and still terminated, and null gives an empty address.
    std::snprintf(_currentEmail, sizeof(_currentEmail), "%s", text != nullptr ? text : "");
}

void LoginManager::SetupGuestLoginCredentials() {
    const std::string& id = GetUDID();
    // Takes the id up to its first dash: "ab12-cd34" gives "ab12". Without a dash find returns
    // npos and substr takes the whole id.
    const std::string head = id.substr(0, id.find('-'));
    // For that id at time 1700000000 the part before the at sign is "g_ab12_1700000000". The time
    // keeps apart guests made on the same device in different seconds.
    const std::string address =
        "g_" + head + "_" + std::to_string(YondelServer::GetNow()) + "@" + GameSettings::GetGuestMailDomain();
    SetCurrentEmailAddress(address.c_str());
}
