/*
 * Polls a fetch callback from the per-frame scheduler and turns its replies into delegate calls,
 * log lines and a badge number. Registering just sets a flag; the next update() answers it, and a
 * granted answer makes the token without which no poll starts. A reply goes to deliver(), which
 * moves the cursor past each new push before logging it and handing it on. The permission answer
 * and the cursor are read from the settings folder in the constructor and written back on change,
 * so both outlive the process.
 */
#include "platform/linux/RemoteNotificationServiceLinux.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"

namespace cocos2d {

namespace {

// A poll rarer than an hour is no poll a player would wait for.
constexpr float kMostPollSeconds = 3600.0f;

// These names are appended to the folder as they stand, hence the leading slash.
constexpr const char* kPermissionFile = "/push_permission.txt";
constexpr const char* kPushLog = "/pushes.log";
// The id of the last push that reached the device, so that a restarted device shows none twice.
constexpr const char* kCursorFile = "/push_cursor.txt";
// A phone's push service carries at most 4 KiB of payload; anything larger did not come from one.
constexpr size_t kMaxPayloadBytes = 4096;

// One line of the log for a text from outside: line breaks and tabs shown as escapes.
std::string OneLine(const std::string& text) {
    std::string line;
    for (const char c : text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else {
            line += c;
        }
    }
    return line;
}

// A missing member reads as empty text, so a push without a name or alert still gets its log line.
std::string PayloadMember(const RemoteNotificationService::Payload& payload, const char* name) {
    const auto found = payload.find(name);
    return found != payload.end() ? found->second : "";
}

// Counts names and values without quotes or separators: a payload with just alert = "Hi" is 5 + 2
// = 7 bytes.
size_t PayloadBytes(const RemoteNotificationService::Payload& payload) {
    size_t bytes = 0;
    for (const auto& [name, value] : payload) bytes += name.size() + value.size();
    return bytes;
}

}  // namespace

RemoteNotificationServiceLinux::Settings RemoteNotificationServiceLinux::SettingsFromEnvironment(
    const std::string& folder, std::function<std::string()> installId) {
    Settings settings{folder, std::move(installId), Permission::Ask, 5.0f};
    const char* permission = std::getenv("CC_PUSH_PERMISSION");
    if (permission != nullptr && std::strcmp(permission, "refuse") == 0)
        settings.permission = Permission::Refuse;
    if (permission != nullptr && std::strcmp(permission, "allowed") == 0)
        settings.permission = Permission::Allowed;
    // Both accepted words have changed the setting by now, so Ask with a non-empty text other than
    // "ask" means the word was not recognised.
    if (permission != nullptr && *permission != '\0' && std::strcmp(permission, "ask") != 0 &&
        settings.permission == Permission::Ask)
        log("CC_PUSH_PERMISSION: unknown value \"%s\"; one of ask, refuse, allowed (ask runs)", permission);
    const char* poll = std::getenv("CC_PUSH_POLL");
    if (poll == nullptr || *poll == '\0') return settings;
    char* end = nullptr;
    // The end pointer shows how much was read: "5s" stops at the "s" and "abc" never leaves the
    // start, so both are refused and the default period stays.
    const float seconds = std::strtof(poll, &end);
    // NaN fails the comparisons.
    if (end != poll && *end == '\0' && seconds > 0 && seconds <= kMostPollSeconds) {
        settings.pollSeconds = seconds;
    } else {
        log("CC_PUSH_POLL: unknown value \"%s\"; a number of seconds above 0, up to %g (%g runs)", poll,
            static_cast<double>(kMostPollSeconds), static_cast<double>(settings.pollSeconds));
    }
    return settings;
}

RemoteNotificationServiceLinux::RemoteNotificationServiceLinux(Settings settings, Fetch fetch)
    : _settings(std::move(settings)), _fetch(std::move(fetch)) {
    _answer = storedAnswer();
    _lastId = storedCursor();
    // The setting fills in a missing answer and nothing more: a refusal kept from an earlier run
    // wins over "allowed".
    if (_answer == Answer::None && _settings.permission == Permission::Allowed) storeAnswer(Answer::Granted);
    Director::getInstance()->getScheduler()->schedulePerFrame([this](float dt) { update(dt); }, this, 0,
                                                              false);
}

RemoteNotificationServiceLinux::~RemoteNotificationServiceLinux() {
    *_alive = false;
    // The scheduled lambda holds a bare this, so it has to be gone before the object is.
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void RemoteNotificationServiceLinux::registerForRemoteNotifications(int) {
    // The first registration settles the answer; later ones reuse it, whatever the setting says by
    // then.
    if (_answer == Answer::None)
        storeAnswer(_settings.permission == Permission::Refuse ? Answer::Refused : Answer::Granted);
    // The delegate hears the outcome from update(), not from inside this call. Several calls
    // before the next frame give one reply.
    _registrationDue = true;
}

bool RemoteNotificationServiceLinux::alertsAllowed() const {
    return _answer == Answer::Granted;
}

void RemoteNotificationServiceLinux::update(float dt) {
    if (_registrationDue) {
        _registrationDue = false;
        if (_answer == Answer::Granted) {
            _token = "linux-" + (_settings.installId ? _settings.installId() : std::string());
            if (getDelegate().registered) getDelegate().registered(_token);
        } else if (getDelegate().registrationFailed) {
            getDelegate().registrationFailed("notifications are not allowed");
        }
    }
    // Time is not counted while a fetch is running, so the period starts at the reply: with 5
    // seconds and a reply after 2, fetches start about 7 seconds apart. The first fetch waits a
    // full period too.
    if (_token.empty() || _fetching || !_fetch) return;
    _sincePoll += dt;
    if (_sincePoll < _settings.pollSeconds) return;
    _sincePoll = 0;
    // Set before the call, because a fetch that replies at once clears it inside _fetch; setting
    // it afterwards would block every later poll.
    _fetching = true;
    std::weak_ptr<bool> alive = _alive;
    _fetch(_token, _lastId, [this, alive](bool ok, const std::vector<Push>& pushes, int badge) {
        // The service may be destroyed while a fetch runs; nothing of this may be touched then.
        if (alive.expired()) return;
        _fetching = false;
        // A failed reply counts as well, so hasCaughtUp() does not wait forever without a server.
        // The cursor and badge stay as they were, and the next poll asks after the same id.
        _fetchedOnce = true;
        if (ok) deliver(pushes, badge);
    });
}

void RemoteNotificationServiceLinux::deliver(const std::vector<Push>& pushes, int badge) {
    for (const Push& push : pushes) {
        // Drops repeats and relies on ascending ids: with the cursor at 7, the order 9, 8 would
        // deliver 9 and drop 8.
        if (push.id <= _lastId) continue;
        _lastId = push.id;
        // Kept before it is shown: a device that stops now does not show it again when it starts.
        storeCursor();
        if (PayloadBytes(push.payload) > kMaxPayloadBytes) {
            // The cursor has already passed this push, so an oversized one is noted once and not
            // asked for again.
            noteSkipped(push);
            continue;
        }
        note(push);
        if (_foreground && getDelegate().received) getDelegate().received(push.payload, true);
    }
    // The reply's badge replaces the current one even when the list held no new push.
    _badge = badge;
}

// Gives lines such as "push 12 gift badge 3: Hello (in the background)".
void RemoteNotificationServiceLinux::note(const Push& push) const {
    const std::string line =
        "push " + std::to_string(push.id) + " " + OneLine(PayloadMember(push.payload, "name")) + " badge " +
        PayloadMember(push.payload, "badge") + ": " + OneLine(PayloadMember(push.payload, "alert")) +
        (_foreground ? "" : " (in the background)");
    writeLine(line);
}

void RemoteNotificationServiceLinux::noteSkipped(const Push& push) const {
    writeLine("push " + std::to_string(push.id) + " skipped: " + std::to_string(PayloadBytes(push.payload)) +
              " bytes, more than a push service carries");
}

void RemoteNotificationServiceLinux::writeLine(const std::string& line) const {
    // The text goes in as an argument, so a percent sign in a push is not read as a format.
    log("%s", line.c_str());
    // Opened and closed for each line, so earlier lines are already handed to the system if the
    // program stops.
    std::ofstream out(_settings.folder + kPushLog, std::ios::app);
    out << line << '\n';
}

RemoteNotificationServiceLinux::Answer RemoteNotificationServiceLinux::storedAnswer() const {
    std::ifstream in(_settings.folder + kPermissionFile);
    std::string answer;
    in >> answer;
    if (answer == "granted") return Answer::Granted;
    if (answer == "refused") return Answer::Refused;
    // A missing file leaves the text empty and ends here too, as if the player was never asked.
    return Answer::None;
}

long long RemoteNotificationServiceLinux::storedCursor() const {
    std::ifstream in(_settings.folder + kCursorFile);
    long long id = 0;
    // A missing, unreadable or negative id counts as 0, which makes every push with a positive id
    // new.
    if (!(in >> id) || id < 0) return 0;
    return id;
}

void RemoteNotificationServiceLinux::storeCursor() const {
    std::ofstream out(_settings.folder + kCursorFile, std::ios::trunc);
    out << _lastId << '\n';
}

// The member changes first, so the answer holds for this run even if the file cannot be written.
// Callers pass Granted or Refused; None would be stored as "refused".
void RemoteNotificationServiceLinux::storeAnswer(Answer answer) {
    _answer = answer;
    std::ofstream out(_settings.folder + kPermissionFile, std::ios::trunc);
    out << (answer == Answer::Granted ? "granted" : "refused") << '\n';
}

}  // namespace cocos2d
