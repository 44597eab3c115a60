#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/RemoteNotificationService.h"

namespace cocos2d {

// The Linux stand-in for the phone's push service. The player's answer to the permission question
// comes from CC_PUSH_PERMISSION ("ask": granted when asked, the default; "refuse": refused when asked;
// "allowed": granted before any question) and is kept in the writable folder, as a phone keeps it.
// Once granted, registering gives the token "linux-<install id>" on the next frame. With a token it
// asks the game server for the pushes that reached the device every CC_PUSH_POLL seconds of
// scheduler time (default 5): each is logged, written to "pushes.log" in the writable folder and sets
// the badge; in the foreground it is also handed to the delegate, in the background only logged. The id
// of the last push that reached the device is kept in the writable folder too, so that a device started
// again shows no push twice. A push larger than a phone's push service carries (4 KiB) is skipped and
// only noted as such.
class RemoteNotificationServiceLinux : public RemoteNotificationService {
public:
    struct Push {
        long long id = 0;
        Payload payload;
    };
    using FetchDone = std::function<void(bool ok, const std::vector<Push>& pushes, int badge)>;
    // Asks the server for the pushes after the id that reached the token's device; done runs on the
    // main thread, once.
    using Fetch = std::function<void(const std::string& token, long long after, FetchDone done)>;

    enum class Permission { Ask, Refuse, Allowed };
    struct Settings {
        std::string folder;
        // The device's install id, asked when the token is made.
        std::function<std::string()> installId;
        Permission permission = Permission::Ask;
        float pollSeconds = 5.0f;
    };
    // The permission and poll period from the environment, for that folder and install id.
    static Settings SettingsFromEnvironment(const std::string& folder,
                                            std::function<std::string()> installId);

    RemoteNotificationServiceLinux(Settings settings, Fetch fetch);
    ~RemoteNotificationServiceLinux() override;

    void registerForRemoteNotifications(int kinds) override;
    bool alertsAllowed() const override;
    void setBadgeNumber(int number) override { _badge = number; }
    int getBadgeNumber() const override { return _badge; }

    void setForeground(bool foreground) { _foreground = foreground; }
    const std::string& getToken() const { return _token; }
    // Whether what reached the device while the program was closed has come in: true with no token
    // (nothing can), else once a fetch of this run has been answered.
    bool hasCaughtUp() const { return !_registrationDue && (_token.empty() || _fetchedOnce); }

private:
    enum class Answer { None, Granted, Refused };
    void update(float dt);
    void deliver(const std::vector<Push>& pushes, int badge);
    void note(const Push& push) const;
    void noteSkipped(const Push& push) const;
    void writeLine(const std::string& line) const;
    Answer storedAnswer() const;
    void storeAnswer(Answer answer);
    long long storedCursor() const;
    void storeCursor() const;

    Settings _settings;
    Fetch _fetch;
    Answer _answer = Answer::None;
    bool _registrationDue = false;
    bool _fetching = false;
    bool _fetchedOnce = false;
    bool _foreground = true;
    int _badge = 0;
    float _sincePoll = 0;
    long long _lastId = 0;
    std::string _token;
    // Replies that come after the service is gone find this expired.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace cocos2d
