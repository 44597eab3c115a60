/*
 * Starts the tracker with one fixed set of options and turns the attribution's click label into
 * the inviting player's id. The id travels by one of two ways: GetInvitedPlayerId returns it when
 * it is already known, and otherwise leaves a flag that makes uawOnAttribution hand it to the
 * login manager later.
 */
#include "UAWrapper.h"

#include <cerrno>
#include <cstdlib>

#include "LoginManager.h"
#include "UAWrapperSDK/Tracker.h"
#include "tracking/TrackingApps.h"

namespace {

bool sUawInitialized = false;
std::string sUawInvitedPlayerID;
// The login manager asked on the first run before the attribution had arrived.
bool sUawAskedBeforeAttribution = false;

const char kUawAttributionAppToken[] = "k7x2m9q4d1zf";

// The click label as a player id: 1 to 20 digits within 64 bits, else empty.
std::string uawPlayerIdOf(const std::string& label) {
    // Checked before parsing, since strtoull would also take spaces and a sign. Twenty digits is
    // the length of the largest 64-bit value, 18446744073709551615.
    if (label.empty() || label.size() > 20 || label.find_first_not_of("0123456789") != std::string::npos)
        return "";
    // strtoull sets errno on overflow but does not clear it on success. A label of twenty nines
    // passes the length check, overflows here and gives an empty id.
    errno = 0;
    std::strtoull(label.c_str(), nullptr, 10);
    return errno == 0 ? label : "";
}

// A first login that found no inviting player hears of one once the attribution names it.
void uawOnAttribution() {
    if (!sUawAskedBeforeAttribution) return;
    // Cleared before the id is handed over, so a repeated attribution is ignored unless the id was
    // asked for in vain again.
    sUawAskedBeforeAttribution = false;
    const std::string id = uawPlayerIdOf(Tracker::GetInvitedPlayerId());
    if (!id.empty()) LoginManager::GetInstance()->SetInvitedPlayerID(std::strtoull(id.c_str(), nullptr, 10));
}

}  // namespace

bool UAWrapper::Init(const std::string& xid, bool qaBuild) {
    if (sUawInitialized) return true;
    sUawInvitedPlayerID.clear();
    InitializationOptions options(xid, TrackingApps::kEditionA.id);
    options.logLevel = qaBuild ? 0 : 4;
    options.environment = qaBuild ? 0 : 1;
    AdjustOptions adjust(kUawAttributionAppToken);
    adjust.SetEventBufferingEnabled(false);
    adjust.AddEvent("AppOpen", "h3k9q2");
    adjust.AddEvent("Registration", "p5w1z8");
    adjust.AddEvent("FTUEComplete", "c7n4x6");
    adjust.AddEvent("Purchase", "t2m8r5");
    adjust.AddEvent("GameUpdated", "v9b3j1");
    adjust.AddEvent("TutorialComplete", "e6y4u7");
    options.adjust = adjust;
    // Set before Initialize, which starts the client that delivers the attribution.
    Tracker::SetAttributionListener(uawOnAttribution);
    Tracker::Initialize(options);
    sUawInitialized = true;
    return true;
}

void UAWrapper::OnRegistration(int snType) {
    if (!sUawInitialized) return;
    switch (snType) {
        case 1:
            Tracker::OnRegistration(Tracker::kFacebook);
            return;
        case 21:
            Tracker::OnRegistration(Tracker::kGooglePlus);
            return;
        case 31:
            Tracker::OnRegistration(Tracker::kEmail);
            return;
        default:
            return;
    }
}

const std::string& UAWrapper::GetInvitedPlayerId() {
    if (sUawInitialized) sUawInvitedPlayerID = uawPlayerIdOf(Tracker::GetInvitedPlayerId());
    // Any empty answer sets the flag, whether the tracker is not started, the attribution is not
    // there yet or the label is no id; a found id clears it.
    sUawAskedBeforeAttribution = sUawInvitedPlayerID.empty();
    return sUawInvitedPlayerID;
}

void UAWrapper::Reset() {
    sUawInitialized = false;
    sUawInvitedPlayerID.clear();
    sUawAskedBeforeAttribution = false;
    Tracker::Reset();
}
