#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A rewarded-video network of this desktop build, in-process over the stand-in ads (StandInAds, kind
// "video"): each placement loads in CC_ADS_LOAD_SECONDS and shows the grey layer. A completed video of
// a rewarded placement counts only once the game server has confirmed it: the network calls the
// server's "adnetwork/reward" with the player's server id and one completion id, which is also the
// call's request id, through the economy outbox, so that it goes again until the server answers;
// refused, the video ends in an error. Nothing reaches another machine.
class StandInVideoNetwork {
public:
    enum FinishState : int { Error = 0, Skipped = 1, Completed = 2 };
    struct Notices {
        std::function<void(const std::string& placement)> ready;
        std::function<void(const std::string& placement)> started;
        // Amounts of a rewarded placement as the server confirmed them; 0 for the others.
        std::function<void(const std::string& placement, FinishState state, int coins, int bombs)> finished;
        std::function<void(const std::string& message)> error;
    };

    // The bearer key of the reward callback; the loopback server knows the same.
    static constexpr const char* kNetworkKey = "Vd8KqT3mZr6WpL2sXn9B";

    // The network's name in its callbacks ("unity", "adcolony") and the placements whose completion the
    // server confirms.
    StandInVideoNetwork(std::string network, std::vector<std::string> rewarded);
    ~StandInVideoNetwork();

    // Confirmations an earlier run or login left waiting go out for the player logged in.
    static void ResumeConfirmations();
    // The completion id of the video the server confirmed last; a grant made for that video on the
    // device goes under it, so that the server pays the video once.
    static const std::string& LastConfirmedCompletion();
    // The server day (its time over 86400) on which the server last refused the player's video as past
    // the day's paid ones ("limit"); -1 when it never did.
    static long long DayLimitAnswered(const std::string& serverId);

    // (Re)initialises: every placement asked about from now on loads; notices go to the new receiver.
    void Start(Notices notices);
    bool IsStarted() const;
    // The player the server's reward callback names.
    void SetServerId(const std::string& id);
    // A placement not asked about before starts loading now and is not ready yet.
    bool IsReady(const std::string& placement);
    bool IsShowing() const;
    // Shows a ready placement; anything else shows nothing.
    void Show(const std::string& placement);
    // Tests: not started, nothing loaded or shown.
    void Reset();

private:
    struct Run;
    void load(const std::string& placement);
    void ended(const std::string& placement, FinishState state, int coins, int bombs);
    void confirm(const std::string& placement, const std::string& completionId);
    bool rewarded(const std::string& placement) const;
    bool current(const std::weak_ptr<Run>& run) const;

    std::string _network;
    std::vector<std::string> _rewarded;
    std::shared_ptr<Run> _run;
};
