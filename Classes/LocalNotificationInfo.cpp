#include "LocalNotificationInfo.h"

#include "LocalNotificationTemplate.h"
#include "base/RandomHelper.h"

void LocalNotificationInfo::setNotificationTemplate(LocalNotificationTemplate* chosen) {
    notificationTemplate = chosen;
    if (chosen == nullptr || chosen->texts.empty()) return;
    const auto index = cocos2d::RandomHelper::getEngine()() % chosen->texts.size();
    messageIndex = static_cast<int>(index);
    message = chosen->texts[index];
}
