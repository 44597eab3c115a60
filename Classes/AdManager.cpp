/*
 * Decides which ads may be shown, starts them on the network in charge, and handles the rewards
 * they earn. Full-screen ads and banners depend on the free version, with cool-downs and counters
 * kept in the local user's data. Rewarded videos run from an availability check through a play
 * call to a network listener, which leads back to the completion handlers here; those count the
 * video, refresh the balance or inventory, and announce the reward. InitRewardAdProvider has to
 * run before rewarded videos can report back. The paid-video count, the tracking source and the
 * pending word event are shared by these steps.
 */
#include "AdManager.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "2d/Scene.h"
#include "AdColonyPlugin.h"
#include "AdColonyRewardPopUp.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "FreeCategoryRewardPlayedEvent.h"
#include "GameSettings.h"
#include "IAdColonyListener.h"
#include "IUnityAdsListener.h"
#include "InviteManager.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "MoPubManager.h"
#include "RefreshCoinsAnimationEvent.h"
#include "RefreshRewardAdEvent.h"
#include "SchedulerDelay.h"
#include "StandInVideoNetwork.h"
#include "UnityAdsWrapper.h"
#include "UserManager.h"
#include "Util.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "kdads.h"

namespace {

constexpr float kRewardFollowUpDelay = 1.0f;
constexpr int kRewardPopUpZOrder = 5;
constexpr int kRewardPopUpTag = 10;

// Records the request even when the version shows no banner, so IsBannerShown answers what was
// asked for, not what is on the screen.
bool bannerAsked = false;
std::string _source;
// True while a word video still owes its event. Whichever handler comes first fires the event and
// clears this, so the later one does not fire it again.
bool SendCategoryRewardCallback = false;

// The server pays a player this many videos a server day and refuses the rest.
constexpr int kPaidVideosPerDay = 20;
constexpr long long kSecondsPerServerDay = 86400;

// Videos the server confirmed to one player on one server day.
struct AdPaidVideos {
    // Day -1 matches no real day, so the first use loads the count from the settings.
    unsigned long long player = 0;
    long long day = -1;
    int count = 0;
};
AdPaidVideos _paidVideos;

// The count kept in the settings for the player and day; 0 when they name another.
int adStoredPaidVideos(unsigned long long player, long long day) {
    std::istringstream stored(GameSettings::GetPaidVideosToday());
    unsigned long long storedPlayer = 0;
    long long storedDay = -1;
    int count = 0;
    // The text holds player, day and count, as in "42 19700 7". Empty or malformed text fails to
    // parse and counts as no videos.
    if (!(stored >> storedPlayer >> storedDay >> count) || storedPlayer != player || storedDay != day) return 0;
    return std::clamp(count, 0, kPaidVideosPerDay);
}

// Writes the fields in the order adStoredPaidVideos reads them; change both together.
void adStorePaidVideos(const AdPaidVideos& today) {
    GameSettings::SetPaidVideosToday(std::to_string(today.player) + " " + std::to_string(today.day) + " " +
                                     std::to_string(today.count));
}

AdPaidVideos& adPaidToday() {
    const unsigned long long player = GameSettings::GetMobileUserID();
    // Whole-number division gives the day: second 86399 is day 0 and second 86400 is day 1.
    const long long day = YondelServer::GetNow() / kSecondsPerServerDay;
    // A new player or a new day replaces the cached count here, so neither a login nor midnight
    // needs a reset of its own. Go through this function instead of reading _paidVideos directly.
    if (_paidVideos.player != player || _paidVideos.day != day)
        _paidVideos = AdPaidVideos{player, day, adStoredPaidVideos(player, day)};
    // The server refused a video as past the day's paid ones: its count is the day's, whatever this
    // device counted (another device, a reinstall).
    if (_paidVideos.count < kPaidVideosPerDay &&
        StandInVideoNetwork::DayLimitAnswered(std::to_string(player)) == day) {
        _paidVideos.count = kPaidVideosPerDay;
        adStorePaidVideos(_paidVideos);
    }
    return _paidVideos;
}

void adCountPaidVideo() {
    AdPaidVideos& today = adPaidToday();
    // The count stops at the day's limit, which also saves writing the settings again.
    if (today.count >= kPaidVideosPerDay) return;
    ++today.count;
    adStorePaidVideos(today);
}

// A video past the day's paid ones would play for nothing: it is not offered.
bool adPaysToday() {
    return adPaidToday().count < kPaidVideosPerDay;
}

// Seconds from a stored stamp to now. A stamp up to one cool-down ahead of the server's time (clocks
// that disagree a little) counts as just seen; one further ahead is taken as never set.
int64_t secondsSince(int stamp, unsigned coolDown) {
    // Widened to 64 bits before subtracting. With a cool-down of 60 and a stamp of 1000, a time of
    // 940 gives 0 and still blocks, while 939 gives the largest value and passes every cool-down.
    const int64_t elapsed = static_cast<int64_t>(YondelServer::GetNow()) - stamp;
    if (elapsed >= 0) return elapsed;
    return -elapsed <= static_cast<int64_t>(coolDown) ? 0 : INT64_MAX;
}

UserData* localUser() {
    return UserManager::GetInstance()->GetLocalUserData();
}

void fireCategoryRewardPlayed() {
    // Cleared before the event goes out, so a word video started by one of its handlers keeps its
    // own flag.
    SendCategoryRewardCallback = false;
    FreeCategoryRewardPlayedEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

// The reward's announcement: the coin animation on the guess result scene at once, anywhere else the
// popup and the screens' refresh one second later on whatever scene runs by then.
void rewardFollowUp(const std::string& name, int amount) {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene != nullptr && scene->getName() == "DrawingGuessResultScene") {
        RefreshCoinsAnimationEvent event(
            LocalizationManager::GetInstance()->GetLanguageString("win_lose_screen.bonus_coins_earned"),
            amount);
        EventManager::GetInstance()->FireEvent(&event);
        return;
    }
    // Name and amount are captured by copy, because the caller's string may be gone when the delay
    // ends.
    SchedulerDelay::Run(kRewardFollowUpDelay, [name, amount] {
        AdManager::ShowRewardPopUp(name, amount);
        // The event carries 0 for coins and 1 for any other reward.
        RefreshRewardAdEvent event(name != "coins" ? 1 : 0);
        EventManager::GetInstance()->FireEvent(&event);
    });
}

void trackReward(const char* counter, const std::string& name, int amount) {
    XTracker::GetTracker()->LogCount(counter, "success_reward", name.c_str(), std::to_string(amount).c_str(),
                                     _source.c_str());
}

class UnityAdsListener : public IUnityAdsListener {
public:
    void OnAdReady(const std::string&) override {}
    void OnAdStart(const std::string&) override {}
    void OnAdFinish(const std::string& placement, bool completed) override {
        AdManager::OnUnityAdFinish(placement, completed);
    }
    void OnAdError(const std::string&) override {}
};

class RewardAdListener : public IAdColonyListener {
public:
    void onAdColonyChange(const std::string&, bool) override {}
    void onAdColonyReward(const std::string&, const std::string& currencyName, int amount,
                          bool success) override {
        AdManager::OnAdColonyReward(currencyName, amount, success);
    }
    void onAdColonyStarted(const std::string&) override {}
    void onAdColonyFinished(const std::string&) override { AdManager::OnAdColonyFinished(); }
};

// Both listeners live as long as the program, so the pointers given to the networks stay valid.
// The second is made on first need and reused when the provider is initialised again.
UnityAdsListener _UnityAdsListener;
std::unique_ptr<RewardAdListener> _listener;

bool unityAds() {
    return LocalNotificationManager::isUnityAdsEnabled();
}

// Shows the video on the network in charge; false when neither network is on.
bool playRewardVideo(const char* unityPlacement, const char* adColonyName) {
    // Unity Ads comes first when both networks are on. rewardVideoReady uses the same order, so
    // the network asked for readiness is the one that plays.
    if (unityAds()) {
        UnityAdsWrapper::ShowAd(unityPlacement);
        return true;
    }
    if (!AdManager::isAdColonyEnabled()) return false;
    AdColonyPlugin::Show(adColonyName);
    return true;
}

bool rewardVideoReady(const char* unityPlacement, const char* adColonyName) {
    if (unityAds()) return UnityAdsWrapper::IsAdReady(unityPlacement);
    return AdManager::isAdColonyEnabled() &&
           AdColonyPlugin::GetStatus(adColonyName) == AdColonyPlugin::kStatusReady;
}

}  // namespace

void AdManager::ShowBanner() {
    bannerAsked = true;
    if (GameSettings::GetIsFreeVersion()) kdads::ShowBanner();
}

void AdManager::HideBanner() {
    bannerAsked = false;
    if (GameSettings::GetIsFreeVersion()) kdads::HideBanner();
}

bool AdManager::IsBannerShown() {
    return bannerAsked;
}

float AdManager::BannerRoom() {
    // Zero outside the free version, so a layout that leaves this room leaves none there.
    return GameSettings::GetIsFreeVersion() ? kdads::BannerHeight() : 0;
}

bool AdManager::CanShowInterstitial() {
    return GameSettings::GetIsFreeVersion() && InviteManager::GetTurnOffAdsDaysRemaining() <= 0;
}

void AdManager::ShowInterstitial(AdSource source) {
    if (!CanShowInterstitial()) return;
    // The source is set before the ad is shown and logged, since LogShown is given only the
    // network.
    AdsTracker::SetShowMode(source);
    kdads::ShowInterstitial();
    AdsTracker::LogShown(AD_NETWORK_MOPUB);
    InviteManager::GetInstance()->SetAdShownAfterLastTurn(true);
}

void AdManager::PreloadInterstitial(AdSource source) {
    if (!GameSettings::GetIsFreeVersion()) return;
    AdsTracker::LogRequested(source, AD_NETWORK_MOPUB);
    kdads::PreloadInterstitial();
}

void AdManager::PreloadPrestitial() {
    if (GameSettings::GetIsFreeVersion()) kdads::PreloadPrestitial();
}

void AdManager::ShowPrestitial() {
    if (GameSettings::GetIsFreeVersion()) kdads::ShowPrestitial();
}

// Asking has a cost: each true answer is counted as one prestitial seen. Call it once, right when
// the ad is to be shown.
bool AdManager::CanShowPrestitial() {
    if (!GameSettings::GetIsFreeVersion()) return false;
    if (GameSettings::GetTimesLoggedIn() < static_cast<int>(LocalNotificationManager::GetDailyLoginDelay()))
        return false;
    UserData* user = localUser();
    if (user == nullptr) return false;
    const unsigned coolDown = LocalNotificationManager::PrestitialCapTime();
    if (secondsSince(user->GetLastPrestitialSeen(), coolDown) < coolDown) return false;
    const int count = user->GetLastPrestitialSeenCount();
    const unsigned cap = LocalNotificationManager::PrestitialSessionCap();
    // The cast turns a negative count into a huge one, which is refused.
    if (static_cast<unsigned>(count) > cap) return false;
    user->SetPrestitialSeenCount(count + 1);
    // With a cap of 3, counts 0 and 1 are saved as 1 and 2; count 2 becomes 3, and the prestitial
    // is marked as seen instead.
    if (static_cast<unsigned>(count + 1) < cap) {
        UserManager::GetInstance()->SaveLocalUser();
    } else {
        user->UpdatePrestitialSeen();
    }
    return true;
}

bool AdManager::IsShowingAd() {
    return kdads::IsShowingAd() || AdColonyPlugin::IsVideoRunning();
}

void AdManager::InitRewardAdProvider() {
    // Completions confirmed in an earlier run or login and never answered are paid now, whichever
    // network is on.
    StandInVideoNetwork::ResumeConfirmations();
    // The player id is read here once, so another player needs another call.
    const std::string playerId = std::to_string(GameSettings::GetMobileUserID());
    if (unityAds()) UnityAdsWrapper::Init(playerId, false, &_UnityAdsListener);
    if (!isAdColonyEnabled()) return;
    AdColonyPlugin::Init();
    if (!_listener) _listener = std::make_unique<RewardAdListener>();
    AdColonyPlugin::SetListener(_listener.get());
    AdColonyPlugin::SetCustomID(playerId);
}

bool AdManager::isAdColonyEnabled() {
    return GameSettings::GetOSVersion() != "ANDROID_4.4.4" && LocalNotificationManager::isAdColonyEnabled();
}

bool AdManager::IsVideoAdAvailable() {
    return isAdColonyEnabled() && AdColonyPlugin::GetStatus("video") == AdColonyPlugin::kStatusReady;
}

bool AdManager::IsCoinAdAvailable() {
    // The daily limit is checked first; past it the network is not asked at all.
    return adPaysToday() && rewardVideoReady("coin", "coin");
}

bool AdManager::IsBombAdAvailable() {
    return adPaysToday() && rewardVideoReady("bomb", "bomb");
}

bool AdManager::IsWordAdAvailable() {
    // Word videos skip the daily limit, as their reward is an event and not coins or bombs, yet a
    // completed one still adds to the day's count.
    return rewardVideoReady("word", "Word");
}

void AdManager::PlayCoinRewardAd(const std::string& source) {
    _source = source;
    // Checked again at play time, because the limit may have been reached since the button was
    // offered.
    if (adPaysToday()) playRewardVideo("coin", "coin");
}

void AdManager::PlayBombRewardAd(const std::string& source) {
    _source = source;
    if (adPaysToday()) playRewardVideo("bomb", "bomb");
}

// A word video that cannot be shown still tells the word screen at once, which would otherwise wait
// for it with its menu off.
void AdManager::PlayWordRewardAd() {
    if (!IsWordAdAvailable()) {
        fireCategoryRewardPlayed();
        return;
    }
    // The event is owed only once a network has taken the video.
    if (playRewardVideo("word", "Word")) SendCategoryRewardCallback = true;
}

void AdManager::PlayVideoAd() {
    if (!isAdColonyEnabled()) return;
    AdsTracker::LogRequested(AD_SOURCE_DRAW_GUESS, AD_NETWORK_ADCOLONY);
    AdColonyPlugin::Show("video");
    InviteManager::GetInstance()->SetAdShownAfterLastTurn(true);
}

void AdManager::ShowTurnAd() {
    // This check advances the turn counter when it refuses for lack of turns, so call ShowTurnAd
    // once a turn. A refused video falls back to the interstitial, which has its own conditions.
    if (canShowAdColonyVideo()) {
        PlayVideoAd();
        return;
    }
    ShowInterstitial(AD_SOURCE_DRAW_GUESS);
}

// Changes the user's counters as it answers. Turns are counted only while the earlier conditions
// hold, so those played during the cool-down do not bring the next video closer.
bool AdManager::canShowAdColonyVideo() {
    if (!LocalNotificationManager::isAdColonyInterEnabled() || !GameSettings::GetIsFreeVersion() ||
        !IsVideoAdAvailable() || !CanShowInterstitial())
        return false;
    UserData* user = localUser();
    if (user == nullptr) return false;
    const unsigned delay = LocalNotificationManager::getAdColonyInterDelay();
    if (secondsSince(user->GetLastInterstitialVideoSeen(), delay) < delay) return false;
    const int turns = user->GetInterstitialTurnsCount();
    // With a setting of 2, the first two calls raise the count to 1 and 2 and return false; the
    // third returns true and starts again from 0.
    if (static_cast<unsigned>(turns) >= LocalNotificationManager::getAdColonyInterTurns()) {
        user->SetInterstitialTurnsCount(0);
        user->updateInsterstitialVideoSeen();
        return true;
    }
    user->SetInterstitialTurnsCount(turns + 1);
    UserManager::GetInstance()->SaveLocalUser();
    return false;
}

bool AdManager::canShowW2EDelayedGuessAd() {
    // A guess delay of 0 switches this offer off.
    if (Util::IsIpadNewVersionDevice() || LocalNotificationManager::getAdColonyGuessDelay() == 0)
        return false;
    UserData* user = localUser();
    if (user == nullptr) return false;
    const unsigned cap = LocalNotificationManager::getAdColonyGuessCap();
    // Only reads the stamp; the cool-down starts when setShowW2EDelayedGuessAdSeen is called.
    return secondsSince(user->GetLastW2EVideoSeen(), cap) >= cap;
}

void AdManager::setShowW2EDelayedGuessAdSeen() {
    UserData* user = localUser();
    if (user == nullptr) return;
    user->SetLastW2EVideoSeen(YondelServer::GetNow());
    UserManager::GetInstance()->SaveLocalUser();
}

int AdManager::getAdColonyGuessDelay() {
    return static_cast<int>(LocalNotificationManager::getAdColonyGuessDelay());
}

void AdManager::ShowRewardPopUp(const std::string& rewardName, int amount) {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr) return;
    if (AdColonyRewardPopUp* popup = AdColonyRewardPopUp::create(rewardName, amount))
        scene->addChild(popup, kRewardPopUpZOrder, kRewardPopUpTag);
}

void AdManager::SetAdsTracker(bool enabled) {
    AdsTracker::SetEnabled(enabled);
}

void AdManager::OnUnityAdFinish(const std::string& placement, bool completed) {
    // Placement names become reward names: "bomb" turns into "bombs" with the configured amount.
    // An unknown placement gets an empty name and 0, so it is neither counted nor announced.
    const std::string name = placement == "coin"   ? "coins"
                             : placement == "bomb" ? "bombs"
                             : placement == "word" ? "Word"
                                                   : "";
    const int amount = placement == "coin"   ? LocalNotificationManager::GetUnityAdsCoinRewardAmount()
                       : placement == "bomb" ? LocalNotificationManager::GetUnityAdsBombRewardAmount()
                       : placement == "word" ? 1
                                             : 0;
    // Done before the completion check, so the word screen goes on even when the video was broken
    // off.
    if (SendCategoryRewardCallback) fireCategoryRewardPlayed();
    if (!completed) return;
    if (!name.empty()) adCountPaidVideo();
    const bool local = LocalNotificationManager::isUnityAdsRewardLocally();
    // The grant made here goes under the video's completion id: the server pays the video once.
    const std::string& completion = StandInVideoNetwork::LastConfirmedCompletion();
    if (name == "coins") {
        if (local) CurrencyManager::GetInstance()->RewardCoinsAndBombs(amount, 0, "reward", completion);
        // Refreshed after any local grant, so that the grant is requested first.
        CurrencyManager::GetInstance()->RefreshBalance();
    } else if (name != "Word") {
        if (local) CurrencyManager::GetInstance()->RewardCoinsAndBombs(0, amount, "reward", completion);
        CurrencyManager::GetInstance()->RefreshInventory();
    }
    trackReward("unity_ads", name, amount);
    // A word reward gets no popup; its screen learns of it through the event above.
    if (name != "Word" && amount != 0) rewardFollowUp(name, amount);
}

// Nothing is granted here, whatever the local-reward setting: the handler counts the video and
// asks for the new balance or inventory.
void AdManager::OnAdColonyReward(const std::string& currencyName, int amount, bool success) {
    if (!success) return;
    adCountPaidVideo();
    if (currencyName == "coins") {
        CurrencyManager::GetInstance()->RefreshBalance();
    } else if (currencyName == "Word") {
        // Also clears the pending flag, so the finished notice that follows does not fire the
        // event a second time.
        fireCategoryRewardPlayed();
    } else {
        CurrencyManager::GetInstance()->RefreshInventory();
    }
    trackReward("adcolony", currencyName, amount);
    if (currencyName != "Word" && amount != 0) rewardFollowUp(currencyName, amount);
}

void AdManager::OnAdColonyFinished() {
    // Covers a word video that ended without a reward.
    if (SendCategoryRewardCallback) fireCategoryRewardPlayed();
}

void AdManager::Reset() {
    bannerAsked = false;
    // Only the cached count goes; the one in the settings stays and is loaded again on next use.
    _paidVideos = AdPaidVideos();
    _source.clear();
    SendCategoryRewardCallback = false;
    // Drops reward announcements still waiting for their one-second delay.
    SchedulerDelay::CancelAll();
    UnityAdsWrapper::Reset();
    AdColonyPlugin::Reset();
    MoPubManager::Reset();
}
