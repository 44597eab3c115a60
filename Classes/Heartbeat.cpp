#include "Heartbeat.h"

#include "GameConstants.h"
#include "GameSettings.h"
#include "NetworkInfo.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

// The pulse when the configuration gives none that can be used.
constexpr int kDefaultPulseRate = 120;

}  // namespace

Heartbeat* Heartbeat::GetInstance() {
    // Kept for the life of the process.
    static Heartbeat* instance = Create();
    return instance;
}

Heartbeat* Heartbeat::Create() {
    return new Heartbeat();
}

void Heartbeat::Start() {
    if (!GameConstants::GetVirality()) return;
    Beat(0.0f);
    const int configured = GameConstants::GetPulseRate();
    // A pulse of zero or less would beat every frame.
    _pulseRate = configured > 0 ? configured : kDefaultPulseRate;
    cocos2d::Director::getInstance()->getScheduler()->schedule(CC_SCHEDULE_SELECTOR(Heartbeat::Beat), this,
                                                               static_cast<float>(_pulseRate), false);
}

void Heartbeat::Beat(float /*dt*/) {
    if (!GameConstants::GetVirality()) return;
    if (!NetworkInfo::IsConnected()) return;
    if (GameSettings::GetDeviceLocale() != GameSettings::GetDefaultLocale()) return;
    YondelServer::RequestHeartbeat(nullptr, this);
}

void Heartbeat::Stop() {
    cocos2d::Director::getInstance()->getScheduler()->unschedule(CC_SCHEDULE_SELECTOR(Heartbeat::Beat), this);
}
