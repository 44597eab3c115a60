/*
 * Turns the steps of a full-screen ad into analytics counts, and drops them while tracking is off.
 * A request stores its source in the shared ad_source, and a later shown or clicked count reuses
 * that value, so the request has to come first for the source to be right. Log then picks the
 * network's labels and adds the player's timed-challenge progress before calling the tracker.
 */
#include "AdsTracker.h"

#include <string>

#include "BlitzquizManager.h"
#include "UserManager.h"
#include "XTracker.h"
#include "game/model/UserData.h"

namespace {

bool tracking_enabled = false;
// Points at a string literal from adsSourceText, so it never dangles; null until a mode is set.
const char* ad_source = nullptr;

const char* adsSourceText(AdSource source) {
    switch (source) {
        case AD_SOURCE_DRAW_GUESS:
            return "draw_guess";
        case AD_SOURCE_BLITZ_QUIZ:
            return "blitz_quiz";
    }
    return "unknown";
}

const char* adsEventText(AdEvent event) {
    switch (event) {
        case AD_EVENT_REQUESTED:
            return "requested";
        case AD_EVENT_SHOWN:
            return "shown";
        case AD_EVENT_CLICKED:
            return "clicked";
    }
    return "unknown";
}

// How far the player is in the open timed challenge; 0 when none is open.
int adsTimedProgress() {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    BlitzquizManager* timed = BlitzquizManager::GetInstance();
    if (user == nullptr || !timed->IsChallengeAvailable()) return 0;
    const int id = timed->GetCurrentChallengeId();
    // A completed challenge counts its drawings plus the bonus ones: 20 and 3 give 23.
    if (timed->IsCurrentChallengeCompleted()) {
        return timed->GetCurrentChallengeTotalDrawings(0) +
               user->GetBlitzquizMetric(id, "bonusDrawingsGuessed", 0);
    }
    return user->GetBlitzquizMetric(id, "drawingsGuessed", 0);
}

}  // namespace

void AdsTracker::SetEnabled(bool enabled) {
    tracking_enabled = enabled;
}

void AdsTracker::SetShowMode(AdSource source) {
    ad_source = adsSourceText(source);
}

void AdsTracker::LogRequested(AdSource source, AdNetwork network) {
    // The source is stored even while tracking is off, so a later shown count has it if tracking
    // is switched on in between.
    SetShowMode(source);
    Log(network, AD_EVENT_REQUESTED);
}

void AdsTracker::LogShown(AdNetwork network) {
    Log(network, AD_EVENT_SHOWN);
}

void AdsTracker::Log(AdNetwork network, AdEvent event) {
    if (!tracking_enabled) return;
    const char* counter = nullptr;
    const char* kingdom = nullptr;
    switch (network) {
        case AD_NETWORK_MOPUB:
            counter = "mopub";
            kingdom = "interstitial";
            break;
        case AD_NETWORK_FUSE:
            counter = "fuse";
            kingdom = "video";
            break;
        case AD_NETWORK_ADCOLONY:
            counter = "adcolony";
            kingdom = "video";
            break;
    }
    // A network outside the switch has no labels and is not counted.
    if (counter == nullptr) return;
    const int progress = adsTimedProgress();
    const std::string source = ad_source != nullptr ? ad_source : "";
    const std::string family = source == "blitz_quiz" ? std::to_string(progress) : "";
    XTracker::GetTracker()->LogCount(counter, kingdom, adsEventText(event), ad_source,
                                     progress != 0 ? family.c_str() : nullptr);
}
