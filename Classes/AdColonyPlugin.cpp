/*
 * Wraps one long-lived video network client behind static calls and turns its notices into calls
 * on a single listener. Init hooks up the notices and starts the client; after that Show leads to
 * a started notice, then to a reward when the video was completed, then to a finished notice.
 * Listener and player id are file-wide state, so they can be set in any order around Init.
 */
#include "AdColonyPlugin.h"

#include <functional>
#include <utility>

#include "IAdColonyListener.h"
#include "StandInVideoNetwork.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

IAdColonyListener* sAdColonyListener = nullptr;
std::string sAdColonyCustomId;

// The listener is looked up when the queued function runs, not when it is queued, so a notice
// still waiting when the listener is cleared is dropped.
void toAdColonyListener(std::function<void(IAdColonyListener&)> notice) {
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
        [notice = std::move(notice)] {
            if (sAdColonyListener != nullptr) notice(*sAdColonyListener);
        });
}

// The currency a rewarded ad pays in, and how much of it the server confirmed.
void adColonyReward(const std::string& adName, int coins, int bombs) {
    // A finished "coin" ad with 5 coins is reported as "coins", 5; a "Word" ad keeps its name and
    // counts as 1.
    const std::string currency = adName == "coin" ? "coins" : adName == "bomb" ? "bombs" : adName;
    const int amount = adName == "coin" ? coins : adName == "bomb" ? bombs : 1;
    toAdColonyListener([adName, currency, amount](IAdColonyListener& listener) {
        listener.onAdColonyReward(adName, currency, amount, true);
    });
}

}  // namespace

StandInVideoNetwork& AdColonyPlugin::Client() {
    static StandInVideoNetwork* client =
        new StandInVideoNetwork("adcolony", {"coin", "bomb", "Word", "video"});
    return *client;
}

void AdColonyPlugin::Init() {
    StandInVideoNetwork::Notices notices;
    notices.ready = [](const std::string& adName) {
        toAdColonyListener(
            [adName](IAdColonyListener& listener) { listener.onAdColonyChange(adName, true); });
    };
    notices.started = [](const std::string& adName) {
        toAdColonyListener([adName](IAdColonyListener& listener) { listener.onAdColonyStarted(adName); });
    };
    notices.finished = [](const std::string& adName, StandInVideoNetwork::FinishState state, int coins,
                          int bombs) {
        // The reward is queued ahead of the finished notice, so the listener hears of it first. A
        // skipped video gets only the finished notice.
        if (state == StandInVideoNetwork::Completed && adName != "video")
            adColonyReward(adName, coins, bombs);
        toAdColonyListener([adName](IAdColonyListener& listener) { listener.onAdColonyFinished(adName); });
    };
    Client().Start(notices);
    // Hands over an id that was set before the client started.
    Client().SetServerId(sAdColonyCustomId);
}

void AdColonyPlugin::SetListener(IAdColonyListener* listener) {
    sAdColonyListener = listener;
}

void AdColonyPlugin::SetCustomID(const std::string& id) {
    sAdColonyCustomId = id;
    Client().SetServerId(id);
}

int AdColonyPlugin::GetStatus(const std::string& adName) {
    return Client().IsReady(adName) ? kStatusReady : 0;
}

void AdColonyPlugin::Show(const std::string& adName) {
    Client().Show(adName);
}

bool AdColonyPlugin::IsVideoRunning() {
    return Client().IsShowing();
}

void AdColonyPlugin::Reset() {
    sAdColonyListener = nullptr;
    sAdColonyCustomId.clear();
    Client().Reset();
}
