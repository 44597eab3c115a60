/*
 * Plays a social network for tests without any network behind it. Outgoing calls are copied into
 * public lists that a test reads afterwards, and the replies are sent by the test itself through
 * the listener. The public fields steer the few answers given at once, so they must be set before
 * the code under test makes its call.
 */
#pragma once

#include <string>
#include <vector>

#include "SocialPlugin.h"

namespace gametest {

// A social plug-in that notes every call and answers only when the test tells it to (through the
// listener), except for the login itself and, when a profile is set, the "me" read.
class ScriptedSocialPlugin : public SocialPlugin {
public:
    // Refuse also ends a session that was open, because login overwrites loggedIn; Hold changes
    // nothing and calls nobody.
    enum class LoginAnswer { Grant, Refuse, Hold };
    struct ApiCall {
        std::string path;
        std::string method;
        Parameters params;
        std::string tag;
    };
    struct RequestSent {
        std::vector<std::string> recipients;
        std::string title;
        std::string message;
    };

    // Lets a test outside the class reach the same listener that login and api answer to.
    static SocialPluginListener* CurrentListener() { return Listener(); }

    bool isLoggedIn() override { return loggedIn; }
    void login(const std::vector<std::string>& permissions) override {
        loginPermissions.push_back(permissions);
        // The permissions are noted before this return, so a held login can still be checked.
        if (loginAnswer == LoginAnswer::Hold) return;
        // Set before onLogin, so a listener that asks isLoggedIn() inside the callback already
        // sees the new state.
        loggedIn = loginAnswer == LoginAnswer::Grant;
        Listener()->onLogin(loggedIn, loggedIn ? "" : "cancelled");
    }
    void logout() override {
        ++logouts;
        loggedIn = false;
    }
    std::string getAccessToken() override { return token; }
    std::vector<std::string> getPermissionList() override { return granted; }
    void requestReadPermissions(const std::vector<std::string>& permissions) override {
        readRequests.push_back(permissions);
    }
    void requestPublishPermissions(const std::vector<std::string>& permissions) override {
        publishRequests.push_back(permissions);
    }
    void api(const std::string& path, const std::string& method, const Parameters& params,
             const std::string& tag) override {
        calls.push_back({path, method, params, tag});
        // The call is noted first, so a listener that makes another api call from onAPI keeps the
        // list in order.
        if (tag == "me" && !profile.empty()) Listener()->onAPI("me", profile);
    }
    void share(const ShareContent& content) override { shares.push_back(content); }
    // Shares one list with share(), so a test cannot tell from shares which of the two was called.
    void dialog(const ShareContent& content) override { shares.push_back(content); }
    void sendRequest(const std::vector<std::string>& recipients, const std::string& title,
                     const std::string& message) override {
        requests.push_back({recipients, title, message});
    }

    // The calls with the tag, in order.
    std::vector<ApiCall> CallsTagged(const std::string& tag) const {
        std::vector<ApiCall> found;
        for (const ApiCall& call : calls) {
            if (call.tag == tag) found.push_back(call);
        }
        return found;
    }

    LoginAnswer loginAnswer = LoginAnswer::Grant;
    bool loggedIn = false;
    std::string token;
    // The "me" reply given at once; empty: the test answers it.
    std::string profile;
    // Neither login nor the permission requests add to this; a test that wants a permission
    // granted puts it here.
    std::vector<std::string> granted;
    std::vector<std::vector<std::string>> loginPermissions;
    std::vector<std::vector<std::string>> readRequests;
    std::vector<std::vector<std::string>> publishRequests;
    std::vector<ApiCall> calls;
    std::vector<ShareContent> shares;
    std::vector<RequestSent> requests;
    int logouts = 0;
};

}  // namespace gametest
