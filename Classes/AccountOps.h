#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "YondelServerOp.h"

// The account, login and user-lookup calls of the main service. Addresses, passwords, names and
// tokens are percent-escaped; the login calls carry the password in the query because the server
// reads it there, so no code logs their URLs.

class CreateEmailAccountOp : public YondelServerOp {
public:
    // A request id of an earlier attempt makes the server answer that attempt's reply again.
    CreateEmailAccountOp(const char* email, IRequestCallBack* callback, const void* context,
                         std::string earlierRequestId = "");
    int Execute() override;
    const char* GetEmailAddress() override { return _email.c_str(); }

private:
    std::string _email;
};

class EmailLoginOp : public YondelServerOp {
public:
    EmailLoginOp(const char* email, const char* password, IRequestCallBack* callback, const void* context);
    int Execute() override;
    const char* GetEmailAddress() override { return _email.c_str(); }
    const char* GetPassword() override { return _password.c_str(); }

private:
    std::string _email;
    std::string _password;
};

// Asks whether an address has an account by logging in with the empty password: "invalid_password"
// means it has, "invalid_account" that it has not. A server that accepts the empty password has not
// logged anyone in: that answer reaches the requester as "invalid_password" with no reply members,
// so no session or user id of it can be stored.
class EmailCheckOp : public YondelServerOp {
public:
    EmailCheckOp(const char* email, IRequestCallBack* callback, const void* context);
    int Execute() override;
    const char* GetEmailAddress() override { return _email.c_str(); }

private:
    class Guard : public IRequestCallBack {
    public:
        explicit Guard(IRequestCallBack* requester) : _requester(requester) {}
        void Callback(YondelServerOp* op, const void* context) override;

    private:
        IRequestCallBack* _requester;
    };

    std::string _email;
    Guard _guard;
};

class FacebookLoginOp : public YondelServerOp {
public:
    FacebookLoginOp(IRequestCallBack* callback, const void* context);
    int Execute() override;

private:
    std::string _accessToken;
    uint64_t _socialId = 0;
    std::string _email;
    std::string _name;
};

class CreateFacebookAccountOp : public YondelServerOp {
public:
    CreateFacebookAccountOp(IRequestCallBack* callback, const void* context);
    int Execute() override;

private:
    std::string _accessToken;
    uint64_t _socialId = 0;
    std::string _email;
    std::string _name;
};

// Changes the e-mail address, user name and password; a null text leaves that detail as it is, and
// so does an empty one. A change longer than the server takes is not sent at all rather than cut,
// since a cut password or address would be stored wrong without anyone noticing.
class UpdateAccountOp : public YondelServerOp {
public:
    static constexpr size_t kMaxChangesLength = 511;

    UpdateAccountOp(const char* userName, const char* email, const char* password, IRequestCallBack* callback,
                    const void* context);
    int Execute() override;
    const char* GetEmailAddress() override { return _email.c_str(); }
    const char* GetPassword() override { return _password.c_str(); }
    const std::string& GetUserName() const { return _userName; }

private:
    std::string _userName;
    std::string _email;
    std::string _password;
};

class ForgotPasswordOp : public YondelServerOp {
public:
    ForgotPasswordOp(const char* email, IRequestCallBack* callback, const void* context);
    int Execute() override;
    const char* GetEmailAddress() override { return _email.c_str(); }

private:
    std::string _email;
};

// Looks a player up by social id, else by user name, else by e-mail address.
class LookupUserOp : public YondelServerOp {
public:
    LookupUserOp(uint64_t socialId, const char* userName, const char* email, IRequestCallBack* callback,
                 const void* context);
    int Execute() override;
    const char* GetEmailAddress() override { return _email.c_str(); }
    uint64_t GetSocialID() const { return _socialId; }
    const std::string& GetUserName() const { return _userName; }

private:
    uint64_t _socialId;
    std::string _userName;
    std::string _email;
};

class LookupFacebookUsersOp : public YondelServerOp {
public:
    LookupFacebookUsersOp(const uint64_t* socialIds, unsigned count, IRequestCallBack* callback,
                          const void* context);
    int Execute() override;

private:
    std::vector<uint64_t> _socialIds;
};

// The reply's "snid" names the social network to offer by default.
class GeoIPOp : public YondelServerOp {
public:
    GeoIPOp(IRequestCallBack* callback, const void* context);
    int Execute() override;
};

class SaveUniqueDeviceIDOp : public YondelServerOp {
public:
    SaveUniqueDeviceIDOp(const char* udid, IRequestCallBack* callback, const void* context);
    int Execute() override;

private:
    std::string _udid;
};

class RemoveUniqueDeviceIDOp : public YondelServerOp {
public:
    RemoveUniqueDeviceIDOp(const char* udid, IRequestCallBack* callback, const void* context);
    int Execute() override;

private:
    std::string _udid;
};
