/*
 * Drives one video client and keeps the player id and the listener for it. Init wires the client's
 * notices to UnityAdsBridge, which in turn asks GetListener whom to tell.
 */
#include "UnityAdsWrapper.h"

#include "StandInVideoNetwork.h"
#include "UnityAdsBridge.h"
#include "base/Log.h"

namespace {

std::string sUserID;
IUnityAdsListener* pUnityAdsListener = nullptr;

}  // namespace

StandInVideoNetwork& UnityAdsWrapper::Client() {
    // Created on first use and never deleted, so the reference stays valid until the process ends.
    static StandInVideoNetwork* client = new StandInVideoNetwork("unity", {"coin", "bomb", "word"});
    return *client;
}

bool UnityAdsWrapper::Init(const std::string& userId, bool testMode, IUnityAdsListener* listener) {
    cocos2d::log("ads: video network initialised (test mode %d)", testMode ? 1 : 0);
    sUserID = userId;
    // Kept as a bare pointer that is not owned, so the listener has to live until Reset or another
    // Init replaces it. It is set before the client starts.
    pUnityAdsListener = listener;
    StandInVideoNetwork::Notices notices;
    notices.ready = &UnityAdsBridge::PlacementReady;
    notices.started = &UnityAdsBridge::PlacementStarted;
    // Adapts the client's four-argument notice to the bridge's two, dropping the last two numbers.
    notices.finished = [](const std::string& placement, StandInVideoNetwork::FinishState state, int, int) {
        UnityAdsBridge::PlacementFinished(placement, state);
    };
    notices.error = &UnityAdsBridge::Errored;
    Client().Start(notices);
    return true;
}

bool UnityAdsWrapper::IsAdReady(const std::string& placement) {
    return Client().IsReady(placement);
}

void UnityAdsWrapper::ShowAd(const std::string& placement) {
    if (!IsAdReady(placement)) return;
    Client().SetServerId(sUserID);
    Client().Show(placement);
}

IUnityAdsListener* UnityAdsWrapper::GetListener() {
    return pUnityAdsListener;
}

void UnityAdsWrapper::Reset() {
    sUserID.clear();
    pUnityAdsListener = nullptr;
    Client().Reset();
}
