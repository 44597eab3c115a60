/*
 * Limits what a player can be paid for the streak challenge when the client itself names the
 * amount. Pay and PayBombs share one path: the variant is read from the player's stored feature
 * records, its milestones are added up into an allowance, and the amount already paid, kept as a
 * tally, is taken off. The result is the part of the request that still fits, and it is added to
 * the tally before it is returned. Coins and bombs have separate tallies, so one never uses up the
 * other.
 */
#include "AnyAmountRewards.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <map>
#include <string>

#include "ConfigDocuments.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

const char kStreakCoinsPaid[] = "streak_coins_paid";
const char kStreakBombsPaid[] = "streak_bombs_paid";

// What a variant's milestones pay together.
struct VariantRewards {
    long long coins = 0;
    long long bombs = 0;
};

// The rewards of one kind ("50C" coins, "1B" bombs) of a variant's milestones added up.
long long AmountOfRewards(const rapidjson::Value& rewards, char kind) {
    long long amount = 0;
    if (!rewards.IsArray()) return 0;
    for (const auto& reward : rewards.GetArray()) {
        if (!reward.IsString()) continue;
        const std::string text = reward.GetString();
        if (text.empty() || text.back() != kind) continue;
        // atoll stops at the first character that is not a digit, so the kind letter needs no
        // removal. For "50C", "1B" and "100C", kind 'C' gives 150 and kind 'B' gives 1.
        amount += std::atoll(text.c_str());
    }
    return amount;
}

// Variant -> rewards, as the game reads the configuration: a later entry replaces an earlier one of its
// variant; without any entry the built-in variants 2 and 3 apply.
std::map<long long, VariantRewards> StreakVariants() {
    std::map<long long, VariantRewards> variants;
    rapidjson::Document document;
    if (cocos2d::JsonReader::parse(PreLoginDocument(), document) && document.IsObject() &&
        document.HasMember("kvt_randparam") && document["kvt_randparam"].IsObject()) {
        const rapidjson::Value& settings = document["kvt_randparam"];
        if (settings.HasMember("streak_challenge") && settings["streak_challenge"].IsArray()) {
            for (const auto& entry : settings["streak_challenge"].GetArray()) {
                if (!entry.IsObject()) continue;
                // An entry without a whole-number variant lands under 0, which RewardsOfVariant
                // never pays. It still makes the map non-empty, so the built-in variants do not
                // apply.
                const long long variant =
                    entry.HasMember("variant") && entry["variant"].IsInt() ? entry["variant"].GetInt() : 0;
                VariantRewards& rewards = variants[variant];
                // The reference may point at an earlier entry's amounts, so they are cleared
                // first. A later entry without rewards thus leaves its variant paying nothing.
                rewards = {};
                if (!entry.HasMember("rewards")) continue;
                rewards.coins = AmountOfRewards(entry["rewards"], 'C');
                rewards.bombs = AmountOfRewards(entry["rewards"], 'B');
            }
        }
    }
    if (variants.empty()) variants = {{2, {350, 0}}, {3, {350, 0}}};
    return variants;
}

VariantRewards RewardsOfVariant(long long variant) {
    // Built once, on the first call, so later changes to the configuration have no effect while
    // the process runs.
    static const std::map<long long, VariantRewards> variants = StreakVariants();
    const auto found = variants.find(variant);
    return variant > 0 && found != variants.end() ? found->second : VariantRewards();
}

// The variant of the started streak challenge in the player's stored feature records; 0 for none.
long long StartedVariant(Storage& storage, long long user) {
    const std::optional<StoredBlob> features = storage.ReadBlob("", std::to_string(user) + ":incfeature");
    rapidjson::Document records;
    if (!features || !cocos2d::JsonReader::parse(features->data, records) || !records.IsArray()) return 0;
    for (const auto& record : records.GetArray()) {
        // The first record with this id and a text Data decides the result; later ones are not
        // looked at.
        if (!record.IsObject() || !record.HasMember("FeatureID") || !record["FeatureID"].IsString() ||
            std::string(record["FeatureID"].GetString()) != "StreakChallengeData" ||
            !record.HasMember("Data") || !record["Data"].IsString())
            continue;
        // Data is itself JSON held in a string, so it needs a parse of its own.
        rapidjson::Document data;
        if (!cocos2d::JsonReader::parse(record["Data"].GetString(), data) || !data.IsObject()) return 0;
        const bool started = data.HasMember("StartedTime") && data["StartedTime"].IsNumber() &&
                             data["StartedTime"].GetDouble() > 0;
        if (!started || !data.HasMember("ExperimentVariant") || !data["ExperimentVariant"].IsInt()) return 0;
        return data["ExperimentVariant"].GetInt();
    }
    return 0;
}

}  // namespace

long long AnyAmountRewards::CoinsOfVariant(long long variant) {
    return RewardsOfVariant(variant).coins;
}

namespace {

long long PayFromAllowance(Storage& storage, long long user, long long asked, long long now, long long allowance,
                           const char* paidTally) {
    // The tally can exceed the allowance, for instance if the player's variant now has a smaller
    // one. The floor of 0 handles that and keeps the bounds of clamp in order, which it requires.
    const long long owed = std::max(0LL, allowance - storage.Tally(paidTally, user, ""));
    // With an allowance of 350 and 300 already paid, a request for 100 gives 50 and the next one
    // 0. A negative request gives 0.
    const long long paid = std::clamp(asked, 0LL, owed);
    if (paid > 0) storage.AddTally(paidTally, user, "", paid, now);
    return paid;
}

}  // namespace

long long AnyAmountRewards::Pay(Storage& storage, long long user, long long asked, long long now) {
    const long long allowance = CoinsOfVariant(StartedVariant(storage, user));
    return PayFromAllowance(storage, user, asked, now, allowance, kStreakCoinsPaid);
}

long long AnyAmountRewards::PayBombs(Storage& storage, long long user, long long asked, long long now) {
    const long long allowance = RewardsOfVariant(StartedVariant(storage, user)).bombs;
    return PayFromAllowance(storage, user, asked, now, allowance, kStreakBombsPaid);
}

}  // namespace gameserver
