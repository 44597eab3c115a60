#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The phone's local notifications: pending notifications by name that the device shows at their time,
// and the application icon badge. Each platform folder defines the service it runs on.
class LocalNotificationService {
public:
    struct Notification {
        std::string name;
        std::string body;
        std::string data;
        // Seconds since 1970.
        int64_t fireTime = 0;
        int badge = 0;
    };
    // Seconds since 1970 as the device reads them.
    using Clock = std::function<int64_t()>;
    // A notification the device delivered while the application was running.
    using Receiver = std::function<void(const Notification&)>;

    virtual ~LocalNotificationService() = default;

    // The platform's service, made on first use.
    static LocalNotificationService* getInstance();
    // Replaces the service (start-up, tests); null makes the next getInstance make the platform's again.
    static void setInstance(std::unique_ptr<LocalNotificationService> service);

    // A pending notification of the same name is replaced; one whose time is not after the device
    // clock is dropped, as the device does. True when it is pending.
    virtual bool schedule(const Notification& notification) = 0;
    // Cancels the pending notifications of a name, or every one for an empty name.
    virtual void cancel(const std::string& name) = 0;
    // Pending notifications, earliest first.
    virtual std::vector<Notification> pending() = 0;
    virtual void setBadgeNumber(int number) = 0;
    virtual int getBadgeNumber() const = 0;
    // Removes the pending notification of a name and gives it back, as a tap on it does; false when
    // none is pending.
    virtual bool take(const std::string& name, Notification* taken) = 0;
    // At launch: removes and gives back the notifications that came due while the application was not
    // running (the device showed them then).
    virtual std::vector<Notification> collectShownWhileClosed() = 0;

    virtual void setClock(Clock clock) = 0;
    virtual void setReceiver(Receiver receiver) = 0;

private:
    // Defined by the platform folder.
    static std::unique_ptr<LocalNotificationService> createPlatformService();
};

NS_CC_END
