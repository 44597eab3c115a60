#pragma once

#include <string>

class IRequestCallBack;

// An account back-end: e-mail (with guests) or the social network.
class IAccount {
public:
    virtual ~IAccount() = default;
    virtual void Login(IRequestCallBack* callback) = 0;
    virtual void Logout() = 0;
    virtual bool IsLoggedIn() = 0;
    virtual bool Create(const char* text, IRequestCallBack* callback) = 0;
    virtual std::string GetEmailAddress() = 0;
    virtual std::string GetUserID() = 0;
};
