#pragma once

#include <functional>
#include <map>
#include <string>

namespace cocos2d {

// The phone's remote (push) notification service: the permission to show alerts, the registration
// that yields the device's push token, the application icon's badge, and pushes that reach the device.
// The platform installs one at start-up; without one, nothing is registered and no alert is allowed.
class RemoteNotificationService {
public:
    // A push as the device hands it over: the members of its payload ("name", "alert", "badge", ...).
    using Payload = std::map<std::string, std::string>;

    // Where the service reports; the platform's launch code points these at the application delegate.
    struct Delegate {
        std::function<void(const std::string& tokenDescription)> registered;
        std::function<void(const std::string& error)> registrationFailed;
        std::function<void(const Payload& payload, bool foreground)> received;
    };

    virtual ~RemoteNotificationService() = default;

    // Asks the player for the kinds (1 badge, 2 sound, 4 alert) and registers for pushes; the token, or
    // the failure, comes later through the delegate.
    virtual void registerForRemoteNotifications(int kinds) = 0;
    // Whether the player allows alerts.
    virtual bool alertsAllowed() const = 0;
    virtual void setBadgeNumber(int number) = 0;
    virtual int getBadgeNumber() const = 0;

    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    const Delegate& getDelegate() const { return _delegate; }

    // The installed service, or null; the caller keeps ownership.
    static RemoteNotificationService* getInstance();
    static void setInstance(RemoteNotificationService* service);

private:
    Delegate _delegate;
};

}  // namespace cocos2d
