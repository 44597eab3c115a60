/*
 * Keeps a variant number for each named experiment and fetches the numbers from a tracking web API
 * with an anonymous token. RPOXExperimentCall sets names and zero defaults, then sends the request
 * or, while the token is not valid, defers itself on the scheduler. The reply reaches
 * HandleWebResponse, which updates _variants and fires an event chosen by login state; a call that
 * got no reply goes back to Defer. SchedulerCount limits both kinds of deferral together, and
 * _requestHandle keeps a second request from starting while one is pending.
 */
#include "ExperimentManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "EventManager.h"
#include "GameSettings.h"
#include "PreLoginExperimentVariantEvent.h"
#include "UserExperimentVariantEvent.h"
#include "Util.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/JsonReader.h"
#include "base/Scheduler.h"

// Full names, suffix included, filled by SetupDefaultExperiments; they are also the keys of
// _variants.
std::string _experiments[ExperimentManager::EXPERIMENT_COUNT];
int16_t ExperimentManager::SchedulerCount = 0;

namespace {

// An entry's position is the GameExperiments value it is looked up by, so the enum and this table
// must change together. An entry too few would leave a null pointer for SetupDefaultExperiments to
// build a string from.
const char* const kExperimentNames[ExperimentManager::EXPERIMENT_COUNT] = {
    "kd_bomb_price",
    "w2e_free_category",
    "native_share_incentive",
    "share_after_drawing",
    "common_time_daily_ln",
    "ios_notif_prompt",
    "kd_event_surfacing_guess",
    "kd_event_surfacing_draw",
    "kd_turn_off_ads_master",
    "kd_turn_off_ads_milestone",
    "kd_turn_off_ads_text",
    "kd_viral_games",
    "kd_viral_optout",
    "kd_skip_transitions_on_tap",
    "kd_login_options",
    "kd_brief_turn_pn",
    "kd_streak_reward",
    "kd_turn_tile_order",
    "kd_load_time_optimization",
};

const char kDefaultWebApiRoot[] = "https://tracking.drawguess.example/";
const char kDefaultWebApiScheme[] = "https";
const char kMethod[] = "Experiment.logAndGetMultiWithVariantName";

std::string configured(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as not set.
    return value != nullptr && value[0] != '\0' ? value : fallback;
}

std::string DefaultClientId() {
    return XTracker::GetClientID();
}

std::string DefaultSnId() {
    return XTracker::GetSnID();
}

// The ids are meant to be bare numbers; anything else goes as a string, so that the text cannot
// change the shape of the request.
void WriteId(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& id) {
    const bool digits =
        !id.empty() && id.size() <= 18 && id.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
        writer.Int64(std::strtoll(id.c_str(), nullptr, 10));
    } else {
        writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
    }
}

// The leading decimal number of the text as atoi reads it, kept within 32 bits.
int32_t LeadingNumber(const char* text) {
    // For example "2abc" gives 2, "abc" gives 0 and "3000000000" is cut to 2147483647.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

const rapidjson::Value* Member(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// The "data" object of the reply's first call, or null when the reply has not that shape.
const rapidjson::Value* FirstCallData(const rapidjson::Value& root) {
    // The accepted shape is {"calls":[{"data":{...}}]}. Each level's type is tested before it is
    // entered, because RapidJSON asserts on member or index access to a value of another type.
    if (!root.IsObject()) return nullptr;
    const rapidjson::Value* calls = Member(root, "calls");
    if (calls == nullptr || !calls->IsArray() || calls->Empty() || !(*calls)[0].IsObject()) return nullptr;
    const rapidjson::Value* data = Member((*calls)[0], "data");
    return data != nullptr && data->IsObject() ? data : nullptr;
}

}  // namespace

// The one shared set of replaceable id sources; a source left empty falls back to the XTracker
// default.
ExperimentManager::Links& ExperimentManager::GetLinks() {
    static Links links;
    return links;
}

std::string ExperimentManager::GetClientID() {
    const Links& links = GetLinks();
    return links.clientId ? links.clientId() : DefaultClientId();
}

ExperimentManager* ExperimentManager::getInstance() {
    static ExperimentManager* instance = new ExperimentManager();
    return instance;
}

std::string ExperimentManager::GetWebApiRootURL() {
    return configured("CC_TRACKING_URL", kDefaultWebApiRoot);
}

std::string ExperimentManager::GetWebApiScheme() {
    return configured("CC_TRACKING_SCHEME", kDefaultWebApiScheme);
}

// Must run before a request is built, since getExperimentsList takes the names from _variants. In
// a QA build "kd_viral_games" becomes "kd_viral_games_staging", both in the request and as the key
// sought in the reply. Each run also puts these variants back to 0.
void SetupDefaultExperiments() {
    const char* suffix = GameSettings::GetIsQABuild() ? "_staging" : "";
    ExperimentManager* manager = ExperimentManager::getInstance();
    for (int index = 0; index < ExperimentManager::EXPERIMENT_COUNT; ++index) {
        _experiments[index] = std::string(kExperimentNames[index]) + suffix;
        manager->_variants[_experiments[index]] = 0;
    }
}

void ExperimentManager::RPOXExperimentCall(float /*dt*/) {
    SetupDefaultExperiments();
    if (isTokenValid()) {
        getExperiments();
        return;
    }
    Defer();
}

void ExperimentManager::Defer() {
    // The count stops one above the limit. Were kMaxDeferrals 3, calls one to three would each
    // start a timer, the fourth would give up, and later ones would return here, so GiveUp runs
    // once until Reset.
    if (SchedulerCount > kMaxDeferrals) return;
    ++SchedulerCount;
    if (SchedulerCount > kMaxDeferrals) {
        GiveUp();
        return;
    }
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // A timer that schedules its own selector again would only change the running timer's interval
    // and be cancelled when it returns; a fresh timer replaces it instead.
    scheduler->unschedule(CC_SCHEDULE_SELECTOR(ExperimentManager::RPOXExperimentCall), this);
    // Interval 0 with repeat 0 makes the timer fire once, after kDeferralSeconds.
    scheduler->schedule(CC_SCHEDULE_SELECTOR(ExperimentManager::RPOXExperimentCall), this, 0.0f, 0,
                        kDeferralSeconds, false);
}

int ExperimentManager::getExperimentValue(GameExperiments index) const {
    // -1 means unknown, as opposed to 0, the default variant. A valid index also gives -1 until
    // SetupDefaultExperiments has filled the map.
    if (index < 0 || index >= EXPERIMENT_COUNT) return -1;
    return getExperimentValue(_experiments[index]);
}

int ExperimentManager::getExperimentValue(const std::string& name) const {
    const auto found = _variants.find(name);
    return found == _variants.end() ? -1 : found->second;
}

// Without a token the variants never come: a player who is not logged in is not left waiting for them
// on a blank screen, but goes on with the defaults every variant already holds.
void ExperimentManager::GiveUp() {
    if (GameSettings::GetIsLoggedIn()) return;
    PreLoginExperimentVariantEvent event;
    // The event can live on the stack because FireEvent runs the handlers before it returns.
    EventManager::GetInstance()->FireEvent(&event);
}

bool ExperimentManager::isTokenValid() const {
    return !GameSettings::GetAnonToken().empty() &&
           !GameSettings::GetIsAnonTokenExpired(static_cast<unsigned long long>(YondelServer::GetNow()));
}

void ExperimentManager::getExperiments() {
    // A request is still pending; its reply sets the handle back to 0.
    if (_requestHandle != 0) return;
    _payload = buildPostParams();
    const std::string root = GetWebApiRootURL();
    const std::string scheme = GetWebApiScheme() + "://";
    // The payload carries the token: it goes over the configured scheme or not at all.
    if (root.size() < scheme.size() || strncasecmp(root.c_str(), scheme.c_str(), scheme.size()) != 0) {
        std::printf("experiments: not sending the token to %s, which is not %s\n", root.c_str(),
                    scheme.c_str());
        return;
    }
    const std::string escaped = Util::UrlEscape(_payload);
    // Nothing is sent when escaping yields no text, and no retry is scheduled.
    if (escaped.empty()) return;
    const std::string url = root + "?payload=" + escaped + "&version=1.2";
    int handle = 0;
    WebRequest::Get(url.c_str(), this, nullptr, &handle);
    _requestHandle = handle;
}

std::string ExperimentManager::buildPostParams() const {
    Links& links = GetLinks();
    const unsigned long long userId = GameSettings::GetMobileUserID();
    const std::string token = GameSettings::GetAnonToken();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("calls");
    writer.StartArray();
    writer.StartObject();
    writer.Key("method");
    writer.String(kMethod);
    writer.Key("args");
    writer.StartObject();
    writer.Key("clientId");
    WriteId(writer, GetClientID());
    writer.Key("snId");
    WriteId(writer, links.snId ? links.snId() : DefaultSnId());
    writer.Key("experiments");
    const std::string names = "[" + getExperimentsList() + "]";
    // The list is already valid JSON, so it goes in raw; String would quote it as one long text.
    writer.RawValue(names.c_str(), names.size(), rapidjson::kArrayType);
    writer.Key("xid");
    // The mobile user id takes precedence; GetXID fills in while that id is 0.
    writer.Uint64(userId != 0 ? userId : GameSettings::GetXID());
    writer.EndObject();
    writer.EndObject();
    writer.EndArray();
    writer.Key("token");
    writer.String(token.c_str(), static_cast<rapidjson::SizeType>(token.size()));
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Yields the quoted names without brackets, as in "a","b"; buildPostParams adds those.
std::string ExperimentManager::getExperimentsList() const {
    rapidjson::StringBuffer buffer;
    for (const auto& [name, variant] : _variants) {
        if (buffer.GetSize() != 0) buffer.Put(',');
        // A Writer takes one root value, so each name gets its own Writer on the shared buffer,
        // and the commas are put in by hand.
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    }
    return std::string(buffer.GetString(), buffer.GetSize());
}

void ExperimentManager::HandleWebResponse(const void* /*userData*/, const char* /*url*/, unsigned status,
                                          std::vector<char>* body,
                                          cocos2d::network::HttpResponse* /*response*/) {
    // Cleared before anything else, or the retry that Defer schedules would find the old handle
    // and send nothing.
    _requestHandle = 0;
    // The transport gave up without a reply: try again later, as while the token is not valid.
    if (status == WebRequest::kNoReplyStatus) return Defer();
    // Any other status, like a body that does not parse or lacks the expected shape, ends here
    // without retry or event; the variants keep their values.
    if (status != 200 || body == nullptr) return;
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(body->data(), body->size(), document)) return;
    if (const rapidjson::Value* data = FirstCallData(document)) parseRPOXCallResponse(*data);
}

// Goes through the known names, not the reply's, so the reply cannot add an experiment. A name
// that is absent or has no usable "variant" keeps its value: {"kd_viral_games":{"variant":"2"}}
// sets that one to 2 and leaves the others.
void ExperimentManager::parseRPOXCallResponse(const rapidjson::Value& data) {
    for (auto& [name, variant] : _variants) {
        const rapidjson::Value* entry = Member(data, name.c_str());
        if (entry == nullptr || !entry->IsObject()) continue;
        const rapidjson::Value* value = Member(*entry, "variant");
        if (value == nullptr) continue;
        if (value->IsInt()) {
            variant = value->GetInt();
        } else if (value->IsString()) {
            variant = LeadingNumber(value->GetString());
        }
    }
    if (!_variants.empty()) _loaded = true;
    // The events go out after the loop because handlers run at once and may read the new variants.
    // One is fired even when the reply changed nothing.
    if (GameSettings::GetIsLoggedIn()) {
        UserExperimentVariantEvent event;
        EventManager::GetInstance()->FireEvent(&event);
    } else {
        PreLoginExperimentVariantEvent event;
        EventManager::GetInstance()->FireEvent(&event);
    }
}

void ExperimentManager::Reset() {
    // Stops a waiting deferral, which would otherwise fill the names and variants again after they
    // are cleared.
    cocos2d::Director::getInstance()->getScheduler()->unschedule(
        CC_SCHEDULE_SELECTOR(ExperimentManager::RPOXExperimentCall), this);
    _variants.clear();
    _requestHandle = 0;
    _payload.clear();
    _loaded = false;
    SchedulerCount = 0;
    for (std::string& name : _experiments) name.clear();
}
