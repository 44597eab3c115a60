#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SocialPlugin.h"

// The social plug-in of this platform: an HTTP client of the loopback graph service whose base
// address is CC_GRAPH_URL (unset: every login is cancelled), logging in as the test user CC_SOCIAL_USER. The
// access token is kept only in its disguised setting, so a relaunch is logged in at once; it travels in a
// header, never in a URL. Replies reach the listener on the main thread, through the engine's HTTP client;
// replies to requests of an earlier login are dropped.
class GraphSocialPlugin : public SocialPlugin {
public:
    GraphSocialPlugin();
    ~GraphSocialPlugin() override;

    bool isLoggedIn() override;
    void login(const std::vector<std::string>& permissions) override;
    void logout() override;
    std::string getAccessToken() override;
    std::vector<std::string> getPermissionList() override { return _granted; }
    void requestReadPermissions(const std::vector<std::string>& permissions) override;
    void requestPublishPermissions(const std::vector<std::string>& permissions) override;
    void api(const std::string& path, const std::string& method, const Parameters& params,
             const std::string& tag) override;
    void share(const ShareContent& content) override;
    void dialog(const ShareContent& content) override;
    void appInvite(const std::string& appLinkUrl, const std::string& previewImageUrl) override;
    void sendRequest(const std::vector<std::string>& recipients, const std::string& title,
                     const std::string& message) override;

    // The largest photo the network takes.
    static constexpr size_t kMaxPhotoBytes = 8 * 1024 * 1024;

private:
    // A reply: whether it came with status 200, and its body ("" when none came).
    using Reply = std::function<void(bool ok, const std::string& body)>;

    void Send(const std::string& method, const std::string& path, const Parameters& params, std::string body,
              const Reply& reply);
    void OnTestLogin(bool ok, const std::string& body);
    void RequestPermissions(const std::vector<std::string>& permissions);
    void ReadGrants(const std::string& body);

    std::shared_ptr<bool> _alive;
    // Counts logins and logouts: a reply of an earlier one is dropped.
    unsigned _session = 0;
    bool _loggingIn = false;
    bool _grantsKnown = false;
    std::vector<std::string> _granted;
};
