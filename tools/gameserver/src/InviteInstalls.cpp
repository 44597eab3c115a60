#include "InviteInstalls.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "ConfigDocuments.h"
#include "ExperimentService.h"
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
// The variants the share reward is chosen among; any other variant brings nothing.
constexpr long long kShareVariants = 6;

// The non-negative integer elements of an array member of the object; an empty list when none.
std::vector<long long> Amounts(const rapidjson::Value& object, const char* name) {
    std::vector<long long> amounts;
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd()) return amounts;
    if (member->value.IsInt()) return {std::max(0, member->value.GetInt())};
    if (!member->value.IsArray()) return amounts;
    for (const auto& amount : member->value.GetArray())
        amounts.push_back(amount.IsInt() ? std::max(0, amount.GetInt()) : 0);
    return amounts;
}

// The incentives of the served document: the share rewards by variant, and the turn-off-ads feature's
// fixed and varying rewards per friend.
struct Incentives {
    std::vector<long long> share;
    long long turnOffAds = 0;
};

Incentives ServedIncentives() {
    Incentives incentives;
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(PreLoginDocument(), document) || !document.IsObject()) return incentives;
    const auto settings = std::as_const(document).FindMember("kvt_randparam");
    if (settings == std::as_const(document).MemberEnd() || !settings->value.IsObject()) return incentives;
    incentives.share = Amounts(settings->value, "native_share_incentive");
    const auto ads = settings->value.FindMember("turn_off_ads");
    if (ads == settings->value.MemberEnd() || !ads->value.IsObject()) return incentives;
    for (const char* name : {"fixed_incentive_per_milestone", "varying_incentive_per_milestone"}) {
        for (const long long amount : Amounts(ads->value, name))
            incentives.turnOffAds = std::max(incentives.turnOffAds, amount);
    }
    return incentives;
}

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

long long InviteInstalls::IncentivePerInstall(ExperimentService* experiments) {
    static const Incentives served = ServedIncentives();
    const long long share = experiments != nullptr ? experiments->VariantNumber("native_share_incentive") : 0;
    long long incentive = share >= 0 && share < kShareVariants && static_cast<size_t>(share) < served.share.size()
                              ? served.share[static_cast<size_t>(share)]
                              : 0;
    // The turn-off-ads feature (its master experiment past variant 1) pays its own reward per friend.
    if (experiments != nullptr && experiments->VariantNumber("kd_turn_off_ads_master") > 1)
        incentive = std::max(incentive, served.turnOffAds);
    return incentive;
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

long long InviteInstalls::Pay(Call& call, long long inviter, long long asked, ExperimentService* experiments) {
    const long long worth = call.storage.Tally(kInstalls, inviter, "") * IncentivePerInstall(experiments);
    const long long owed = std::max(0LL, worth - call.storage.Tally(kPaid, inviter, ""));
    const long long paid = std::clamp(asked, 0LL, owed);
    if (paid > 0) call.storage.AddTally(kPaid, inviter, "", paid, call.now);
    return paid;
}

}  // namespace gameserver
