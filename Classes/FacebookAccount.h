#pragma once

#include <string>

#include "IAccount.h"
#include "YondelServerOp.h"

class FacebookLoginEvent;
class FBLogoutEvent;

// The account back-end of social-network players: after the social client's own login it logs into
// the game server with the social identity (making a game account for a new one), stores the
// account, fetches the friend lists and hands the login on to the login sequence.
class FacebookAccount : public IAccount, public IRequestCallBack {
public:
    static FacebookAccount* GetInstance();
    void Init();

    void Login(IRequestCallBack* callback) override;
    void Logout() override;
    bool IsLoggedIn() override;
    bool Create(const char* text, IRequestCallBack* callback) override;
    std::string GetEmailAddress() override;
    std::string GetUserID() override;
    virtual void OnLoginComplete();
    void onFBLoginCancelled();
    void onFBLoginFailed();
    void SaveAccountDetails(YondelServerOp* op);
    void Callback(YondelServerOp* op, const void* context) override;

    void callbackfunc(FacebookLoginEvent* event);
    void callbackfunc(FBLogoutEvent* event);

private:
    FacebookAccount() = default;

    void OnLoginReply(YondelServerOp* op);
    void OnCreateReply(YondelServerOp* op);
    void CountAssociation(YondelServerOp* op, bool wasGuest, unsigned long long guestId);

    bool _registered = false;
};
