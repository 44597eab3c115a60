#include "LocalNotificationInfo.h"

#include "LocalNotificationTemplate.h"
#include "base/RandomHelper.h"

void LocalNotificationInfo::setNotificationTemplate(LocalNotificationTemplate* t) {
    notificationTemplate = t;
    if (t == nullptr) return;
    const int count = t->message.GetStringListSize();
    if (count <= 0) return;
    // The engine CC_RANDOM_SEED seeds, so a seeded run picks the same texts.
    messageIndex = static_cast<int>(cocos2d::RandomHelper::getEngine()() % static_cast<unsigned>(count));
    message = t->message.GetString(messageIndex);
}
