// The video networks' reward callback. A network's own server tells the game server that a player
// watched a rewarded video to its end; the game server alone credits the reward, with the amounts its
// configuration names ("unity_ads_config" of the "notifications" document), so that what the game
// shows and what the player holds agree. Each completion is credited once (kept in the file, so a
// callback sent again after a restart still counts once) and a player at most kMaxVideosPerDay a day.
// Completions and day counts are facts of the server's own: no blob call reaches them.
#include <rapidjson/document.h>

#include <string>
#include <utility>

#include "ConfigDocuments.h"
#include "GameServer.h"
#include "Secrets.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

constexpr long long kMaxVideosPerDay = 20;
constexpr long long kSecondsPerDay = 86400;
constexpr size_t kMaxCompletionIdLength = 64;
const char kCompletionFact[] = "ad_completions";
const char kVideoDayFact[] = "ad_video_days";

// The coins and bombs of each kind of video.
struct VideoRewards {
    long long coins = 0;
    long long bombs = 0;
};

// A non-negative whole number of the object, else 0: a hostile configuration pays nothing.
long long RewardAmount(const rapidjson::Value& object, const char* name) {
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsInt()) return 0;
    const int amount = member->value.GetInt();
    return amount > 0 ? amount : 0;
}

VideoRewards RewardsOf(const std::string& notifications) {
    VideoRewards rewards;
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(notifications, document) || !document.IsObject()) return rewards;
    const auto config = std::as_const(document).FindMember("unity_ads_config");
    if (config == std::as_const(document).MemberEnd() || !config->value.IsObject()) return rewards;
    rewards.coins = RewardAmount(config->value, "unity_ads_coin_reward");
    rewards.bombs = RewardAmount(config->value, "unity_ads_bomb_reward");
    return rewards;
}

// 1 to 64 letters, digits and "-".
bool IsCompletionId(const std::string& id) {
    if (id.empty() || id.size() > kMaxCompletionIdLength) return false;
    for (const char c : id) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!allowed) return false;
    }
    return true;
}

std::string TextOf(const rapidjson::Document& body, const char* name) {
    const auto member = body.FindMember(name);
    return member != body.MemberEnd() && member->value.IsString() ? member->value.GetString() : std::string();
}

// A player id written in decimal: 1 to 18 digits.
long long PlayerOf(const std::string& text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

// What a placement of the network pays; false for a placement the game does not have. The word video
// unlocks a category on the device and pays nothing here.
bool PlacementReward(const std::string& network, const std::string& placement, const VideoRewards& amounts,
                     VideoRewards& reward) {
    const bool unity = network == "unity";
    if (!unity && network != "adcolony") return false;
    reward = VideoRewards();
    if (placement == "coin") {
        reward.coins = amounts.coins;
        return true;
    }
    if (placement == "bomb") {
        reward.bombs = amounts.bombs;
        return true;
    }
    return placement == (unity ? "word" : "Word");
}

Reply Confirmed(const VideoRewards& reward) {
    return Envelope().Set("coins", reward.coins).Set("bombs", reward.bombs).ToReply();
}

Reply VideoReward(Call& call, const std::string& key, const VideoRewards& amounts, long long bombProductId) {
    if (key.empty() || !Secrets::SameBytes(call.bearer, key)) return call.Error("permission");
    rapidjson::Document body;
    if (!cocos2d::JsonReader::parse(call.body, body) || !body.IsObject()) return call.Error("invalid_params");
    const std::string network = TextOf(body, "network");
    const std::string placement = TextOf(body, "placement");
    const std::string completionId = TextOf(body, "completion_id");
    const long long user = PlayerOf(TextOf(body, "server_id"));
    VideoRewards reward;
    if (!IsCompletionId(completionId) || !PlacementReward(network, placement, amounts, reward))
        return call.Error("invalid_params");
    if (user == 0 || !call.storage.AccountById(user)) return call.Error("invalid_params");
    const std::string completionKey = network + ":" + completionId;
    if (const std::optional<Fact> done = call.storage.ReadFact(kCompletionFact, completionKey)) {
        // The network sent it again: the same answer, nothing credited twice.
        if (done->owner != user || done->data != placement) return call.Error("invalid_params");
        return Confirmed(reward);
    }
    const std::string dayKey = std::to_string(user) + ":" + std::to_string(call.now / kSecondsPerDay);
    const std::optional<Fact> day = call.storage.ReadFact(kVideoDayFact, dayKey);
    const long long watched = day ? day->count : 0;
    if (watched >= kMaxVideosPerDay) return call.Error("limit");
    call.storage.WriteFact(kVideoDayFact, dayKey, Fact{user, watched + 1, ""});
    call.storage.WriteFact(kCompletionFact, completionKey, Fact{user, 1, placement});
    if (reward.coins > 0) call.storage.SetCoins(user, call.storage.Coins(user) + reward.coins);
    if (reward.bombs > 0) call.storage.AddItems(user, bombProductId, reward.bombs);
    return Confirmed(reward);
}

}  // namespace

void AddAdNetworkCalls(GameServer& server) {
    const Options& options = server.GetOptions();
    const VideoRewards amounts = RewardsOf(options.notificationsJson.empty() ? DefaultNotificationsDocument()
                                                                             : options.notificationsJson);
    const std::string key = options.adNetworkKey;
    const long long bombProductId = options.bombProductId;
    server.AddCall(
        "adnetwork/reward", Method::Post, Form::Open, ReplyKind::Json,
        [key, amounts, bombProductId](Call& call) { return VideoReward(call, key, amounts, bombProductId); });
}

}  // namespace gameserver
