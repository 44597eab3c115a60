#include "PushNotificationManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>

#include "AuthenticatePushNotificationPopup.h"
#include "ExperimentManager.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "MatchmakingOps.h"
#include "RepeatedCall.h"
#include "RetrySchedule.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "UserManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "game/model/UserData.h"

namespace {

constexpr unsigned kDefaultChallengeDrawingNumber = 2;
constexpr unsigned kDefaultTotalPopCount = 3;
constexpr int kDefaultNewVersionTime = 1464784735;
constexpr int kLastReplanStep = 6;
constexpr float kReplanInterval = 0.5f;
constexpr int kPushBadge = 1;
constexpr const char* kDefaultSendLocale = "en_us";
constexpr const char* kBriefYourTurnText = "Your turn with {{push_sender_username}}";

struct PushState {
    unsigned drawingNumberInBlitzQuiz = kDefaultChallengeDrawingNumber;
    unsigned totalPopCount = kDefaultTotalPopCount;
    int timeThresholdToFindUserType = kDefaultNewVersionTime;
    bool deeplink = false;
    bool promptShownInSession = false;
};

PushState& Push() {
    static PushState state;
    return state;
}

ScheduleNotificationAfterRegistration* Replanner() {
    static ScheduleNotificationAfterRegistration* replanner = [] {
        auto* made = new ScheduleNotificationAfterRegistration();
        return made;
    }();
    return replanner;
}

bool IsOS(const char* os) {
    return GameSettings::GetOS() == os;
}

int ExperimentVariant(ExperimentManager::GameExperiments experiment) {
    return ExperimentManager::getInstance()->getExperimentValue(experiment);
}

// The major version of "IOS_<major>.<minor>": the number between the last "_" and the next "."; 0 when
// the text holds none.
int MajorOSVersion(const std::string& version) {
    const size_t underscore = version.rfind('_');
    if (underscore == std::string::npos) return 0;
    const size_t dot = version.find('.', underscore + 1);
    if (dot == std::string::npos || dot == underscore + 1) return 0;
    int major = 0;
    for (size_t i = underscore + 1; i < dot; ++i) {
        if (version[i] < '0' || version[i] > '9' || major > 1000) return 0;
        major = major * 10 + (version[i] - '0');
    }
    return major;
}

UserData* LocalUser() {
    return UserManager::GetInstance()->GetLocalUserData();
}

UserData* KnownUser(uint64_t id) {
    return UserManager::GetInstance()->GetUserData(id);
}

std::string Decimal(uint64_t id) {
    return std::to_string(id);
}

// Composes in the send language and puts the selected one back afterwards.
class SendLanguage {
public:
    explicit SendLanguage(const std::string& language) : _switched(!language.empty()) {
        if (_switched) LocalizationManager::GetInstance()->LoadLanguage(language);
        _language = language.empty() ? GameSettings::GetSelectedLocale() : language;
    }
    ~SendLanguage() {
        if (_switched) LocalizationManager::GetInstance()->LoadLanguage(GameSettings::GetSelectedLocale());
    }
    SendLanguage(const SendLanguage&) = delete;
    SendLanguage& operator=(const SendLanguage&) = delete;
    const std::string& Language() const { return _language; }

private:
    bool _switched;
    std::string _language;
};

std::string Text(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

std::string Fill(const std::string& text, const char* placeholder, const std::string& value) {
    return LocalizationManager::GetInstance()->FormatString(text, placeholder, value);
}

// The pushes sent and not answered yet. A push whose session ended before the server took it is
// deleted without a reply (the server carried nothing out) while the game logs in again: once the new
// session is in place it is sent again, by the same account, so that no move goes untold. A push the
// server may not have carried out (no reply, a cut one, an error status, "server" or "lock") goes again
// after the retry wait under its request id, which the server answers with its first reply when it did
// carry it out: a push never shows twice. Each push waits on disk for its account, with its request id,
// until the server answers it: a run killed before the answer sends it again at its next login, and a
// push whose tries in a session ran out (logged) goes again at the account's next login.

// A resend goes under the first send's request id, so that the server answers a repeat with its first
// reply: the first send keeps the id its call drew, every later one takes it.
void KeepRequestId(std::string& kept, YondelServerOp* op) {
    if (kept.empty()) {
        kept = op->requestId;
    } else {
        op->requestId = kept;
    }
}

// A push or a token removal goes again under its request id after an answer that may not be final: no
// reply (the call may have been carried out) or a server error or lock. Any other answer ends it.
bool MayGoAgain(const YondelServerOp& op) {
    if (op.result == 1) return false;
    if (RepeatedCall::MayHaveBeenCarriedOut(op)) return true;
    return op.result == 3 && (op.errorCode == YondelServer::ErrorServer || op.errorCode == YondelServer::ErrorLock);
}

// Local only, never sent: the pushes an account sent that the server has not answered with success,
// one JSON object per line, each with the request id it goes under.
std::string UnsentPushesKey(uint64_t account) {
    return std::to_string(account) + ":unsent_pushes";
}

// One push as it goes to the server: to one player, or to many (players and social ids).
struct PushCall {
    bool bulk = false;
    std::vector<uint64_t> userIds;
    std::vector<uint64_t> socialIds;
    std::string alert;
    std::string name;
};

class PushesOut : public IRequestCallBack {
public:
    void Send(PushCall call) {
        const uintptr_t number = ++_lastNumber;
        auto out = std::make_unique<Out>();
        out->call = std::move(call);
        out->session = GameSettings::GetSessionID();
        out->account = GameSettings::GetMobileUserID();
        _out[number] = std::move(out);
        Start(number);
    }
    void Callback(YondelServerOp* op, const void* context) override {
        const auto number = reinterpret_cast<uintptr_t>(context);
        const auto found = _out.find(number);
        if (found == _out.end()) return;
        Out& out = *found->second;
        if (op != nullptr && op->requestId != out.requestId) return;
        if (op == nullptr || !MayGoAgain(*op)) {
            const uint64_t account = out.account;
            const std::string requestId = out.requestId;
            _out.erase(found);
            Forget(account, requestId);
            return;
        }
        // A push of an account that has left the device is not sent under the next one: it waits on
        // disk for that account's next login.
        if (out.account != GameSettings::GetMobileUserID()) {
            _out.erase(found);
            return;
        }
        if (out.retry.Schedule([this, number] { Start(number); })) return;
        // Kept, in memory and on disk, for the account's next login or start.
        out.givenUp = true;
        cocos2d::log("A push to another player was not answered after %d tries; it goes again at the next login",
                     RetrySchedule::kMaxRetries + 1);
    }
    // A new session: the pushes the account left unanswered, in this run or an ended one, go again
    // under their request ids; those of another account stay on disk for it.
    void ResendCut() {
        const uint64_t account = GameSettings::GetMobileUserID();
        const std::string session = GameSettings::GetSessionID();
        for (auto out = _out.begin(); out != _out.end();) {
            if (out->second->account != account) {
                out = _out.erase(out);
                continue;
            }
            ++out;
        }
        ReadDisk(account);
        std::vector<uintptr_t> again;
        for (auto& [number, out] : _out) {
            // A call of this session goes on as it stands, unless its tries ran out.
            if (out->session == session && !out->givenUp) continue;
            out->session = session;
            out->givenUp = false;
            out->retry.Reset();
            again.push_back(number);
        }
        for (const uintptr_t number : again) Start(number);
    }
    // The memory of the run only: what waits on disk stays there.
    void Clear() { _out.clear(); }

private:
    struct Out {
        PushCall call;
        std::string session;
        uint64_t account = 0;
        // The id of the first call, kept by every later one.
        std::string requestId;
        RetrySchedule retry;
        // Its tries in this session ran out: it waits for the next login.
        bool givenUp = false;
    };

    void Start(uintptr_t number) {
        const auto found = _out.find(number);
        if (found == _out.end()) return;
        Out& out = *found->second;
        // A retry that comes due after its account left: the push waits on disk for that account.
        if (out.account != GameSettings::GetMobileUserID()) {
            _out.erase(found);
            return;
        }
        YondelServerOp* op = nullptr;
        const void* context = reinterpret_cast<const void*>(number);
        if (out.call.bulk) {
            op = new SendBulkPushNotificationOp(out.call.userIds, out.call.socialIds, out.call.alert.c_str(),
                                                out.call.name.c_str(), kPushBadge, this, context);
        } else {
            op = new SendPushNotificationOp(out.call.userIds.empty() ? 0 : out.call.userIds.front(),
                                            out.call.alert.c_str(), out.call.name.c_str(), kPushBadge, this,
                                            context);
        }
        KeepRequestId(out.requestId, op);
        // On disk with its request id before it goes: a repeat after a kill is answered, not shown twice.
        WriteDisk(out.account);
        // The call may answer before Execute returns; nothing of it is touched afterwards.
        op->Execute();
    }

    // The account's pushes waiting, as this run holds them.
    void WriteDisk(uint64_t account) const {
        if (account == 0 || account != GameSettings::GetMobileUserID()) return;
        std::string text;
        for (const auto& [number, out] : _out) {
            if (out->account != account || out->requestId.empty()) continue;
            text += Line(*out) + "\n";
        }
        const std::string key = UnsentPushesKey(account);
        ServerBlobCache::GetInstance()->KeepText(key, text);
    }
    // An answered push of an account that is not the one logged in leaves that account's disk alone
    // but for itself.
    void Forget(uint64_t account, const std::string& requestId) {
        if (account == 0) return;
        if (account == GameSettings::GetMobileUserID()) return WriteDisk(account);
        std::vector<std::unique_ptr<Out>> kept = ReadEntries(account);
        const std::string key = UnsentPushesKey(account);
        std::string text;
        for (const auto& entry : kept)
            if (entry->requestId != requestId) text += Line(*entry) + "\n";
        ServerBlobCache::GetInstance()->KeepText(key, text);
    }
    void ReadDisk(uint64_t account) {
        if (account == 0) return;
        for (std::unique_ptr<Out>& entry : ReadEntries(account)) {
            bool known = false;
            for (const auto& [number, out] : _out) known = known || out->requestId == entry->requestId;
            if (known) continue;
            cocos2d::log("A push left unanswered by an ended run or session goes again");
            entry->session = "";
            _out[++_lastNumber] = std::move(entry);
        }
    }

    static std::string Line(const Out& out) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("request_id");
        writer.String(out.requestId.c_str());
        writer.Key("bulk");
        writer.Bool(out.call.bulk);
        const auto ids = [&writer](const char* name, const std::vector<uint64_t>& values) {
            writer.Key(name);
            writer.StartArray();
            for (const uint64_t value : values) writer.Uint64(value);
            writer.EndArray();
        };
        ids("to", out.call.userIds);
        ids("social", out.call.socialIds);
        writer.Key("alert");
        writer.String(out.call.alert.c_str(), static_cast<rapidjson::SizeType>(out.call.alert.size()));
        writer.Key("name");
        writer.String(out.call.name.c_str());
        writer.EndObject();
        return buffer.GetString();
    }
    // The entries kept for the account; a line that does not read whole is passed over.
    static std::vector<std::unique_ptr<Out>> ReadEntries(uint64_t account) {
        std::vector<std::unique_ptr<Out>> entries;
        ServerBlob blob(UnsentPushesKey(account).c_str(), "");
        if (!ServerBlobCache::GetInstance()->LoadBlob(&blob)) return entries;
        std::istringstream in(std::string(blob.GetData().begin(), blob.GetData().end()));
        std::string line;
        while (std::getline(in, line)) {
            rapidjson::Document entry;
            entry.Parse(line.c_str(), line.size());
            if (!entry.IsObject()) continue;
            auto out = std::make_unique<Out>();
            out->account = account;
            if (!ReadEntry(entry, *out)) continue;
            entries.push_back(std::move(out));
        }
        return entries;
    }
    static bool ReadEntry(const rapidjson::Document& entry, Out& out) {
        const auto text = [&entry](const char* name, std::string& value) {
            const auto found = entry.FindMember(name);
            if (found == entry.MemberEnd() || !found->value.IsString()) return false;
            value.assign(found->value.GetString(), found->value.GetStringLength());
            return true;
        };
        const auto ids = [&entry](const char* name, std::vector<uint64_t>& values) {
            const auto found = entry.FindMember(name);
            if (found == entry.MemberEnd() || !found->value.IsArray()) return false;
            for (const auto& value : found->value.GetArray()) {
                if (!value.IsUint64()) return false;
                values.push_back(value.GetUint64());
            }
            return true;
        };
        const auto bulk = entry.FindMember("bulk");
        if (bulk == entry.MemberEnd() || !bulk->value.IsBool()) return false;
        out.call.bulk = bulk->value.GetBool();
        if (!text("request_id", out.requestId) || out.requestId.empty() || !text("alert", out.call.alert) ||
            !text("name", out.call.name) || !ids("to", out.call.userIds) || !ids("social", out.call.socialIds))
            return false;
        return out.call.bulk || out.call.userIds.size() == 1;
    }

    std::map<uintptr_t, std::unique_ptr<Out>> _out;
    uintptr_t _lastNumber = 0;
};

PushesOut& Outgoing() {
    static PushesOut* pushes = new PushesOut();
    return *pushes;
}

// The removal of the device's token from the account that leaves it: the token would otherwise keep
// bringing that account's pushes to the device. It goes under the session of the account it removes
// from, and again after the retry wait, under its request id, until the server answers it; a login of
// another account stores its own token in any case, which takes the device's token over.
class TokenRemoval : public IRequestCallBack {
public:
    void Remove(const std::string& token) {
        auto removal = std::make_unique<Removal>();
        removal->token = token;
        removal->session = GameSettings::GetSessionID();
        const uintptr_t number = ++_lastNumber;
        _out[number] = std::move(removal);
        Start(number);
    }
    void Callback(YondelServerOp* op, const void* context) override {
        const auto found = _out.find(reinterpret_cast<uintptr_t>(context));
        if (found == _out.end() || op == nullptr) return;
        if (!MayGoAgain(*op)) {
            _out.erase(found);
            return;
        }
        const uintptr_t number = found->first;
        found->second->retry.ScheduleKeepingLastDelay([this, number] { Start(number); });
    }
    void Clear() { _out.clear(); }

private:
    struct Removal {
        std::string token;
        // The session of the account the token is removed from, and the id of the first call, kept by
        // every later one.
        std::string session;
        std::string requestId;
        RetrySchedule retry;
    };

    void Start(uintptr_t number) {
        const auto found = _out.find(number);
        if (found == _out.end()) return;
        Removal& removal = *found->second;
        auto* op = new RemoveTokenOp(removal.token.c_str(), this, reinterpret_cast<const void*>(number));
        op->SetSession(removal.session);
        KeepRequestId(removal.requestId, op);
        // The call may answer before Execute returns; nothing of it is touched afterwards.
        op->Execute();
    }

    std::map<uintptr_t, std::unique_ptr<Removal>> _out;
    uintptr_t _lastNumber = 0;
};

TokenRemoval& Removals() {
    static TokenRemoval* removals = new TokenRemoval();
    return *removals;
}

void SendOne(uint64_t recipient, const std::string& alert, const char* name) {
    Outgoing().Send(PushCall{false, {recipient}, {}, alert, name});
}

void SendBulk(const std::vector<uint64_t>& userIds, const std::vector<uint64_t>& socialIds,
              const std::string& alert, const char* name) {
    Outgoing().Send(PushCall{true, userIds, socialIds, alert, name});
}

void TrackSend(const char* kingdom, const std::string& phylum, const std::string& className = "",
               const char* genus = nullptr) {
    XTracker::GetTracker()->LogCount("yon_qst", kingdom, phylum.c_str(),
                                     className.empty() ? nullptr : className.c_str(), nullptr, genus);
}

// A single push between two known players: the sender's and the receiver's names filled in.
struct PairedPush {
    const char* key;
    const char* senderPlaceholder;
    const char* receiverPlaceholder;
    const char* name;
    const char* kingdom;
};

void SendPaired(uint64_t userId, const PairedPush& push) {
    UserData* local = LocalUser();
    UserData* recipient = KnownUser(userId);
    if (local == nullptr || recipient == nullptr) return;
    SendLanguage language(GetPNSendLanguage(recipient));
    std::string alert = Fill(Text(push.key), push.senderPlaceholder, local->GetUserName());
    alert = Fill(alert, push.receiverPlaceholder, recipient->GetUserName());
    SendOne(userId, alert, push.name);
    TrackSend(push.kingdom, Decimal(userId));
}

// A push that needs only the sender's record; an unknown recipient gets it in the default language.
void SendFromSender(uint64_t userId, const std::string& key, const char* placeholder, const char* name,
                    const std::function<void()>& track) {
    UserData* local = LocalUser();
    if (local == nullptr) return;
    UserData* recipient = KnownUser(userId);
    SendLanguage language(recipient != nullptr ? GetPNSendLanguage(recipient) : kDefaultSendLocale);
    SendOne(userId, Fill(Text(key.c_str()), placeholder, local->GetUserName()), name);
    track();
}

void SendToAll(const std::vector<uint64_t>& userIds, const std::vector<uint64_t>& socialIds, const char* key,
               const char* placeholder, const char* name, const char* kingdom) {
    UserData* local = LocalUser();
    if (local == nullptr) return;
    SendBulk(userIds, socialIds, Fill(Text(key), placeholder, local->GetUserName()), name);
    TrackSend(kingdom, "", Decimal(userIds.size() + socialIds.size()));
}

void Replan() {
    auto* replanner = Replanner();
    cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
    replanner->step = 1;
    if (scheduler->isScheduled(CC_SCHEDULE_SELECTOR(ScheduleNotificationAfterRegistration::update),
                               replanner))
        return;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(ScheduleNotificationAfterRegistration::update), replanner,
                        kReplanInterval, false);
}

// Whether the prompt policy lets a prompt of that layout show now (steps 1 to 7).
bool PromptAllowed(PUSH_NOTIFICATION_POPUP_LAYOUT layout) {
    if (!IsOS(GameSettings::OS_IOS) || GameSettings::GetIsPushNotificationPopupDisabled()) return false;
    if (AuthenticatePushNotificationPopup::IsShown()) return false;
    if (Notifications::IsPushNotificationEnabled()) {
        GameSettings::DisablePushNotificationPopUp();
        return false;
    }
    if (ExperimentVariant(ExperimentManager::IOS_NOTIF_PROMPT) < 2) return false;
    const bool laterLayout = layout == PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT ||
                             layout == PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ;
    const bool firstLogin =
        layout == PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN && GameSettings::GetIOSPushNotificationCount() == 0;
    if (!laterLayout && !firstLogin) return false;
    return !Push().promptShownInSession;
}

std::optional<unsigned> UnsignedMember(const rapidjson::Value& value, const char* name) {
    const auto found = value.FindMember(name);
    if (found == value.MemberEnd() || !found->value.IsUint()) return std::nullopt;
    return found->value.GetUint();
}

}  // namespace

const char* const PushNotificationManager::pushnotifType = "push_notif";
const char* const PushNotificationManager::localnotifType = "local_notif";

PushNotificationManager::Links& PushNotificationManager::GetLinks() {
    static Links links;
    return links;
}

void ScheduleNotificationAfterRegistration::update(float) {
    if (step >= 1 && step <= kLastReplanStep && PushNotificationManager::GetLinks().replanReminders)
        PushNotificationManager::GetLinks().replanReminders(step);
    if (step >= 1 && step < kLastReplanStep) {
        ++step;
        return;
    }
    step = 0;
    cocos2d::Director::getInstance()->getScheduler()->unschedule(
        CC_SCHEDULE_SELECTOR(ScheduleNotificationAfterRegistration::update), this);
}

void PushNotificationManager::Init() {
    Replanner();
    Notifications::SetLaunchNotificationCallback(TrackPushNotification);
    Notifications::SetNotificationTokenChangedCallback(SavePushTokenToServer);
    Notifications::SetBadgeNumber(0);
    if (!Notifications::IsPushNotificationEnabled()) return;
    GameSettings::DisablePushNotificationPopUp();
    // A device token is handed out only to a registration of this run: without it no push of this run
    // reaches the device.
    Notifications::Init(Notifications::NOTIFICATION_BADGE | Notifications::NOTIFICATION_SOUND |
                        Notifications::NOTIFICATION_ALERT);
}

// The token-changed callback runs only when the device's token changes: an account that logs in after
// another on this device stores it here.
void PushNotificationManager::OnLoginComplete() {
    if (!Notifications::GetRemoteNotificationToken().empty()) SavePushTokenToServer();
}

void PushNotificationManager::TrackPushNotification(Notifications::NotificationItemInfo info) {
    if (info.name.empty()) return;
    const bool loggedIn = GameSettings::GetIsLoggedIn();
    UserData* local = loggedIn ? LocalUser() : nullptr;
    const int value = local != nullptr ? local->GetLastLoginTime() : 1;
    XTracker::GetTracker()->LogCount(
        "notification", info.name.c_str(),
        info.source == Notifications::SOURCE_REMOTE ? pushnotifType : localnotifType, "click",
        loggedIn ? "loggedin" : "loggedout", info.data.c_str(), value);
}

void PushNotificationManager::SavePushTokenToServer() {
    const std::string token = Notifications::GetRemoteNotificationToken();
    if (GameSettings::GetIsLoggedIn() && !token.empty()) {
        if (IsOS(GameSettings::OS_IOS)) YondelServer::StoreAPNSToken(token.c_str(), nullptr, nullptr);
        if (IsOS(GameSettings::OS_ANDROID)) YondelServer::StoreC2DMToken(token.c_str(), nullptr, nullptr);
        Replan();
    }
    ResetBadgeCount();
}

// A banned or unknown local player has no token to reset the badge of: nothing is sent for him.
void PushNotificationManager::ResetBadgeCount() {
    if (GameSettings::GetIsLoggedIn()) Notifications::SetBadgeNumber(0);
    const std::string token = Notifications::GetRemoteNotificationToken();
    if (token.empty()) return;
    UserData* local = LocalUser();
    if (local == nullptr || local->IsUserBanned()) return;
    if (IsOS(GameSettings::OS_IOS))
        YondelServer::ResetNotificationBadge(token.c_str(), "apns", nullptr, nullptr);
    if (IsOS(GameSettings::OS_ANDROID))
        YondelServer::ResetNotificationBadge(token.c_str(), "gcm", nullptr, nullptr);
}

void PushNotificationManager::RemovePushToken() {
    const std::string token = Notifications::GetRemoteNotificationToken();
    if (GameSettings::GetIsLoggedIn() && !token.empty()) Removals().Remove(token);
}

void PushNotificationManager::EnablePushNotification() {
    Notifications::Init(static_cast<Notifications::NotificationsTypes>(Notifications::NOTIFICATION_BADGE |
                                                                       Notifications::NOTIFICATION_SOUND |
                                                                       Notifications::NOTIFICATION_ALERT));
    if (!Push().deeplink) return;
    if (GetLinks().goToSettings) {
        GetLinks().goToSettings();
        return;
    }
    cocos2d::log("The app's page in the system settings would open now");
}

void PushNotificationManager::OnPushNotificationPopupOnLoginComplete() {
    EnablePushNotification();
}

void PushNotificationManager::ParsePreLoginJSON(const rapidjson::Value& value) {
    if (!IsOS(GameSettings::OS_IOS) || MajorOSVersion(GameSettings::GetOSVersion()) <= 7) {
        GameSettings::DisablePushNotificationPopUp();
        return;
    }
    if (!value.IsObject()) return;
    PushState& state = Push();
    if (const auto number = UnsignedMember(value, "challenge_drawing_number"))
        state.drawingNumberInBlitzQuiz = *number;
    if (const auto count = UnsignedMember(value, "total_pop_up_count")) state.totalPopCount = *count;
    const auto time = value.FindMember("new_version_time");
    if (time != value.MemberEnd() && time->value.IsInt() && time->value.GetInt() >= 0)
        state.timeThresholdToFindUserType = time->value.GetInt();
}

unsigned PushNotificationManager::GetTotalPopCount() {
    return Push().totalPopCount;
}

unsigned PushNotificationManager::GetChallengeDrawingNumber() {
    return Push().drawingNumberInBlitzQuiz;
}

void PushNotificationManager::ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT layout) {
    if (!PromptAllowed(layout)) return;
    PushState& state = Push();
    if (GameSettings::HasPushNotificationPopupYesSelected() ||
        GameSettings::GetFirstLoginTime() < state.timeThresholdToFindUserType) {
        state.deeplink = true;
    }
    AuthenticatePushNotificationPopup::Show(layout, nullptr);
    GameSettings::UpdateTotalIOSPushNotificationCount();
    if (layout != PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN) state.promptShownInSession = true;
}

void PushNotificationManager::SendYourTurnNotification(uint64_t userId) {
    UserData* local = LocalUser();
    UserData* recipient = KnownUser(userId);
    if (local == nullptr || recipient == nullptr) return;
    SendLanguage language(GetPNSendLanguage(recipient));
    const bool brief = ExperimentVariant(ExperimentManager::KD_BRIEF_TURN_PN) == 2;
    std::string alert;
    if (brief && language.Language() == kDefaultSendLocale) {
        alert = Fill(kBriefYourTurnText, "push_sender_username", local->GetUserName());
    } else {
        const char* appName = GameSettings::GetIsFreeVersion() ? "push_notification.app_name_free"
                                                               : "push_notification.app_name_paid";
        alert =
            Fill(Text("push_notification.your_turn_message"), "push_sender_username", local->GetUserName());
        alert = Fill(alert, "push_receiver_username", recipient->GetUserName());
        alert = Fill(alert, "push_app_name", Text(appName));
    }
    SendOne(userId, alert, "turn_event");
    TrackSend("sn_turn_send", Decimal(userId), "", brief ? "brief_copy" : nullptr);
}

void PushNotificationManager::SendNudgeNotification(uint64_t userId) {
    SendPaired(userId, {"push_notification.nudge_message", "nudge_sender_username", "nudge_receiver_username",
                        "nudge_event", "sn_nudge_send"});
}

void PushNotificationManager::SendChatNotification(uint64_t userId) {
    SendPaired(userId, {"push_notification.chat_message", "chat_sender_username", "chat_receiver_username",
                        "chat_event", "sn_chat_send"});
}

void PushNotificationManager::SendGameCompleteNotification(uint64_t userId) {
    SendPaired(userId, {"push_notification.game_complete_message", "game_complete_sender_username",
                        "game_complete_receiver_username", "game_complete", "sn_draw_complete"});
}

void PushNotificationManager::SendChallengeNotification(uint64_t userId) {
    SendFromSender(userId, "push_notification.challenge_message", "push_sender_username",
                   "nudge_challenge_event", [userId] { TrackSend("sn_wc_challenge", "", Decimal(userId)); });
}

void PushNotificationManager::SendReferredFriendJoinedNotification(uint64_t userId, bool reward) {
    const char* key = reward ? "push_notification.referred_friend_message_reward"
                             : "push_notification.referred_friend_message";
    SendFromSender(userId, key, "referred_friend_username", "referred_friend_event",
                   [userId] { TrackSend("sn_referred_friend", Decimal(userId)); });
}

void PushNotificationManager::SendInstallNotificationToAll(const std::vector<uint64_t>& userIds) {
    SendToAll(userIds, {}, "push_notification.install_message", "install_sender_username", "install_event",
              "sn_install_send_all");
}

void PushNotificationManager::SendLapserNotificationToAll(const std::vector<uint64_t>& userIds) {
    SendToAll(userIds, {}, "push_notification.lapser_message", "lapser_sender_username", "lapser_event",
              "sn_lapser_send_all");
}

void PushNotificationManager::SendChallengeNotificationToAll(const std::vector<uint64_t>& userIds) {
    SendToAll(userIds, {}, "push_notification.challenge_message", "push_sender_username",
              "nudge_challenge_event", "sn_weekly_challenge_all");
}

void PushNotificationManager::SendChallengeStartedNotification(const std::vector<uint64_t>& userIds,
                                                               const std::vector<uint64_t>& socialIds) {
    SendToAll(userIds, socialIds, "push_notification.challenge_start_message", "push_sender_username",
              "challenge_started_event", "sn_wc_started_all");
}

void PushNotificationManager::ResumeAfterLogin() {
    Outgoing().ResendCut();
}

void PushNotificationManager::Reset() {
    Push() = PushState();
    Outgoing().Clear();
    Removals().Clear();
    ScheduleNotificationAfterRegistration* replanner = Replanner();
    replanner->step = 0;
    cocos2d::Director::getInstance()->getScheduler()->unschedule(
        CC_SCHEDULE_SELECTOR(ScheduleNotificationAfterRegistration::update), replanner);
}

std::string GetPNSendLanguage(UserData* recipient) {
    if (recipient == nullptr) return "";
    const std::string& locale = recipient->GetLocale();
    const std::string language = GameSettings::IsLocaleSupported(locale) ? locale : kDefaultSendLocale;
    return language == GameSettings::GetSelectedLocale() ? language : "";
}
