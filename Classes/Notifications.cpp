/*
 * Passes notification requests to the platform services and keeps the process-wide state, such as
 * the launch type, the push token and the callbacks. Init cancels what is pending, so it has to
 * come before CreateNotification. After ConnectDevice a delivered notification is packed into a
 * text payload by payloadOf and given to the application controller; ConvertLocalNotification
 * reads the same keys back into a record. The push service may be null and is tested before use,
 * whereas the local service is used directly.
 */
#include "Notifications.h"

#include <cstdlib>

#include "AppController.h"
#include "YondelServer.h"
#include "platform/LocalNotificationService.h"
#include "platform/RemoteNotificationService.h"

namespace {

struct NotificationsState {
    bool initialised = false;
    Notifications::NotificationSourceTypes launchType = Notifications::SOURCE_NONE;
    std::string token;
    std::function<void(Notifications::NotificationItemInfo)> launchCallback;
    std::function<void()> tokenChanged;
};

NotificationsState& State() {
    // Built on first use, so a call made during static initialisation also finds it ready.
    static NotificationsState state;
    return state;
}

cocos2d::LocalNotificationService* device() {
    return cocos2d::LocalNotificationService::getInstance();
}

cocos2d::RemoteNotificationService* pushService() {
    return cocos2d::RemoteNotificationService::getInstance();
}

std::string payloadValue(const AppController::Payload& payload, const char* key) {
    const auto found = payload.find(key);
    return found == payload.end() ? "" : found->second;
}

// A number of the payload, 0 when it holds none or one out of range.
long long payloadNumber(const AppController::Payload& payload, const char* key) {
    const std::string text = payloadValue(payload, key);
    // At most 18 characters keeps the value below the 64-bit limit of about 9.2e18, so strtoll
    // cannot overflow; "12a" gives 0.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("-0123456789") != std::string::npos)
        return 0;
    return std::strtoll(text.c_str(), nullptr, 10);
}

AppController::Payload payloadOf(const cocos2d::LocalNotificationService::Notification& notification) {
    AppController::Payload payload;
    if (!notification.name.empty()) payload["name"] = notification.name;
    if (!notification.data.empty()) payload["data"] = notification.data;
    if (!notification.body.empty()) payload["body"] = notification.body;
    // The numbers are written even when 0; empty texts are left out, and payloadValue reads them
    // back as empty.
    payload["fire_time"] = std::to_string(notification.fireTime);
    payload["badge"] = std::to_string(notification.badge);
    return payload;
}

}  // namespace

bool Notifications::Init(int types) {
    NotificationsState& state = State();
    // A second Init must not get past this, or it would cancel what has been scheduled since the
    // first.
    if (state.initialised) return true;
    if (pushService() != nullptr) pushService()->registerForRemoteNotifications(types);
    SetBadgeNumber(0);
    device()->cancel("");
    state.initialised = true;
    return true;
}

bool Notifications::CreateNotification(const NotificationItemInfo& item) {
    // Beyond INT64_MAX the cast below would turn the time negative.
    if (item.fireTime == 0 || item.fireTime > static_cast<uint64_t>(INT64_MAX)) return false;
    cocos2d::LocalNotificationService::Notification notification;
    notification.name = item.name;
    notification.body = item.body;
    notification.data = item.data;
    notification.fireTime = static_cast<int64_t>(item.fireTime);
    notification.badge = item.badge;
    return device()->schedule(notification);
}

bool Notifications::RemoveNotification(std::string name) {
    device()->cancel(name);
    return true;
}

Notifications::NotificationItemInfo Notifications::ConvertRemoteNotification(const Payload& payload) {
    NotificationItemInfo item;
    item.source = SOURCE_REMOTE;
    item.name = payloadValue(payload, "name");
    item.data = payloadValue(payload, "data");
    item.badge = static_cast<int>(payloadNumber(payload, "badge"));
    // A push carries its text under "alert", a local notification under "body"; fireTime stays 0
    // for a push.
    item.body = payloadValue(payload, "alert");
    item.category = payloadValue(payload, "category");
    item.actionIdentifier = payloadValue(payload, "ipn-action-identifier");
    return item;
}

Notifications::NotificationItemInfo Notifications::ConvertLocalNotification(void* notification) {
    NotificationItemInfo item;
    item.source = SOURCE_LOCAL;
    if (notification == nullptr) return item;
    // The cast is unchecked: the pointer must be to an AppController::Payload.
    const auto& payload = *static_cast<const AppController::Payload*>(notification);
    item.name = payloadValue(payload, "name");
    item.data = payloadValue(payload, "data");
    item.body = payloadValue(payload, "body");
    const long long fireTime = payloadNumber(payload, "fire_time");
    // A negative time such as -5 would wrap to a huge unsigned value, so it becomes 0.
    item.fireTime = fireTime > 0 ? static_cast<uint64_t>(fireTime) : 0;
    item.badge = static_cast<int>(payloadNumber(payload, "badge"));
    return item;
}

Notifications::NotificationSourceTypes Notifications::GetLaunchNotificationType() {
    return State().launchType;
}

void Notifications::SetLaunchNotificationType(NotificationSourceTypes type, void* payload) {
    State().launchType = type;
    if (payload == nullptr) return;
    const auto& values = *static_cast<const AppController::Payload*>(payload);
    SetBadgeNumber(static_cast<int>(payloadNumber(values, "badge")));
}

void Notifications::SetBadgeNumber(int number) {
    device()->setBadgeNumber(number);
}

std::string Notifications::GetRemoteNotificationToken() {
    return State().token;
}

void Notifications::SetRemoteNotificationToken(const std::string& token) {
    NotificationsState& state = State();
    if (token == state.token) return;
    // Stored before the callback runs, so the callback can already read the new token.
    state.token = token;
    if (state.tokenChanged) state.tokenChanged();
}

void Notifications::SetLaunchNotificationCallback(std::function<void(NotificationItemInfo)> callback) {
    State().launchCallback = std::move(callback);
}

void Notifications::SetNotificationTokenChangedCallback(std::function<void()> callback) {
    State().tokenChanged = std::move(callback);
}

bool Notifications::IsPushNotificationEnabled() {
    return pushService() != nullptr && pushService()->alertsAllowed();
}

void Notifications::ConnectDevice() {
    // The lambda reads the time at each call rather than fixing it at connection.
    device()->setClock([] { return static_cast<int64_t>(YondelServer::GetDeviceTime()); });
    // The device delivers only while frames run, that is while the game is in front.
    device()->setReceiver([](const cocos2d::LocalNotificationService::Notification& notification) {
        // The payload is a temporary that lasts only until this call returns.
        AppController().didReceiveLocalNotification(payloadOf(notification), true);
    });
}

void Notifications::Reset() {
    // Drops the token and both callbacks too, and lets Init run again; the services themselves are
    // not touched.
    State() = NotificationsState();
}
