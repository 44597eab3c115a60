#include "StandInVideoNetwork.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <utility>

#include "EconomyOutbox.h"
#include "GameSettings.h"
#include "SchedulerDelay.h"
#include "StandInAds.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "network/HttpClient.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

namespace {

// Loading also covers a placement being shown and one that gets no ad; a placement nobody has
// asked about is not in the map.
enum class PlacementState { Loading, Ready };

std::string rewardCallbackBody(const std::string& network, const std::string& placement,
                               const std::string& serverId, const std::string& completionId) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("network");
    writer.String(network.c_str());
    writer.Key("placement");
    writer.String(placement.c_str());
    writer.Key("server_id");
    writer.String(serverId.c_str());
    writer.Key("completion_id");
    writer.String(completionId.c_str());
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

constexpr const char* kVideoConfirmCall = "video_confirm";
constexpr long long kSecondsPerServerDay = 86400;

// The completion id of the video the server confirmed last.
std::string& lastConfirmedVideo() {
    static std::string id;
    return id;
}

// The network's server tells the game server of one completion, under the completion id as request id.
// A reply of the server's own ends the call, paid or refused; no reply, a cut one or an error status may
// hide a completion the server has counted, so the call goes again.
void SendVideoConfirmation(const EconomyOutbox::Entry& entry, EconomyOutbox::Answered answered) {
    // Created with one reference of its own, which the release after send gives up; the client
    // keeps the request for as long as it needs it.
    auto* request = new HttpRequest();
    request->setUrl(GameSettings::GetMainServerEndpointBaseString() +
                    "adnetwork/reward?request_id=" + entry.requestId);
    request->setRequestType(HttpRequest::Type::POST);
    request->setHeaders({"Authorization: Bearer " + std::string(StandInVideoNetwork::kNetworkKey),
                         "Content-Type: application/json"});
    request->setRequestData(entry.body.data(), entry.body.size());
    request->setResponseCallback([answered](HttpClient*, HttpResponse* response) {
        const std::vector<char>* data = response != nullptr ? response->getResponseData() : nullptr;
        rapidjson::Document reply;
        // The order matters: each test makes the next one valid to run. A 200 reply that is not
        // JSON, or has no boolean "success", counts as Unknown rather than Refused, so the
        // completion is not given up.
        const bool answeredByServer =
            response != nullptr && response->isSucceed() && response->getResponseCode() == 200 &&
            data != nullptr && cocos2d::JsonReader::parse(data->data(), data->size(), reply) &&
            reply.IsObject() && reply.HasMember("success") && reply["success"].IsBool();
        if (!answeredByServer) return answered(EconomyOutbox::Outcome::Unknown, "");
        // The whole text goes along because confirm reads the amounts or the error code from it.
        answered(reply["success"].GetBool() ? EconomyOutbox::Outcome::Paid : EconomyOutbox::Outcome::Refused,
                 std::string(data->data(), data->size()));
    });
    HttpClient::getInstance()->send(request);
    request->release();
}

// The player and server day of the server's last "limit" answer.
struct DayLimit {
    std::string serverId;
    long long day = -1;
};

// One record for the whole process: a limit answered for another player overwrites it, and
// DayLimitAnswered then gives -1 for the first.
DayLimit& dayLimit() {
    static DayLimit limit;
    return limit;
}

// True for {"success":false,"error_code":"limit"}; text that does not parse, or a code that is not
// a string, is no limit answer.
bool IsDayLimitAnswer(const std::string& text) {
    rapidjson::Document reply;
    if (!cocos2d::JsonReader::parse(text, reply) || !reply.IsObject()) return false;
    const rapidjson::Value& object = reply;
    const auto code = object.FindMember("error_code");
    return code != object.MemberEnd() && code->value.IsString() && std::string(code->value.GetString()) == "limit";
}

// A missing or non-integer amount gives 0 and a negative one is raised to 0, so "coins": -5 pays
// nothing. The reply must already be known to be an object.
int confirmedAmount(const rapidjson::Document& reply, const char* name) {
    const auto member = reply.FindMember(name);
    if (member == reply.MemberEnd() || !member->value.IsInt()) return 0;
    return std::max(0, member->value.GetInt());
}

}  // namespace

// One initialisation of the network: answers of an earlier one go nowhere.
struct StandInVideoNetwork::Run {
    Notices notices;
    std::string serverId;
    std::map<std::string, PlacementState> placements;
    // Stays true after the ad has closed while the server's answer is awaited, so no second video
    // starts in between.
    bool showing = false;
};

StandInVideoNetwork::StandInVideoNetwork(std::string network, std::vector<std::string> rewarded)
    : _network(std::move(network)), _rewarded(std::move(rewarded)) {
    // Registers the sender before this network can post a confirmation.
    ResumeConfirmations();
}

const std::string& StandInVideoNetwork::LastConfirmedCompletion() {
    return lastConfirmedVideo();
}

long long StandInVideoNetwork::DayLimitAnswered(const std::string& serverId) {
    return dayLimit().serverId == serverId ? dayLimit().day : -1;
}

void StandInVideoNetwork::ResumeConfirmations() {
    EconomyOutbox::GetInstance()->SetSender(kVideoConfirmCall, &SendVideoConfirmation);
}

StandInVideoNetwork::~StandInVideoNetwork() = default;

void StandInVideoNetwork::Start(Notices notices) {
    // The id lives in the run, so it is carried over by hand; otherwise a restart would post
    // confirmations without a player.
    const std::string serverId = _run ? _run->serverId : std::string();
    _run = std::make_shared<Run>();
    _run->notices = std::move(notices);
    _run->serverId = serverId;
    // Rewarded placements load ahead; others wait for the first IsReady or Show.
    for (const std::string& placement : _rewarded) load(placement);
}

bool StandInVideoNetwork::IsStarted() const {
    return _run != nullptr;
}

void StandInVideoNetwork::SetServerId(const std::string& id) {
    // Without a run the id is dropped, so this has to come after Start.
    if (_run) _run->serverId = id;
}

bool StandInVideoNetwork::IsReady(const std::string& placement) {
    if (!_run) return false;
    const auto found = _run->placements.find(placement);
    if (found == _run->placements.end()) {
        load(placement);
        return false;
    }
    return found->second == PlacementState::Ready;
}

bool StandInVideoNetwork::IsShowing() const {
    return _run && _run->showing;
}

void StandInVideoNetwork::load(const std::string& placement) {
    _run->placements[placement] = PlacementState::Loading;
    // The entry stays Loading with no delay pending, so IsReady keeps answering false and does not
    // load again; the next Start gives the placement another try.
    if (StandInAds::AnswerFor("video") == StandInAds::Answer::NoFill) return;
    std::weak_ptr<Run> weak = _run;
    SchedulerDelay::Run(StandInAds::LoadSeconds(), [weak, placement] {
        // The local shared pointer also keeps the run alive if the ready notice calls Start or
        // Reset.
        const std::shared_ptr<Run> run = weak.lock();
        if (!run) return;
        run->placements[placement] = PlacementState::Ready;
        if (run->notices.ready) run->notices.ready(placement);
    });
}

void StandInVideoNetwork::Show(const std::string& placement) {
    // For a placement never asked about, IsReady starts the load, so a later Show can succeed.
    if (IsShowing() || !IsReady(placement)) return;
    _run->placements[placement] = PlacementState::Loading;
    // Set before the started notice, so that a Show made from inside it is turned away.
    _run->showing = true;
    if (_run->notices.started) _run->notices.started(placement);
    std::weak_ptr<Run> weak = _run;
    // ShowFullScreen does not act on Fail, so it is handled here: the error notice goes first,
    // then finished with Error.
    if (StandInAds::AnswerFor("video") == StandInAds::Answer::Fail) {
        if (_run->notices.error) _run->notices.error("the video could not be played");
        ended(placement, Error, 0, 0);
        return;
    }
    const cocos2d::Node* layer =
        StandInAds::ShowFullScreen("video", [this, weak, placement](StandInAds::EndState state) {
            if (!current(weak)) return;
            // A video closed early is never sent to the server and pays nothing.
            if (state != StandInAds::Completed) return ended(placement, Skipped, 0, 0);
            if (!rewarded(placement)) return ended(placement, Completed, 0, 0);
            // Each completion gets a fresh id, which the outbox keeps as the request id, so
            // repeated sends count as the same video.
            confirm(placement, YondelServer::NewRequestId());
        });
    // Without a scene the callback is never called, and showing would stay true and block later
    // videos.
    if (layer == nullptr) ended(placement, Error, 0, 0);
}

// The run the answer belongs to is still this network's (not one replaced or reset since).
bool StandInVideoNetwork::current(const std::weak_ptr<Run>& run) const {
    const std::shared_ptr<Run> alive = run.lock();
    return alive != nullptr && alive == _run;
}

bool StandInVideoNetwork::rewarded(const std::string& placement) const {
    // Any placement but "video" has to be confirmed by the server before it counts.
    return placement != "video";
}

// Needs a current run, which callers check first. The flag is cleared and the next load begun
// before the notice, so the receiver may ask about placements at once. The notice comes last
// because it may call Start or Reset and replace the run.
void StandInVideoNetwork::ended(const std::string& placement, FinishState state, int coins, int bombs) {
    _run->showing = false;
    load(placement);
    if (_run->notices.finished) _run->notices.finished(placement, state, coins, bombs);
}

// The confirmation is kept in the economy outbox until the server answers it: a completion whose replies
// are lost is paid once all the same, and the video ends with what the server confirmed.
void StandInVideoNetwork::confirm(const std::string& placement, const std::string& completionId) {
    const std::string body = rewardCallbackBody(_network, placement, _run->serverId, completionId);
    std::weak_ptr<Run> weak = _run;
    // Copied because the answer may come after the player has changed, and a limit belongs to the
    // one who watched.
    const std::string serverId = _run->serverId;
    EconomyOutbox::GetInstance()->Post(
        kVideoConfirmCall, body, completionId,
        [this, weak, placement, completionId, serverId](EconomyOutbox::Outcome outcome, const std::string& text) {
            // The server's count of the day is the one that holds: past its last paid video, none is.
            if (outcome == EconomyOutbox::Outcome::Refused && IsDayLimitAnswer(text))
                dayLimit() = DayLimit{serverId, YondelServer::GetNow() / kSecondsPerServerDay};
            // The limit is recorded before this test, since it holds for the player even if the
            // run has been replaced. The day is a whole division: a server time of 172805 gives
            // day 2.
            if (!current(weak)) return;
            rapidjson::Document reply;
            // A paid answer whose text cannot be read also ends in Error, as there are no amounts
            // to report.
            if (outcome != EconomyOutbox::Outcome::Paid || !cocos2d::JsonReader::parse(text, reply) ||
                !reply.IsObject()) {
                cocos2d::log("ads: the server did not confirm the %s video", placement.c_str());
                return ended(placement, Error, 0, 0);
            }
            // Set before the finished notice, so that its receiver can already read this id from
            // LastConfirmedCompletion.
            lastConfirmedVideo() = completionId;
            ended(placement, Completed, confirmedAmount(reply, "coins"), confirmedAmount(reply, "bombs"));
        });
}

// Dropping the run also drops the player's id, so SetServerId is needed again after the next
// Start. The last confirmed completion id is kept.
void StandInVideoNetwork::Reset() {
    _run.reset();
    dayLimit() = DayLimit();
}
