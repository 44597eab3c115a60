#include "Notifications.h"

#include <cstdlib>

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
    static NotificationsState state;
    return state;
}

cocos2d::RemoteNotificationService* Service() {
    return cocos2d::RemoteNotificationService::getInstance();
}

std::string MemberOf(const Notifications::Payload& payload, const char* name) {
    const auto found = payload.find(name);
    return found != payload.end() ? found->second : "";
}

int IntMemberOf(const Notifications::Payload& payload, const char* name) {
    const std::string text = MemberOf(payload, name);
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

bool Notifications::Init(NotificationsTypes types) {
    NotificationsState& state = State();
    if (state.initialised) return true;
    if (Service() != nullptr) Service()->registerForRemoteNotifications(types);
    SetBadgeNumber(0);
    state.initialised = true;
    return true;
}

Notifications::NotificationItemInfo Notifications::ConvertRemoteNotification(const Payload& payload) {
    NotificationItemInfo info;
    info.source = SOURCE_REMOTE;
    info.name = MemberOf(payload, "name");
    info.data = MemberOf(payload, "data");
    info.badge = IntMemberOf(payload, "badge");
    info.body = MemberOf(payload, "alert");
    info.category = MemberOf(payload, "category");
    info.actionIdentifier = MemberOf(payload, "ipn-action-identifier");
    return info;
}

Notifications::NotificationItemInfo Notifications::ConvertLocalNotification(const Payload& payload) {
    NotificationItemInfo info;
    info.source = SOURCE_LOCAL;
    info.name = MemberOf(payload, "name");
    info.data = MemberOf(payload, "data");
    info.body = MemberOf(payload, "body");
    info.badge = IntMemberOf(payload, "badge");
    info.fireTime = std::strtoull(MemberOf(payload, "firetime").c_str(), nullptr, 10);
    return info;
}

Notifications::NotificationSourceTypes Notifications::GetLaunchNotificationType() {
    return State().launchType;
}

void Notifications::SetLaunchNotificationType(NotificationSourceTypes type, const Payload* payload) {
    State().launchType = type;
    if (payload != nullptr) SetBadgeNumber(IntMemberOf(*payload, "badge"));
}

void Notifications::SetBadgeNumber(int number) {
    if (Service() != nullptr) Service()->setBadgeNumber(number);
}

std::string Notifications::GetRemoteNotificationToken() {
    return State().token;
}

void Notifications::SetRemoteNotificationToken(const std::string& token) {
    NotificationsState& state = State();
    if (token == state.token) return;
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
    return Service() != nullptr && Service()->alertsAllowed();
}

void Notifications::Reset() {
    State() = NotificationsState();
}
