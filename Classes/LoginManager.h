#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "NetworkInfo.h"
#include "NetworkInfoEventListener.h"
#include "RepeatedCall.h"
#include "RetrySchedule.h"
#include "YondelServerOp.h"
#include "base/Ref.h"

class EmailUpdateEvent;
class LogoutEvent;
class ReloginEvent;

// The player's way from a cold start (or a forced re-login) to the main screen: waits for a network,
// synchronises the server clock, has the pre-login configuration fetched, logs in with the stored
// account (or leaves the choice to the login screen), loads the player's data in one bulk request,
// hands it to the record managers and ends on the main screen. Requests that fail because the server
// cannot be reached are sent again after growing waits, never in a busy loop.
class LoginManager : public IRequestCallBack, public NetworkInfoEventListener, public cocos2d::Ref {
public:
    template <class F, class... Args>
    static void Run(const F& function, Args&&... args) {
        if (function) function(std::forward<Args>(args)...);
    }

    static constexpr int k30DayLapserSeconds = 2592000;

    // Set while a frictionless social login runs: the game-server login goes through the stored
    // e-mail account.
    static bool _IsFrictionLess;

    static LoginManager* GetInstance();
    // The session ended (error "login") or an error cannot be recovered from: log in again from the
    // start. A re-login under way takes in further requests for one.
    static void DoRelogin();
    static void OnUnrecoverableError(void* unused);
    // Plugs the re-login into the server calls and the records.
    static void PlugIntoServerCalls();

    // Every way an account leaves the device ends here, the settings' logout as much as a stored login
    // the server refuses: its reminders, push token, pictures and session go at once, and what it still
    // owes or is owed stays on disk for its own next login (the managers' logout handlers).
    static void LogOutAccount();
    // The server refused the login kept on the device (a password changed elsewhere, a social login
    // refused): the account leaves the device before anyone else can log in on it. There is no session
    // to send anything under. The login screen follows, and the error with the key; its dismissal runs
    // the completion.
    static void LeaveRefusedAccount(const char* errorKey, std::function<void(void*)> completion);

    static void ShowSpinner(const char* key, bool showTip);
    static void HideSpinner();

    void Init();
    void Start();
    void StartOnConnection();
    void OnConnectivityChanged(NetworkInfo::ConnectionTypes type) override;
    void GetGEOIPSetting();
    void OnGeoIPResponse(YondelServerOp* op);
    void SyncTime(int context);
    static void ParseVersionJson(const rapidjson::Value* version);
    void StartLogin();
    void OnLoginComplete(bool wasGuest);
    void PostOnLoginComplete();
    // Reads the login bundle into the records (the records one by one when it does not inflate);
    // false when it holds no readable document (the player was told).
    bool ReadLoginBundle(ServerBlob& bundle, bool wasGuest);
    // A new session is in place: the stores and calls the old one cut off go on.
    static void ResumeCutCalls();
    bool IsLoginComplete() const { return _loginComplete; }
    bool IsReloginUnderWay() const { return _reloginUnderWay; }
    void Callback(YondelServerOp* op, const void* context) override;
    void TriggerReload(float dt);

    void SetLastLoginTime(int t) { _lastLoginTime = t; }
    bool Is30dayLapserUser() const { return _is30dayLapser; }
    uint64_t GetInvitedPlayerID() const { return _invitedPlayerId; }
    // The inviting player, when the attribution names one after the first login asked.
    void SetInvitedPlayerID(uint64_t id) { _invitedPlayerId = id; }
    void GenerateUDID();
    const std::string& GetUDID();
    void SaveUDIDToServer();
    void RemoveUDIDFromServer();
    void LogAssociateMappingForUser();
    void SetLapserPopupEnabled(bool) {}
    const char* GetCurrentEmailAddress() const { return _currentEmail; }
    void SetCurrentEmailAddress(const char* text);
    void SetupGuestLoginCredentials();

    void callbackfunc(EmailUpdateEvent* event);
    void callbackfunc(LogoutEvent* event);
    void callbackfunc(ReloginEvent* event);

    // Tests: back to the state of a new process (handlers stay registered).
    void Reset();

private:
    LoginManager() = default;

    void OnServerTime(YondelServerOp* op, const void* context);
    void OnAccountUpdated(YondelServerOp* op);
    bool SendAccountUpdateAgain(YondelServerOp* op);
    void EndAccountUpdate();
    void OnGameInit(YondelServerOp* op);
    void RequestGameInit(bool wasGuest);
    void RetryGameInit(bool wasGuest);
    void StartNewUser(bool wasGuest);
    bool LoadRecords(ServerBlob& blob, bool wasGuest);
    void LoadRecordsOneByOne(bool wasGuest);
    void ApplyGuestRule(bool wasGuest);
    void CheckLapser();
    void ShowWelcomeBack();
    void CountLogin();

    bool _reconnectStart = false;
    bool _loginComplete = false;
    uint64_t _invitedPlayerId = 0;
    int _lastLoginTime = 0;
    bool _is30dayLapser = false;
    std::string _udid;
    bool _udidSent = false;
    char _currentEmail[128] = {};
    bool _registered = false;
    bool _reloginUnderWay = false;
    RetrySchedule _geoRetry;
    RetrySchedule _timeRetry;
    RetrySchedule _gameInitRetry;
    // One account update at a time; one whose outcome is unknown goes again under its request id.
    bool _accountUpdateOut = false;
    RepeatedCall _accountUpdateAgain;
};
