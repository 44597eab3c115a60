#include "InviteInstalls.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

// Tallies: the inviter an invited player named (its id as the amount), whether his device was new,
// whether his install was counted; per inviter the installs counted and the coins paid for them.
const char kNamedInviter[] = "invite_named_inviter";
const char kNewDevice[] = "invite_new_device";
const char kCounted[] = "invite_counted";
const char kInstalls[] = "invite_installs";
const char kPaid[] = "invite_coins_paid";
// What one joined friend may bring at most: the largest fixed coin reward. The served configuration
// pays far less a friend; the experiments a game runs choose among its amounts.
constexpr long long kMaxCoinsPerFriend = 100;

// The "friend_id" of a "recently_joined_friend" line; 0 for any other line.
long long JoinedFriendOf(const std::string& line) {
    rapidjson::Document command;
    if (!cocos2d::JsonReader::parse(line, command) || !command.IsObject()) return 0;
    const rapidjson::Value& fields = command;
    const auto type = fields.FindMember("Type");
    const auto friendId = fields.FindMember("friend_id");
    if (type == fields.MemberEnd() || !type->value.IsString() ||
        std::string(type->value.GetString()) != "recently_joined_friend")
        return 0;
    if (friendId == fields.MemberEnd() || !friendId->value.IsUint64()) return 0;
    return static_cast<long long>(friendId->value.GetUint64());
}

}  // namespace

long long InviteInstalls::CoinsPerFriend() {
    return kMaxCoinsPerFriend;
}

void InviteInstalls::NoteAppendedLines(Call& call, long long queueOwner, const std::string& lines) {
    const long long user = call.SessionUser();
    if (user == 0 || queueOwner == user) return;
    size_t at = 0;
    while (at < lines.size()) {
        const size_t end = std::min(lines.find('\n', at), lines.size());
        // Only a line about the caller himself names his inviter.
        if (JoinedFriendOf(lines.substr(at, end - at)) == user &&
            call.storage.Tally(kNamedInviter, user, "") == 0) {
            call.storage.AddTally(kNamedInviter, user, "", queueOwner, call.now);
            CountIfComplete(call, user);
        }
        at = end + 1;
    }
}

void InviteInstalls::NoteNewDevice(Call& call, long long user) {
    if (call.storage.Tally(kNewDevice, user, "") != 0) return;
    call.storage.AddTally(kNewDevice, user, "", 1, call.now);
    CountIfComplete(call, user);
}

void InviteInstalls::CountIfComplete(Call& call, long long user) {
    const long long inviter = call.storage.Tally(kNamedInviter, user, "");
    if (inviter == 0 || call.storage.Tally(kNewDevice, user, "") == 0) return;
    if (call.storage.Tally(kCounted, user, "") != 0) return;
    call.storage.AddTally(kCounted, user, "", 1, call.now);
    call.storage.AddTally(kInstalls, inviter, "", 1, call.now);
}

long long InviteInstalls::Pay(Call& call, long long inviter, long long asked) {
    const long long worth = call.storage.Tally(kInstalls, inviter, "") * CoinsPerFriend();
    const long long owed = std::max(0LL, worth - call.storage.Tally(kPaid, inviter, ""));
    const long long paid = std::clamp(asked, 0LL, owed);
    if (paid > 0) call.storage.AddTally(kPaid, inviter, "", paid, call.now);
    return paid;
}

}  // namespace gameserver
