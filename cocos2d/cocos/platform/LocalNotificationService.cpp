/*
 * Keeps one owned service in a function-local static, which getInstance fills on demand and
 * setInstance overwrites.
 */
#include "platform/LocalNotificationService.h"

NS_CC_BEGIN

namespace {

std::unique_ptr<LocalNotificationService>& serviceSlot() {
    static std::unique_ptr<LocalNotificationService> service;
    return service;
}

}  // namespace

LocalNotificationService* LocalNotificationService::getInstance() {
    auto& service = serviceSlot();
    if (!service) service = createPlatformService();
    return service.get();
}

// Destroys the service held before, so pointers getInstance returned earlier dangle.
void LocalNotificationService::setInstance(std::unique_ptr<LocalNotificationService> service) {
    serviceSlot() = std::move(service);
}

NS_CC_END
