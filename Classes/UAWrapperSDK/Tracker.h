#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>

#include "UAWrapperSDK/InitializationOptions.h"

// The install-attribution tracker: reports the launch, registrations, purchases and custom events to
// the attribution service's client, and reads back the click label of the install's attribution,
// which the game takes as the inviting player's id. Class operations only; every one reports failure
// by its result and a log line, none throws. Main thread only.
class Tracker {
public:
    // Tracker events by value.
    enum Event {
        kAppOpen = 1,
        kRegistration = 2,
        kFTUEComplete = 3,
        kGameUpdated = 4,
        kPurchase = 5,
        kTutorialComplete = -1000,
        kLeveledUp = -999
    };
    enum Registrar { kFacebook = 0, kGooglePlus = 1, kGameCenter = 2, kOwnNetwork = 3, kEmail = 4 };
    enum Severity { kInfo = 2, kWarning = 3, kError = 4 };
    static constexpr size_t kKeptLogLines = 100;

    // Null for a value without a name.
    static const char* TrackerEventToString(int event);
    static const char* RegistrarToString(int registrar);

    static bool Initialize(const InitializationOptions& options);
    static bool TearDown();
    static bool OnRegistration(int registrar);
    static bool TrackPurchase(double revenue, const std::string& currency);
    static bool TrackCustomEvent(const std::string& name, const std::string& currency, double revenue,
                                 const std::map<std::string, std::string>& parameters,
                                 const std::string& eventId = "");
    static std::string GetInvitedPlayerId();
    static bool IsValidXID(const std::string& xid);
    static bool IsInitialized();
    // Told each time the service delivers an attribution, after it is stored.
    static void SetAttributionListener(std::function<void()> listener);

    // A diagnostic line, shown when its severity reaches the options' log level (errors always before
    // initialisation). The last kKeptLogLines lines stay readable.
    static void LogLine(Severity severity, const std::string& text);
    static const std::deque<std::string>& GetLogLines();
    // Back to the state before the first initialisation, attribution and log included.
    static void Reset();
};
