#pragma once

#include <string>

#include "IAccount.h"
#include "RetrySchedule.h"
#include "YondelServerOp.h"

class CreateUsernameEvent;
class EmailCreateEvent;
class EmailLoginEvent;
class EmailLogoutEvent;
class ForgotPasswordEvent;
class ReloginEvent;

// The account back-end of e-mail players and guests (whose account is an e-mail account with a made-up
// address). Driven by the login screen's events and by the stored-account login; stores a successful
// login in the settings and hands it on to the login sequence. The password is kept only until the
// reply of the call that carried it has been handled.
class EmailAccount : public IAccount, public IRequestCallBack {
public:
    static EmailAccount* GetInstance();
    void Init();

    void Login(IRequestCallBack* callback) override;
    void Logout() override;
    bool IsLoggedIn() override { return false; }
    bool Create(const char* email, IRequestCallBack* callback) override;
    std::string GetEmailAddress() override { return _email; }
    std::string GetUserID() override { return _userId; }
    void CheckEmail(const char* email, IRequestCallBack* callback);

    void ShowEmailLoginPopup(void* unused);
    void SaveAccountDetails(YondelServerOp* op);
    void Callback(YondelServerOp* op, const void* context) override;

    void callbackfunc(EmailCreateEvent* event);
    void callbackfunc(EmailLoginEvent* event);
    void callbackfunc(CreateUsernameEvent* event);
    void callbackfunc(EmailLogoutEvent* event);
    void callbackfunc(ForgotPasswordEvent* event);
    void callbackfunc(ReloginEvent* event);

    // Tests: back to the state of a new process.
    void Reset();

private:
    EmailAccount() = default;

    void OnCreateReply(YondelServerOp* op);
    static bool IsCreationUnanswered(YondelServerOp* op);
    void OnCreated(YondelServerOp* op, const char* kind);
    void OnLoginReply(YondelServerOp* op);
    void OnCheckReply(YondelServerOp* op);
    void OnUserNameReply(YondelServerOp* op);
    void OnForgotPasswordReply(YondelServerOp* op);
    // A stored account's login that got no reply is sent again once the server may be back.
    void RetryStoredLogin();
    // The address is the account kept on the device.
    static bool IsStoredAccount(const std::string& email);
    static void LeaveRefusedAccount(const std::string& email);
    void ReopenEmailLoginPopup();
    void ReopenGetPasswordPopup();

    std::string _email;
    std::string _password;
    std::string _userId;
    std::string _pendingUserName;
    bool _existingAccount = false;
    bool _registered = false;
    RetrySchedule _retry;
    // The address of the last creation without a usable reply, and its request id.
    std::string _createEmail;
    std::string _createRequestId;
    RetrySchedule _createRetry;
    // A check, creation or login started by the screens waits for its reply.
    bool _inFlight = false;
};
