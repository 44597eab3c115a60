// Coins and inventory. The server alone decides what a reward or a purchase is worth, and pays a reward
// only for a fact it holds, once: a guessed turn, a completed catalogue badge, a counted install. The only
// amounts it takes from a client are those of the any-amount coin reward and of the bomb reward, each
// only within its bound. A timed-mode drawing's coins are bounded by the weekly challenge
// (ChallengeGuessRewards), a special event's coins and bombs by the served event (EventRewards).
#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "AnyAmountRewards.h"
#include "Catalogue.h"
#include "ChallengeGuessRewards.h"
#include "ConfigDocuments.h"
#include "EventRewards.h"
#include "GameServer.h"
#include "GuessRewards.h"
#include "InviteInstalls.h"
#include "NotificationRewards.h"
#include "Secrets.h"
#include "Storage.h"
#include "WordListData.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

constexpr long long kAnyCoinAmountReward = 9876;
// Items one purchase call may buy at most; keeps price times quantity far from overflow.
constexpr long long kMaxPurchaseQuantity = 100;
// Bombs one bomb reward may ask for: a streak or event prize of a few bombs. What it grants is what the
// server's facts say is owed: a served event's two parts, a started streak challenge's milestones.
// A video's bombs and a pack's come with the network's confirmation and the purchase themselves.
constexpr long long kMaxBombRewardAmount = 10;

// Coins of each fixed-amount reward id.
const std::map<long long, long long>& RewardCoins() {
    static const std::map<long long, long long> coins = {
        {724, 1},   {776, 2},   {777, 3},   {1119, 4},  {1120, 5},   {1121, 6},  {1122, 7},
        {1123, 8},  {1125, 9},  {1133, 10}, {1134, 20}, {1135, 30},  {1136, 40}, {1137, 50},
        {1138, 60}, {1139, 70}, {1140, 80}, {1141, 90}, {1142, 100},
    };
    return coins;
}

Reply Balance(Call& call, long long user) {
    return Envelope().Set("gc_mqhr_hard", call.storage.Coins(user)).ToReply();
}

// The balance and the coins the grant paid: the server may pay less than was asked (what the facts are
// still worth, the game's own amount), and the game announces what was paid.
Reply GrantReply(Call& call, long long user, long long paid) {
    return Envelope().Set("gc_mqhr_hard", call.storage.Coins(user)).Set("reward_amount", paid).ToReply();
}

std::string InventoryJson(const std::vector<InventoryItem>& items) {
    std::string json = "[";
    for (const InventoryItem& item : items) {
        if (json.size() > 1) json += ",";
        json += "{\"product_id\":" + std::to_string(item.productId) +
                ",\"inventory_item_id\":" + std::to_string(item.itemId) +
                ",\"quantity\":" + std::to_string(item.quantity) + "}";
    }
    return json + "]";
}

// A whole decimal number in range, or -1.
long long Count(const Call& call, const char* name, long long max) {
    const std::string text = call.Param(name);
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return -1;
    const long long value = std::stoll(text);
    return value <= max ? value : -1;
}

// The reasons the game asks its fixed-amount rewards with; a reward for any other reason pays nothing.
const char kNotificationRewardReason[] = "ln-reward";
const char kChallengeGuessReason[] = "challenge-guess";
const char kGuessReason[] = "guess";
const char kBadgeReason[] = "badge-unlocked";
// A rewarded video's grant from the client: the video network's own confirmation to this server pays
// each completion, so the client's grant for the same video is answered and pays nothing more.
const char kVideoReason[] = "reward";
// Where the video network's confirmations are recorded, by "network:completion id" (AdNetworkCalls).
const char kVideoCompletionFact[] = "ad_completions";
// Coins one any-amount grant may name: far above what a phone's friends bring.
constexpr long long kMaxAnyAmount = 1000000;

// Rewards granted, by user and request id, kept in the file: a grant sent again after a restart of the
// server (whose memory of request ids went with it) is answered, not paid twice.
const char kGrantedRewardFact[] = "granted_rewards";
constexpr size_t kMaxRequestIdLength = 64;
// Badges paid, in all (the count of files made before badges were paid by id) and by badge id.
const char kBadgeTally[] = "badge_rewards";
const char kBadgePaidTally[] = "badge_paid";

std::string GrantedRewardKey(long long user, const std::string& requestId) {
    return std::to_string(user) + ":" + requestId;
}

// The bounds that apply to the rewards whose amounts the client names.
struct NamedAmountBounds {
    NotificationRewards& notificationRewards;
    ChallengeGuessRewards& challengeGuesses;
    EventRewards& eventRewards;
    ExperimentService* experiments;
};

// The catalogue badges the player's stored record holds as complete, with their rewards.
std::vector<std::pair<long long, long long>> CompleteBadges(Call& call, long long user) {
    constexpr unsigned kCompleteBit = 0x80;
    std::vector<std::pair<long long, long long>> complete;
    const std::optional<StoredBlob> record = call.storage.ReadBlob("", std::to_string(user) + ":user");
    rapidjson::Document json;
    if (!record || !cocos2d::JsonReader::parse(record->data, json) || !json.IsObject()) return complete;
    const auto badges = std::as_const(json).FindMember("Badges");
    if (badges == std::as_const(json).MemberEnd() || !badges->value.IsObject()) return complete;
    for (const auto& badge : badges->value.GetObject()) {
        const bool done = badge.value.IsNumber() && badge.value.GetDouble() >= 0 && badge.value.GetDouble() < 256 &&
                          (static_cast<unsigned>(badge.value.GetDouble()) & kCompleteBit) != 0;
        const std::string id(badge.name.GetString(), badge.name.GetStringLength());
        if (!done || id.empty() || id.size() > 9 || id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        for (const wordlist::Badge& known : wordlist::Badges()) {
            if (known.id == std::stoll(id)) complete.emplace_back(known.id, known.reward);
        }
    }
    return complete;
}

// A badge reward pays for a badge of the catalogue that the player's stored record holds as complete,
// once per badge, at the catalogue's reward; the claim names no badge, so the one of the asked amount
// goes first. A record's made-up ids pay nothing.
long long ClaimBadge(Call& call, long long user, long long asked) {
    const std::vector<std::pair<long long, long long>> complete = CompleteBadges(call, user);
    if (call.storage.Tally(kBadgeTally, user, "") >= static_cast<long long>(complete.size())) return 0;
    std::optional<std::pair<long long, long long>> paid;
    for (const auto& badge : complete) {
        if (call.storage.Tally(kBadgePaidTally, user, std::to_string(badge.first)) > 0) continue;
        if (!paid || (badge.second == asked && paid->second != asked)) paid = badge;
    }
    if (!paid) return 0;
    call.storage.AddTally(kBadgePaidTally, user, std::to_string(paid->first), 1, call.now);
    call.storage.AddTally(kBadgeTally, user, "", 1, call.now);
    return paid->second;
}

// The coins a fixed-amount reward of the reason pays now (the asked amount, or what the server's facts
// say it is worth), 0 when nothing; the payment is recorded when so.
long long ClaimFixed(Call& call, long long user, long long coins, const NamedAmountBounds& bounds) {
    const std::string reason = call.Param("reason");
    if (reason == kGuessReason) return GuessRewards::Claim(call, user, call.IntParam("other_user_id"));
    if (call.Has("other_user_id")) return 0;
    if (reason == kBadgeReason) return ClaimBadge(call, user, coins);
    bool paid = false;
    if (reason == kNotificationRewardReason)
        paid = bounds.notificationRewards.Claim(call.storage, user, call.IntParam("reward_id"), call.now);
    if (reason == kChallengeGuessReason) paid = bounds.challengeGuesses.Claim(call.storage, user, coins, call.now);
    if (reason == EventRewards::kGuessReason)
        paid = bounds.eventRewards.ClaimCoins(call.storage, user, coins, call.now);
    return paid ? coins : 0;
}

// What a reward request pays: only for a fact the server holds, once. The any-amount reward pays the
// invite coins of the installs the server counted and a started streak challenge's milestones, each
// within what it is worth; an ask beyond that is paid what is owed.
Reply Reward(Call& call, const NamedAmountBounds& bounds) {
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    const std::string requestId = call.Param("request_id");
    if (requestId.size() > kMaxRequestIdLength) return call.Error("invalid_params");
    if (!requestId.empty()) {
        if (const std::optional<Fact> granted =
                call.storage.ReadFact(kGrantedRewardFact, GrantedRewardKey(user, requestId))) {
            // Grants kept before the amount was kept with them answer with the balance alone.
            const std::string& paid = granted->data;
            if (paid.empty() || paid.size() > 18 || paid.find_first_not_of("0123456789") != std::string::npos)
                return Balance(call, user);
            return GrantReply(call, user, std::stoll(paid));
        }
    }
    const long long rewardId = call.IntParam("reward_id");
    long long coins = 0;
    if (rewardId == kAnyCoinAmountReward && !call.Has("other_user_id")) {
        // The invite and streak grants come in one form (the reason sent is empty): the coins are paid
        // from what the counted installs are still worth, then from the streak challenge's allowance.
        const long long asked = Count(call, "coin_amount", kMaxAnyAmount);
        if (asked < 0) return call.Error("invalid_params");
        coins = InviteInstalls::Pay(call, user, asked, bounds.experiments);
        if (coins < asked) coins += AnyAmountRewards::Pay(call.storage, user, asked - coins, call.now);
        if (coins == 0 && asked > 0) return call.Error("invalid_params");
    } else {
        const auto found = RewardCoins().find(rewardId);
        if (found == RewardCoins().end()) return call.Error("invalid_params");
        if (call.Param("reason") == kVideoReason && !call.Has("other_user_id")) return Balance(call, user);
        coins = ClaimFixed(call, user, found->second, bounds);
        if (coins == 0) return call.Error("invalid_params");
    }
    call.storage.SetCoins(user, call.storage.Coins(user) + coins);
    if (!requestId.empty())
        call.storage.WriteFact(kGrantedRewardFact, GrantedRewardKey(user, requestId),
                               Fact{user, 1, std::to_string(coins)});
    return GrantReply(call, user, coins);
}

// A bomb video's grant from the client comes with the reason of the streak challenge's bombs; it goes
// under the video's completion id, which the network's confirmation credited already: the video is paid
// once, by the confirmation.
bool IsGrantOfACreditedVideo(Call& call, long long user) {
    const std::string completion = call.Param("request_id");
    if (call.Param("reason") != kVideoReason || completion.empty()) return false;
    for (const char* network : {"unity:", "adcolony:"}) {
        const std::optional<Fact> credited = call.storage.ReadFact(kVideoCompletionFact, network + completion);
        if (credited && credited->owner == user) return true;
    }
    return false;
}

Reply BombReward(Call& call, long long bombProductId, EventRewards& eventRewards) {
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    rapidjson::Document body;
    if (!cocos2d::JsonReader::parse(call.body, body) || !body.IsObject()) return call.Error("invalid_params");
    // A reward goes only to the player whose session asks for it.
    if (body.HasMember("user_id") && (!body["user_id"].IsInt64() || body["user_id"].GetInt64() != user))
        return call.Error("permission");
    const auto asked = std::as_const(body).FindMember("reward_amount");
    if (asked == std::as_const(body).MemberEnd() || !asked->value.IsInt64())
        return call.Error("invalid_params");
    const long long amount = asked->value.GetInt64();
    if (amount < 1 || amount > kMaxBombRewardAmount) return call.Error("invalid_params");
    const std::string reason = call.Param("reason");
    long long paid = 0;
    if (reason == EventRewards::kCompleteReason) {
        // The game grants a part's bombs before it stores the record that holds the part completed: the
        // served event bounds them, each part once.
        if (!eventRewards.ClaimBombs(call.storage, user, amount, call.now)) return call.Error("invalid_params");
        paid = amount;
    } else if (reason == kVideoReason) {
        // A video's bombs were paid by the network's confirmation; a streak milestone's are owed only
        // while the started challenge's milestones have bombs left to pay.
        paid = IsGrantOfACreditedVideo(call, user) ? 0 : AnyAmountRewards::PayBombs(call.storage, user, amount, call.now);
    } else {
        return call.Error("invalid_params");
    }
    const InventoryItem item = call.storage.AddItems(user, bombProductId, paid);
    return Envelope()
        .Set("reward_amount", paid)
        .SetRaw("inventory_item", "{\"inventory_item_id\":" + std::to_string(item.itemId) +
                                      ",\"quantity\":" + std::to_string(item.quantity) + "}")
        .ToReply();
}

bool OwnsProduct(Call& call, long long user, long long productId) {
    for (const InventoryItem& item : call.storage.InventoryOf(user)) {
        if (item.productId == productId && item.quantity > 0) return true;
    }
    return false;
}

// Bomb packs add their bombs to the one bomb item; a colour pack is bought once, one at a time.
Reply Purchase(Call& call, const Catalogue& catalogue, long long bombProductId) {
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    const long long productId = call.IntParam("product_id");
    const Catalogue::Pack* pack = catalogue.Find(productId);
    const long long quantity = Count(call, "quantity", kMaxPurchaseQuantity);
    if (pack == nullptr || quantity <= 0) return call.Error("invalid_params");
    if (pack->colours && (quantity != 1 || OwnsProduct(call, user, productId)))
        return call.Error("invalid_params");
    const long long price = pack->price * quantity;
    const long long coins = call.storage.Coins(user);
    if (coins < price) return call.Error("not_enough_currency");
    call.storage.SetCoins(user, coins - price);
    if (pack->colours) {
        call.storage.AddItems(user, productId, 1);
    } else {
        call.storage.AddItems(user, bombProductId, pack->bombs * quantity);
    }
    return Envelope()
        .Set("gc_mqhr_hard", call.storage.Coins(user))
        .SetRaw("inventory_items", InventoryJson(call.storage.InventoryOf(user)))
        .ToReply();
}

// A store transaction id: 1 to 64 letters, digits and "-".
bool IsTransactionId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (const char c : id) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed) return false;
    }
    return true;
}

std::string BodyText(const rapidjson::Document& body, const char* name) {
    const auto member = body.FindMember(name);
    return member != body.MemberEnd() && member->value.IsString() ? member->value.GetString() : std::string();
}

// A purchase the store completed: the pack's coins, bombs and colour packs the player lacks (in the
// section's order) are credited once per transaction, whatever the request id, and only with a
// receipt signed with the store's key.
Reply StorePurchase(Call& call, const Catalogue& catalogue, long long bombProductId,
                    const std::string& storeKey) {
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    rapidjson::Document body;
    if (!cocos2d::JsonReader::parse(call.body, body) || !body.IsObject()) return call.Error("invalid_params");
    const std::string productId = BodyText(body, "store_product_id");
    const std::string transactionId = BodyText(body, "transaction_id");
    const std::string receipt = BodyText(body, "receipt");
    const Catalogue::StorePack* pack = catalogue.FindStorePack(productId);
    if (pack == nullptr || !IsTransactionId(transactionId)) return call.Error("invalid_params");
    if (!Secrets::SameBytes(receipt, Secrets::StoreReceipt(storeKey, productId, transactionId)))
        return call.Error("invalid_params");
    if (!call.storage.RecordStorePayment(transactionId, user, call.now)) return call.Error("invalid_params");
    call.storage.SetCoins(user, call.storage.Coins(user) + pack->coins);
    if (pack->bombs > 0) call.storage.AddItems(user, bombProductId, pack->bombs);
    long long colours = pack->colourPacks;
    for (const long long colourPack : catalogue.ColourPackIds()) {
        if (colours <= 0) break;
        if (OwnsProduct(call, user, colourPack)) continue;
        call.storage.AddItems(user, colourPack, 1);
        --colours;
    }
    return Envelope()
        .Set("gc_mqhr_hard", call.storage.Coins(user))
        .SetRaw("inventory_items", InventoryJson(call.storage.InventoryOf(user)))
        .ToReply();
}

Reply Spend(Call& call) {
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    const long long quantity = Count(call, "quantity", 1000000000);
    if (quantity < 0) return call.Error("invalid_params");
    const long long coins = call.storage.Coins(user);
    if (coins < quantity) return call.Error("not_enough_currency");
    call.storage.SetCoins(user, coins - quantity);
    return Balance(call, user);
}

Reply Consume(Call& call) {
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    const long long quantity = Count(call, "quantity", 1000000000);
    if (quantity <= 0) return call.Error("invalid_params");
    if (!call.storage.TakeItems(user, call.IntParam("inventory_item_id"), quantity))
        return call.Error("invalid_params");
    return Envelope().SetRaw("inventory_items", InventoryJson(call.storage.InventoryOf(user))).ToReply();
}

}  // namespace

void AddCurrencyCalls(GameServer& server) {
    const auto get = [&server](const char* path, Handler handler) {
        server.AddCall(path, Method::Get, Form::Signed, ReplyKind::Json, std::move(handler));
    };
    get("mobile_controller/currency_balance", [](Call& call) {
        const long long user = call.SessionUser();
        return user == 0 ? call.Error("login") : Balance(call, user);
    });
    get("mobile_controller/inventory", [](Call& call) {
        const long long user = call.SessionUser();
        if (user == 0) return call.Error("login");
        return Envelope().SetRaw("inventory_items", InventoryJson(call.storage.InventoryOf(user))).ToReply();
    });
    const std::string& notifications = server.GetOptions().notificationsJson;
    auto notificationRewards = std::make_shared<NotificationRewards>(
        notifications.empty() ? DefaultNotificationsDocument() : notifications);
    auto challengeGuesses = std::make_shared<ChallengeGuessRewards>(server.GetOptions().challenge);
    const std::string& events = server.GetOptions().eventsJson;
    auto eventRewards = std::make_shared<EventRewards>(events.empty() ? DefaultEventsDocument() : events);
    get("mobile_controller/reward", [&server, notificationRewards, challengeGuesses, eventRewards](Call& call) {
        return Reward(call, {*notificationRewards, *challengeGuesses, *eventRewards, server.GetExperiments()});
    });
    const long long bombProductId = server.GetOptions().bombProductId;
    server.AddCall(
        "mobile_controller/incBombs", Method::Post, Form::Signed, ReplyKind::Json,
        [bombProductId, eventRewards](Call& call) { return BombReward(call, bombProductId, *eventRewards); });
    const auto catalogue = std::make_shared<const Catalogue>(server.GetOptions().products);
    get("mobile_controller/product_purchase",
        [catalogue, bombProductId](Call& call) { return Purchase(call, *catalogue, bombProductId); });
    const std::string storeKey = server.GetOptions().storeKey;
    server.AddCall("mobile_controller/store_purchase", Method::Post, Form::Signed, ReplyKind::Json,
                   [catalogue, bombProductId, storeKey](Call& call) {
                       return StorePurchase(call, *catalogue, bombProductId, storeKey);
                   });
    get("mobile_controller/spend_coins", Spend);
    get("mobile_controller/consume", Consume);
}

}  // namespace gameserver
