#include "FacebookImpl.h"

#include "FacebookAccount.h"
#include "GameSettings.h"
#include "YondelServer.h"

namespace {

FacebookImpl& Failing() {
    static FacebookImpl client;
    return client;
}

FacebookImpl*& Installed() {
    static FacebookImpl* client = nullptr;
    return client;
}

}  // namespace

FacebookImpl* FacebookImpl::GetInstance() {
    return Installed() != nullptr ? Installed() : &Failing();
}

void FacebookImpl::SetInstance(FacebookImpl* client) {
    Installed() = client;
}

void FacebookImpl::PlugIntoServerCalls() {
    YondelServer::Links& links = YondelServer::GetLinks();
    links.facebookAccessToken = [] { return GetInstance()->GetAccessToken(); };
    links.facebookEmail = [] { return GetInstance()->GetEmailAddress(); };
    links.facebookName = [] { return std::string(); };
    GameSettings::GetLinks().facebookUserId = [] { return GetInstance()->GetUserID(); };
}

void FacebookImpl::StartLogin(FacebookAccount* account) {
    if (account != nullptr) account->onFBLoginFailed();
}

const std::vector<FacebookImpl::UserInfo*>& FacebookImpl::GetFriendList() {
    static const std::vector<UserInfo*> none;
    return none;
}
