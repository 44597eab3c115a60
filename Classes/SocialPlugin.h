#pragma once

#include <map>
#include <string>
#include <vector>

#include "SocialPluginListener.h"

// The seam to the social network's own client: the game's social client talks to the network only
// through it. The plug-in installed at start-up serves the whole run; tests install scripted ones.
class SocialPlugin {
public:
    // What a share or share dialog posts: a photo file, or a link with its texts.
    struct ShareContent {
        std::string title;
        std::string imagePath;
        std::string link;
        std::string text;
        std::string imageUrl;
    };
    using Parameters = std::map<std::string, std::string>;

    virtual ~SocialPlugin() = default;

    // The installed plug-in; one that refuses everything until another is installed.
    static SocialPlugin* Get();
    // Installs a plug-in (the caller keeps it) and hands it the current listener; null puts the
    // refusing one back.
    static void Install(SocialPlugin* plugin);
    // The one listener of every installed plug-in; the last one registered gets everything.
    static void SetListener(SocialPluginListener* listener);

    virtual bool isLoggedIn() { return false; }
    virtual void login(const std::vector<std::string>& permissions);
    virtual void logout() {}
    virtual std::string getAccessToken() { return ""; }
    virtual std::vector<std::string> getPermissionList() { return {}; }
    virtual void requestReadPermissions(const std::vector<std::string>& permissions);
    virtual void requestPublishPermissions(const std::vector<std::string>& permissions);
    // The reply body comes back through onAPI with the tag ("" when there was none).
    virtual void api(const std::string& path, const std::string& method, const Parameters& params,
                     const std::string& tag);
    virtual void share(const ShareContent& content);
    virtual void dialog(const ShareContent& content);
    virtual void appInvite(const std::string& appLinkUrl, const std::string& previewImageUrl);
    virtual void sendRequest(const std::vector<std::string>& recipients, const std::string& title,
                             const std::string& message);
    // The records of an "invitable_friends" reply: "data" entries with their "picture" -> "data" ->
    // "url"; nothing for a reply that does not parse.
    virtual std::vector<SocialPluginListener::InvitableRecord> readInvitableFriends(const std::string& json);

    // The application's own stops and starts, for a plug-in that keeps work in flight.
    virtual void onEndOfUse() {}
    virtual void onStartOfUse() {}

protected:
    static SocialPluginListener* Listener();
};
