/*
 * Keeps a plain pointer, null at first; whoever installed a service must call setInstance(nullptr)
 * before destroying it.
 */
#include "platform/RemoteNotificationService.h"

namespace cocos2d {

namespace {
RemoteNotificationService* sInstalledPushService = nullptr;
}

RemoteNotificationService* RemoteNotificationService::getInstance() {
    return sInstalledPushService;
}

void RemoteNotificationService::setInstance(RemoteNotificationService* service) {
    sInstalledPushService = service;
}

}  // namespace cocos2d
