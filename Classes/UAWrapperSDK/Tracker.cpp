/*
 * Holds the tracker's state in file-level variables and carries events from the public calls to
 * AttributionClient. These calls meet in uatTrackEvent, which checks that the tracker runs and the
 * event has a name; uatAdjustSend then finds the token and fills in the event. The attribution
 * comes the other way, through the callback given to the client at its start. Initialize has to
 * come before events; TearDown makes room for another Initialize, while Reset also forgets the
 * attribution, the listener and the log.
 */
#include "UAWrapperSDK/Tracker.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "DeviceID.h"
#include "UAWrapperSDK/AttributionClient.h"
#include "base/Log.h"

namespace {

bool sUatInitialized = false;
// The tracker's own copy of the options, null before Initialize and after TearDown. The sending
// code reads it without a check, relying on sUatInitialized being tested first.
std::unique_ptr<InitializationOptions> sUatOptions;
// Tells whether an attribution has been delivered. TearDown leaves it and the label alone, so the
// inviting player can still be read afterwards.
bool sUatHasAttribution = false;
std::string sUatClickLabel;
std::deque<std::string> sUatLogLines;
std::function<void()> sUatAttributionListener;

const char kUatNotInitialized[] =
    "UA Tracker: Tracker not initialized. Please call Tracker.Initialize() method before other methods.";

// The first service's environment name, or empty (logged) for an unknown one.
std::string uatAdjustEnvironment(int environment) {
    if (environment == 0) return "sandbox";
    if (environment == 1) return "production";
    Tracker::LogLine(Tracker::kError, "NotImplementedExcpetion: " + std::to_string(environment) +
                                          " is not a valid environment");
    return "";
}

bool uatValidLogLevel(int level) {
    if (level >= 0 && level <= 5) return true;
    Tracker::LogLine(Tracker::kError,
                     "NotImplementedExpection: " + std::to_string(level) + " is not a valid log level");
    return false;
}

bool uatAdjustInit(const InitializationOptions& options) {
    if (!options.adjust || options.adjust->GetAppToken().empty()) {
        Tracker::LogLine(
            Tracker::kError,
            "UA Tracker: Adjust Failed to initialize: Adjust_AppToken not found in Initialization "
            "dictionary");
        return false;
    }
    const std::string environment = uatAdjustEnvironment(options.environment);
    // Both checks come before the client is started, so bad options leave it untouched. An unknown
    // environment ends the test at once, and the log level is then not looked at.
    if (environment.empty() || !uatValidLogLevel(options.logLevel)) return false;
    // The client calls this later, not within Start. The label and its flag are stored before the
    // listener is told, because the listener may read them straight back through
    // GetInvitedPlayerId, as the game's bridge does.
    AttributionClient::Start(options.adjust->GetAppToken(), environment, [](const std::string& label) {
        Tracker::LogLine(Tracker::kInfo, "UA Tracker: attribution received");
        sUatHasAttribution = true;
        sUatClickLabel = label;
        if (sUatAttributionListener) sUatAttributionListener();
    });
    return true;
}

bool uatAdjustSend(const std::string& name, const std::string& currency, double revenue,
                   const std::map<std::string, std::string>& parameters, const std::string& eventId) {
    // The caller has already made sure that the service options exist. An event can be sent only
    // if its name was given a token: "LeveledUp" is a known event name, yet with the tokens
    // UAWrapper::Init adds it would be refused here.
    const std::string token = sUatOptions->adjust->GetEventToken(name);
    if (token.empty()) {
        Tracker::LogLine(Tracker::kError,
                         "UA Tracker: TrackCustomEvent() call failed, Adjust_" + name +
                             "Token not found in the initInfo dictionary passed to Initialize()");
        return false;
    }
    AttributionClient::Event event;
    event.token = token;
    event.name = name;
    event.parameters = {{"XID", sUatOptions->xid}, {"idfv", DeviceID::GetAdID()}, {"event_name", name}};
    event.transactionId = eventId;
    event.parameters.emplace_back("gameID", sUatOptions->gameID);
    // Amount and currency go together or not at all: a revenue of 0 with "USD" leaves both at
    // their defaults.
    if (!currency.empty() && revenue != 0) {
        event.revenue = revenue;
        event.currency = currency;
    }
    // The caller's parameters follow the four fixed ones in a plain list, so a caller's own
    // "gameID" would stand beside the tracker's and not replace it.
    for (const auto& entry : parameters) event.parameters.push_back(entry);
    AttributionClient::Track(event);
    return true;
}

bool uatTrackEvent(const std::string& name, const std::string& currency, double revenue,
                   const std::map<std::string, std::string>& parameters, const std::string& eventId) {
    if (!sUatInitialized) {
        Tracker::LogLine(Tracker::kError, kUatNotInitialized);
        return false;
    }
    if (name.empty()) {
        Tracker::LogLine(Tracker::kError,
                         "UA Tracker: TrackCustomEvent() call failed. Please provide a valid event name");
        return false;
    }
    // Without service options there is nothing to send to, and the call counts as successful. This
    // is also the case after Initialize has dropped the options of a service that failed to start.
    return !sUatOptions->adjust || uatAdjustSend(name, currency, revenue, parameters, eventId);
}

}  // namespace

const char* Tracker::TrackerEventToString(int event) {
    switch (event) {
        case kAppOpen:
            return "AppOpen";
        case kRegistration:
            return "Registration";
        case kFTUEComplete:
            return "FTUEComplete";
        case kGameUpdated:
            return "GameUpdated";
        case kPurchase:
            return "Purchase";
        case kTutorialComplete:
            return "TutorialComplete";
        case kLeveledUp:
            return "LeveledUp";
    }
    return nullptr;
}

const char* Tracker::RegistrarToString(int registrar) {
    static const char* const kNames[] = {"Facebook", "GooglePlus", "GameCenter", "Yondel", "Email"};
    // The table is indexed by the Registrar value, so its order has to follow that enum: 4 gives
    // "Email", and 5 or -1 gives null.
    return registrar >= 0 && registrar <= 4 ? kNames[registrar] : nullptr;
}

bool Tracker::Initialize(const InitializationOptions& options) {
    if (sUatInitialized) {
        LogLine(kError,
                "UA Tracker: Initialization failed. Please call TearDown() before trying to initialize the "
                "tracker "
                "again.");
        return false;
    }
    // Stored before the checks below, so that their log lines already follow the log level of the
    // new options.
    sUatOptions = std::make_unique<InitializationOptions>(options);
    // A malformed player id is only logged; the start goes on and the id is sent with the events
    // as it is.
    if (!IsValidXID(options.xid)) LogLine(kError, "Invalid XID: " + options.xid + ".");
    bool ok = true;
    if (sUatOptions->adjust && !uatAdjustInit(*sUatOptions)) {
        LogLine(kError, "UA Tracker: Adjust failed to initialize.");
        // Dropping the options keeps later events from going to a client that was never started.
        sUatOptions->adjust.reset();
        ok = false;
    }
    if (ok) LogLine(kInfo, "UA Tracker: Initialization successful.");
    // Set even when the service failed, so another Initialize is refused until TearDown. It must
    // precede the launch event, which uatTrackEvent would otherwise reject.
    sUatInitialized = true;
    uatTrackEvent("AppOpen", "", 0, {{"UASDKVersion", "1.0"}}, "");
    return ok;
}

bool Tracker::TearDown() {
    if (!sUatInitialized) {
        LogLine(kError, kUatNotInitialized);
        return false;
    }
    sUatOptions.reset();
    sUatInitialized = false;
    LogLine(kInfo, "UA Tracker: TearDown() Successful");
    return true;
}

bool Tracker::OnRegistration(int registrar) {
    const char* name = RegistrarToString(registrar);
    // An unknown registrar has a null name, which ends the test before an event is built from it.
    const bool ok = name != nullptr && uatTrackEvent("Registration", "", 0, {{"registrar", name}}, "");
    LogLine(ok ? kInfo : kError, ok ? "UA Tracker: onRegistration() call successful."
                                    : "UA Tracker: onRegistration() call failed.");
    return ok;
}

bool Tracker::TrackPurchase(double revenue, const std::string& currency) {
    if (currency.empty()) {
        LogLine(kError, "UA Tracker: TrackPurchase() call failed. Please provide valid currency and revenue");
        return false;
    }
    const bool ok = uatTrackEvent("Purchase", currency, revenue, {}, "");
    LogLine(ok ? kInfo : kError,
            ok ? "UA Tracker: trackPurchase() call successful." : "UA Tracker: trackPurchase() call failed.");
    return ok;
}

bool Tracker::TrackCustomEvent(const std::string& name, const std::string& currency, double revenue,
                               const std::map<std::string, std::string>& parameters,
                               const std::string& eventId) {
    const bool ok = uatTrackEvent(name, currency, revenue, parameters, eventId);
    LogLine(ok ? kInfo : kError, ok ? "UA Tracker: TrackCustomEvent() call successful"
                                    : "UA Tracker: TrackCustomEvent() call failed");
    return ok;
}

std::string Tracker::GetInvitedPlayerId() {
    LogLine(kInfo, "UA Tracker: getAdjustClickLabel clicked");
    if (!sUatHasAttribution) return "";
    LogLine(kInfo, "UA Tracker: ClickLable: " + sUatClickLabel);
    return sUatClickLabel;
}

// Accepts digits only, within 64 bits, whose value divided by ten thousand million is 2 to 4 or 7
// to 9. So "71234567890" gives 7 and passes, "51234567890" gives 5 and fails, and the ten-digit
// "7123456789" gives 0 and fails.
bool Tracker::IsValidXID(const std::string& xid) {
    if (xid.empty() || xid.find_first_not_of("0123456789") != std::string::npos) return false;
    // Cleared first because strtoull reports overflow through errno and leaves an older error
    // standing.
    errno = 0;
    const unsigned long long value = std::strtoull(xid.c_str(), nullptr, 10);
    if (errno != 0) return false;
    const unsigned long long n = value / 10000000000ULL;
    return (n >= 2 && n <= 4) || (n >= 7 && n <= 9);
}

bool Tracker::IsInitialized() {
    return sUatInitialized;
}

void Tracker::SetAttributionListener(std::function<void()> listener) {
    sUatAttributionListener = std::move(listener);
}

// A line below the level is neither printed nor kept. With level 3 an info line (2) is dropped and
// an error (4) passes; level 5 is capped at 4, so errors still pass.
void Tracker::LogLine(Severity severity, const std::string& text) {
    // Errors always show, whatever level the options ask for.
    const int level = sUatOptions && sUatOptions->logLevel < kError ? sUatOptions->logLevel : kError;
    if (static_cast<int>(severity) < level) return;
    cocos2d::log("%s", text.c_str());
    sUatLogLines.push_back(text);
    if (sUatLogLines.size() > kKeptLogLines) sUatLogLines.pop_front();
}

const std::deque<std::string>& Tracker::GetLogLines() {
    return sUatLogLines;
}

void Tracker::Reset() {
    sUatInitialized = false;
    sUatOptions.reset();
    sUatHasAttribution = false;
    sUatClickLabel.clear();
    sUatLogLines.clear();
    sUatAttributionListener = nullptr;
    // Also outdates a delivery the client has queued, so no attribution from before the reset can
    // fill the cleared state.
    AttributionClient::Reset();
}
