#include "LocalNotificationInfo.h"

#include <cstdlib>

#include "LocalNotificationTemplate.h"

void LocalNotificationInfo::setNotificationTemplate(LocalNotificationTemplate* t) {
    notificationTemplate = t;
    if (t == nullptr) return;
    const int count = t->message.GetStringListSize();
    if (count <= 0) return;
    messageIndex = std::rand() % count;
    message = t->message.GetString(messageIndex);
}
