#pragma once

#include <sqlite3.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/LocalNotificationService.h"

NS_CC_BEGIN

// The desktop stand-in for the phone's local notifications: pending notifications live by name in
// "device_notifications.db3" in a folder, so they outlast the process; once a second of scheduler time
// those that are due leave and are delivered. The desktop shows nothing: a delivery, a plan and a
// cancel are each a log line and a line of "local_notifications.log" in the same folder.
class StoredLocalNotificationService : public LocalNotificationService {
public:
    // The folder ends with "/". A store that cannot be read is started afresh.
    StoredLocalNotificationService(const std::string& folder, Clock clock);
    ~StoredLocalNotificationService() override;
    StoredLocalNotificationService(const StoredLocalNotificationService&) = delete;
    StoredLocalNotificationService& operator=(const StoredLocalNotificationService&) = delete;

    bool schedule(const Notification& notification) override;
    void cancel(const std::string& name) override;
    std::vector<Notification> pending() override;
    void setBadgeNumber(int number) override;
    int getBadgeNumber() const override { return _badge; }
    bool take(const std::string& name, Notification* taken) override;
    std::vector<Notification> collectShownWhileClosed() override;
    void setClock(Clock clock) override;
    void setReceiver(Receiver receiver) override { _receiver = std::move(receiver); }

    // Delivers the due notifications one by one, each after the one before was handled, so a handler
    // that cancels a notification keeps it from being delivered.
    void deliverDue();

private:
    bool open();
    void openFresh();
    void close();
    sqlite3_stmt* statement(const std::string& sql);
    int64_t now() const;
    bool nextDue(Notification* due);
    void remove(const std::string& name);
    void note(const char* what, const Notification& notification);
    void tick(float dt);

    std::string _folder;
    Clock _clock;
    Receiver _receiver;
    sqlite3* _db = nullptr;
    std::map<std::string, sqlite3_stmt*> _statements;
    std::ofstream _log;
    int _badge = 0;
    float _sinceDelivery = 0;
};

NS_CC_END
