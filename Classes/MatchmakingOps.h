#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "YondelServerOp.h"

// Random matchmaking, push tokens and messages, the random-game pool, property queries and the
// invitation check, all on the main service. Push tokens are escaped once, when the operation is
// made, and go out in that form in URLs and bodies alike.

// Waits in the random queue; the reply's user id is the matched opponent, 0 while waiting.
class EnterRandomMatchQueueOp : public YondelServerOp {
public:
    EnterRandomMatchQueueOp(IRequestCallBack* callback, const void* context);
    int Execute() override;
};

class LeaveRandomMatchQueueOp : public YondelServerOp {
public:
    LeaveRandomMatchQueueOp(IRequestCallBack* callback, const void* context);
    int Execute() override;
};

class SearchNoWaitRandomQueueOp : public YondelServerOp {
public:
    SearchNoWaitRandomQueueOp(const char* newGameId, IRequestCallBack* callback, const void* context);
    int Execute() override;
    const std::string& GetNewGameId() const { return _newGameId; }
    // Reply members; empty or 0 when missing.
    bool GetMatchFound();
    std::string GetGameId();
    std::string GetOriginGameId();
    uint64_t GetOpponentId();
    long long GetOriginTime();

private:
    std::string _newGameId;
};

class LeaveNoWaitRandomQueueOp : public YondelServerOp {
public:
    LeaveNoWaitRandomQueueOp(const char* gameId, const char* locale, IRequestCallBack* callback,
                             const void* context);
    int Execute() override;

private:
    std::string _gameId;
    std::string _locale;
};

class StoreAPNSOp : public YondelServerOp {
public:
    StoreAPNSOp(const char* token, IRequestCallBack* callback, const void* context);
    int Execute() override;
    const std::string& GetToken() const { return _token; }

private:
    std::string _token;
};

class StoreC2DMOp : public YondelServerOp {
public:
    StoreC2DMOp(const char* token, IRequestCallBack* callback, const void* context);
    int Execute() override;
    const std::string& GetToken() const { return _token; }

private:
    std::string _token;
};

class RemoveTokenOp : public YondelServerOp {
public:
    RemoveTokenOp(const char* token, IRequestCallBack* callback, const void* context);
    int Execute() override;
    const std::string& GetToken() const { return _token; }
    // The session the removal goes under: the one of its making, so that a removal sent again after a
    // logout still names the account that left.
    const std::string& GetSession() const { return _session; }
    void SetSession(const std::string& session) { _session = session; }

private:
    std::string _token;
    std::string _session;
};

class ResetNotificationBadgeOp : public YondelServerOp {
public:
    ResetNotificationBadgeOp(const char* token, const char* os, IRequestCallBack* callback,
                             const void* context);
    int Execute() override;
    const std::string& GetToken() const { return _token; }

private:
    std::string _token;
    std::string _os;
};

class SendPushNotificationOp : public YondelServerOp {
public:
    SendPushNotificationOp(uint64_t userId, const char* alert, const char* name, int badge,
                           IRequestCallBack* callback, const void* context);
    int Execute() override;

    uint64_t userId;
    std::string alert;
    std::string messageName;
    int badge;
};

class SendBulkPushNotificationOp : public YondelServerOp {
public:
    SendBulkPushNotificationOp(std::vector<uint64_t> userIds, std::vector<uint64_t> socialIds,
                               const char* alert, const char* name, int badge, IRequestCallBack* callback,
                               const void* context);
    int Execute() override;

    std::vector<uint64_t> userIds;
    std::vector<uint64_t> socialIds;
    std::string alert;
    std::string messageName;
    int badge;
};

class InitViralGameOp : public YondelServerOp {
public:
    InitViralGameOp(const char* gameId, int gameCount, const char* notifMsg, IRequestCallBack* callback,
                    const void* context);
    int Execute() override;

    std::string gameId;
    int gameCount;
    std::string notifMsg;
};

class LeaveFromViralPoolOp : public YondelServerOp {
public:
    LeaveFromViralPoolOp(IRequestCallBack* callback, const void* context);
    int Execute() override;
};

// The desktop stand-in's device asks, by its push token, for the pushes that reached it after an id:
// the reply holds "pushes" (each with "id", "name", "alert", "badge") and the device's "badge".
class DevicePushesOp : public YondelServerOp {
public:
    DevicePushesOp(const char* token, long long after, IRequestCallBack* callback, const void* context);
    int Execute() override;

private:
    std::string _token;
    long long _after;
};

// Asks for a named property of the player; the reply object holds its members. Plain URL form.
class QueryOp : public YondelServerOp {
public:
    QueryOp(const char* prop, IRequestCallBack* callback, const void* context);
    int Execute() override;
    const std::string& GetProperty() const { return _prop; }

private:
    std::string _prop;
};

// The reply's "is_new_device" tells whether this device never played before.
class CheckIsNewInstallByInviteOp : public YondelServerOp {
public:
    CheckIsNewInstallByInviteOp(const char* udid, uint64_t inviterId, IRequestCallBack* callback,
                                const void* context);
    int Execute() override;
    uint64_t GetInviterId() const { return _inviterId; }
    // Only the JSON boolean true counts.
    bool GetIsNewDevice() const;

private:
    std::string _udid;
    uint64_t _inviterId;
};
