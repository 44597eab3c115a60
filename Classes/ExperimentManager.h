#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "WebRequest.h"
#include "base/Ref.h"

// The player's variants of the game's A/B experiments, asked of the tracking web API and kept in
// memory for the rest of the process. The request carries the anonymous-account token, so it is sent
// only while that token is valid; otherwise it is put off, a few seconds at a time, a bounded number
// of times per wait.
class ExperimentManager : public WebRequest::IResponseHandler, public cocos2d::Ref {
public:
    enum GameExperiments {
        KD_BOMB_PRICE,
        W2E_FREE_CATEGORY,
        NATIVE_SHARE_INCENTIVE,
        SHARE_AFTER_DRAWING,
        COMMON_TIME_DAILY_LN,
        IOS_NOTIF_PROMPT,
        KD_EVENT_SURFACING_GUESS,
        KD_EVENT_SURFACING_DRAW,
        KD_TURN_OFF_ADS_MASTER,
        KD_TURN_OFF_ADS_MILESTONE,
        KD_TURN_OFF_ADS_TEXT,
        KD_VIRAL_GAMES,
        KD_VIRAL_OPTOUT,
        KD_SKIP_TRANSITIONS_ON_TAP,
        KD_LOGIN_OPTIONS,
        KD_BRIEF_TURN_PN,
        KD_STREAK_REWARD,
        KD_TURN_TILE_ORDER,
        KD_LOAD_TIME_OPTIMIZATION,
        EXPERIMENT_COUNT
    };

    // Seconds an attempt is put off while the token is not valid, and how many times per wait.
    static constexpr float kDeferralSeconds = 3.0f;
    static constexpr int kMaxDeferrals = 2;

    // The analytics tracker's ids, sent as bare numbers: the client kind ("2" a phone, "8" a tablet)
    // and the social network ("1" logged in to it, else "31"). Until plugged in, they are derived
    // from the device model and the stored login.
    struct Links {
        std::function<std::string()> clientId;
        std::function<std::string()> snId;
    };
    static Links& GetLinks();
    // The client kind the tracker reports ("2" a phone, "8" a tablet).
    static std::string GetClientID();

    static ExperimentManager* getInstance();

    // The web API's root URL, ending in "/"; CC_TRACKING_URL replaces it.
    static std::string GetWebApiRootURL();
    // The only scheme the token is sent over: "https" unless CC_TRACKING_SCHEME names another (a
    // local play server is plain http).
    static std::string GetWebApiScheme();

    // Resets every variant to 0 and asks for the variants, or puts the attempt off while the token is
    // not valid. The argument is not read, so that it can serve as its own timer callback.
    void RPOXExperimentCall(float dt);
    // -1 before the first request was prepared, or for an index out of range.
    int getExperimentValue(GameExperiments index) const;
    int getExperimentValue(const std::string& name) const;
    bool IsExperimentsLoaded() const { return _loaded; }

    void HandleWebResponse(const void* userData, const char* url, unsigned status, std::vector<char>* body,
                           cocos2d::network::HttpResponse* response) override;

    bool isTokenValid() const;
    void getExperiments();
    // The request as JSON text without blanks; every inserted value is written as JSON.
    std::string buildPostParams() const;
    // The quoted names of the variant map in its order, separated by ",".
    std::string getExperimentsList() const;
    void parseRPOXCallResponse(const rapidjson::Value& data);

    const std::string& GetRequestPayload() const { return _payload; }
    bool IsRequestOutstanding() const { return _requestHandle != 0; }

    // Forgets the variants, the outstanding request, the loaded flag and the deferrals spent, and
    // cancels a deferred attempt: the state of a fresh process.
    void Reset();

    // Deferred attempts spent by the wait under way; never more than one past kMaxDeferrals. A wait
    // that starts afresh (the login screen's) sets it back to 0.
    static int16_t SchedulerCount;

private:
    void GiveUp();
    friend void SetupDefaultExperiments();

    ExperimentManager() = default;
    void Defer();

    std::map<std::string, int32_t> _variants;
    int32_t _requestHandle = 0;
    std::string _payload;
    bool _loaded = false;
};

// The experiments' names by index; empty until SetupDefaultExperiments fills them.
extern std::string _experiments[ExperimentManager::EXPERIMENT_COUNT];

// Fills the names (with "_staging" in QA builds) and sets every variant to 0.
void SetupDefaultExperiments();
