/*
 * Runs the streak challenge from the player's record and three configuration lists that share one
 * milestone index. IsChallengeActive drives it: it loads the configuration, finds the first
 * milestone not yet rewarded and marks it pending once the best streak reaches its target within
 * its window. GrantAllPendingRewards then pays pending milestones and uses FinishMilestone to move
 * the index on and open the next window. _currentIndex is a cached position: -1 means no running
 * milestone, and it equals the milestone count right after the last one is finished.
 */
#include "StreakChallengeManager.h"

#include <algorithm>

#include "CreateGamePopup.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "LocalNotificationManager.h"
#include "LogoutEvent.h"
#include "StreakChallengeConfig.h"
#include "StreakChallengeData.h"
#include "Util.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/GameData.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kStartYourTurnGameMode = 3;
constexpr int kCreateGamePopupTag = 10;
constexpr int kCreateGamePopupZ = 5;

// The slot owns the manager, so Clear can destroy it and a later GetInstance(true) can build a new
// one.
std::unique_ptr<StreakChallengeManager>& StreakManagerSlot() {
    static std::unique_ptr<StreakChallengeManager> manager;
    return manager;
}

// The built-in milestones of the variants the configuration may leave out.
bool StreakDefaultConfig(int variant, SCConfigData& config) {
    if (variant != 2 && variant != 3) return false;
    config.milestones = variant == 2 ? std::vector<uint32_t>{10, 15, 20} : std::vector<uint32_t>{10, 20, 30};
    // The three lists need the same length, because target, reward and duration are matched by
    // index.
    config.rewards = {"50C", "100C", "200C"};
    config.durations = {"30M", "30M", "30M"};
    return true;
}

// Amounts beyond what an int holds grant nothing.
int StreakRewardAmount(const std::string& reward) {
    const long long amount = Util::StringToInt(reward, false);
    return amount > 0 && amount <= INT32_MAX ? static_cast<int>(amount) : 0;
}

// Seconds of a duration such as "30M", "2H", "90S" or "2" (days); clamped to what an int holds.
int StreakDurationSeconds(const std::string& duration) {
    if (duration.empty()) return 0;
    long long unit = kSecondsPerDay;
    switch (duration.back()) {
        case 'H':
            unit = 3600;
            break;
        case 'M':
            unit = 60;
            break;
        case 'S':
            unit = 1;
            break;
        default:
            break;
    }
    // A negative count is raised to 0, so a window can never end before it starts.
    const long long count = std::max(0LL, Util::StringToInt(duration, false));
    // Dividing the limit by the unit first keeps the product in range: for days the largest count
    // is 24855, and 24856 already gives INT32_MAX. "30M" is 30 times 60, or 1800 seconds.
    return static_cast<int>(
        std::min<long long>(count > INT32_MAX / unit ? INT32_MAX : count * unit, INT32_MAX));
}

int StreakNow() {
    return YondelServer::GetNow();
}

}  // namespace

StreakChallengeManager* StreakChallengeManager::GetInstance(bool create) {
    auto& slot = StreakManagerSlot();
    if (!slot && create) {
        slot.reset(new StreakChallengeManager());
        slot->Init();
    }
    return slot.get();
}

StreakChallengeManager::~StreakChallengeManager() {
    // Undoes the registration made in Init; without it the event manager would keep a handler for
    // a destroyed object.
    EventManager::GetInstance()->UnRegisterForEvent(this, &StreakChallengeManager::OnLogOut);
}

void StreakChallengeManager::Init() {
    _statusReported = false;
    _configLoaded = false;
    _currentIndex = -1;
    EventManager::GetInstance()->RegisterForEvent(this, &StreakChallengeManager::OnLogOut);
}

void StreakChallengeManager::OnLogOut(LogoutEvent*) {
    Clear();
}

void StreakChallengeManager::Clear() {
    // Nothing of the manager is touched once it is gone; the bus skips a subscription removed mid-event.
    StreakManagerSlot().reset();
}

// The lookup is repeated on each call so that a record which appears at login is used from then
// on. The detached record is made once and keeps its values between calls.
StreakChallengeData* StreakChallengeManager::Record() {
    if (auto* record = IncrementalFeatureManager::GetInstance()->FindLocalRecord<StreakChallengeData>())
        return record;
    if (!_detachedRecord) _detachedRecord = std::make_unique<StreakChallengeData>();
    return _detachedRecord.get();
}

void StreakChallengeManager::SaveRecord() {
    IncrementalFeatureManager::GetInstance()->SaveLocalFeature();
}

bool StreakChallengeManager::IsChallengeActive() {
    StreakChallengeData* record = Record();
    bool active = false;
    if (record->HasValidData()) {
        // The order matters: the index search runs over the loaded targets, and the reward
        // correction works on the index just found.
        InitFromConfig();
        ComputeCurrentMilestoneIndex();
        CorrectCurrentRewardState();
        if (InRange(_currentIndex)) {
            // A pending reward keeps the challenge active even after its window has closed, so
            // that it can still be collected.
            active =
                IsPendingReward() || (_configLoaded && !IsFinished() && !IsExpiredMilestone(_currentIndex));
        }
    } else if (GameSettings::GetDeviceLocale() == GameSettings::GetDefaultLocale() &&
               GameSettings::IsFirstInstall()) {
        const int variant =
            ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_STREAK_REWARD);
        // Only these two variants start a challenge; they are also the ones StreakDefaultConfig
        // has milestones for.
        if (variant == 2 || variant == 3) {
            InitChallenge();
            active = true;
        }
    }
    ReportStatus(active);
    return active;
}

void StreakChallengeManager::InitChallenge() {
    StreakChallengeData* record = Record();
    // The record must be started before the configuration is loaded, since InitFromConfig returns
    // at once without valid data and chooses the lists by the record's variant.
    record->init();
    InitFromConfig();
    _currentIndex = 0;
    // A streak from before the start counts too: with the built-in milestones and a game already
    // at 12, the first target of 10 is pending at once.
    CorrectCurrentRewardState();
    SaveRecord();
    LocalNotificationManager::ScheduleStreakChallengeNotification(0, record->GetMilestoneStartedTime(0),
                                                                  GetMilestoneDurationInSeconds(0));
    ReportStep("streak_challenge_unlock", _currentIndex + 1);
}

void StreakChallengeManager::InitFromConfig() {
    StreakChallengeData* record = Record();
    // The lists are loaded once per manager, so a configuration that changes later has no effect
    // until a new manager is made.
    if (_configLoaded || !record->HasValidData()) return;
    if (StreakChallengeConfig::_Config.empty()) {
        InitFromConfigDefault();
    } else {
        const auto found = StreakChallengeConfig::_Config.find(record->GetExperimentVariant());
        // A filled configuration that lacks the variant does not fall back to the built-in
        // milestones. The lists stay empty and the next call tries again.
        if (found == StreakChallengeConfig::_Config.end()) return;
        _targets = found->second.milestones;
        _durations = found->second.durations;
        _rewards = found->second.rewards;
        _configLoaded = true;
    }
    if (!_configLoaded) return;
    // The record's setters ignore indexes out of range, so the lists are padded here to make every
    // configured milestone writable.
    record->CorrectRewardStates(GetNoOfMilestones());
    record->CorrectMilestoneStartedTimes(GetNoOfMilestones());
}

void StreakChallengeManager::InitFromConfigDefault() {
    SCConfigData config;
    if (!StreakDefaultConfig(Record()->GetExperimentVariant(), config)) return;
    _targets = config.milestones;
    _durations = config.durations;
    _rewards = config.rewards;
    _configLoaded = true;
}

void StreakChallengeManager::ComputeCurrentMilestoneIndex() {
    StreakChallengeData* record = Record();
    // Stays -1 when all milestones are rewarded or none is loaded. States REWARDED, PENDING, NONE
    // give index 1, as a pending milestone remains the running one until it is collected.
    _currentIndex = -1;
    for (int i = 0; i < GetNoOfMilestones(); ++i) {
        if (record->IsPendingReward(i) || !record->IsRewarded(i)) {
            _currentIndex = i;
            return;
        }
    }
}

void StreakChallengeManager::CorrectCurrentRewardState() {
    // The stored best streak must be brought up to date first, because the target is compared with
    // the record and not with the games.
    UpdateCurrentProgress();
    StreakChallengeData* record = Record();
    // Without a running milestone the target is kNoTarget, which ends the method here for any
    // streak below 999999.
    if (record->GetMaxStreak() < static_cast<unsigned>(GetCurrentMilestoneTarget())) return;
    // The window is judged at the time of this call, so a target noticed after the end does not
    // become pending.
    if (IsExpiredMilestone(_currentIndex)) return;
    // Keeps the save and the tracking step to one per milestone, though this method runs on every
    // activity check.
    if (record->IsRewarded(_currentIndex) || record->IsPendingReward(_currentIndex)) return;
    record->SetRewardedState(_currentIndex, StreakChallengeData::PENDING);
    SaveRecord();
    ReportStep("streak_complete", _currentIndex + 1);
}

void StreakChallengeManager::UpdateCurrentProgress() {
    StreakChallengeData* record = Record();
    // The last target reached freezes the progress.
    if (GetNoOfMilestones() > 0 && record->IsPendingReward(GetNoOfMilestones() - 1)) return;
    const unsigned best = GetMaxStreak();
    // The stored streak only rises: with 12 stored and the games now at 8 nothing is written, so a
    // streak lost in a game keeps its progress here.
    if (best <= record->GetMaxStreak()) return;
    record->SetMaxStreak(best);
    SaveRecord();
}

unsigned StreakChallengeManager::GetMaxStreak() {
    const int regular = GameListManager::GetInstance()->GetMaxStreakLength();
    const unsigned random = VirusGameManager::GetInstance()->GetMaxStreakLength();
    // A negative length must not reach the cast, where -1 would turn into 4294967295 and win the
    // comparison.
    return std::max(regular > 0 ? static_cast<unsigned>(regular) : 0u, random);
}

unsigned StreakChallengeManager::GetCurrentProgress(bool update) {
    if (update) UpdateCurrentProgress();
    return Record()->GetMaxStreak();
}

bool StreakChallengeManager::IsPendingReward() {
    StreakChallengeData* record = Record();
    // Looks at all milestones and not just the running one, so an earlier reward left pending is
    // found too.
    for (int i = 0; i < GetNoOfMilestones(); ++i) {
        if (record->IsPendingReward(i)) return true;
    }
    return false;
}

bool StreakChallengeManager::IsRewarded(int index) {
    return Record()->IsRewarded(index);
}

bool StreakChallengeManager::IsFinished() {
    // With no milestones loaded the loop does not run and the result is true, which is why
    // IsChallengeActive tests _configLoaded before asking.
    for (int i = 0; i < GetNoOfMilestones(); ++i) {
        if (!IsRewarded(i)) return false;
    }
    return true;
}

bool StreakChallengeManager::IsExpiredMilestone(int index) {
    // Added as long long, because a start time plus a duration clamped to INT32_MAX would overflow
    // an int. The end second still belongs to the window: a start of 1000 with 1800 seconds is
    // expired from 2801 on.
    const long long end = static_cast<long long>(Record()->GetMilestoneStartedTime(index)) +
                          GetMilestoneDurationInSeconds(index);
    return StreakNow() > end;
}

int StreakChallengeManager::GetMilestoneTarget(int index) const {
    return InRange(index) ? static_cast<int>(_targets[static_cast<size_t>(index)]) : 0;
}

int StreakChallengeManager::GetCurrentMilestoneTarget() const {
    // kNoTarget stands in for a missing milestone because GetMilestoneTarget's 0 would count as
    // reached by every streak.
    return InRange(_currentIndex) ? GetMilestoneTarget(_currentIndex) : static_cast<int>(kNoTarget);
}

int StreakChallengeManager::GetLastMilestoneTarget() const {
    return _targets.empty() ? 0 : static_cast<int>(_targets.back());
}

int StreakChallengeManager::GetMilestoneDurationInSeconds(int index) const {
    // Checked against the durations' own size, since a configuration may give fewer durations than
    // targets. A missing one counts as 0 seconds.
    if (index < 0 || static_cast<size_t>(index) >= _durations.size()) return 0;
    return StreakDurationSeconds(_durations[static_cast<size_t>(index)]);
}

int StreakChallengeManager::GetMilestoneRemainingTimeInSeconds(int index) {
    const long long end = static_cast<long long>(Record()->GetMilestoneStartedTime(index)) +
                          GetMilestoneDurationInSeconds(index);
    // A closed window gives 0 and never a negative time.
    return static_cast<int>(std::clamp<long long>(end - StreakNow(), 0, INT32_MAX));
}

int StreakChallengeManager::GetCurrentMilestoneRemainingTimeInSeconds() {
    return GetMilestoneRemainingTimeInSeconds(_currentIndex);
}

int StreakChallengeManager::GetMilestoneRewardAmount(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= _rewards.size()) return 0;
    return StreakRewardAmount(_rewards[static_cast<size_t>(index)]);
}

int StreakChallengeManager::GetCurrentMilestoneRewardAmount() const {
    return GetMilestoneRewardAmount(_currentIndex);
}

int StreakChallengeManager::GrantAllPendingRewards() {
    if (_targets.empty()) return 0;
    long long coins = 0;
    long long bombs = 0;
    bool finished = false;
    for (int i = 0; i < GetNoOfMilestones(); ++i) {
        // FinishMilestone raises _currentIndex inside this loop, so the limit moves along: with
        // index 0 and the first two milestones pending, finishing 0 makes the index 1 and the
        // second is collected in the same call. While the index is -1 nothing is collected.
        if (i > _currentIndex || static_cast<size_t>(i) >= _rewards.size() || !Record()->IsPendingReward(i))
            continue;
        const std::string& reward = _rewards[static_cast<size_t>(i)];
        // An empty reward is caught here because back() on an empty string is undefined.
        const char kind = reward.empty() ? '\0' : reward.back();
        if (kind == 'C') coins += GetMilestoneRewardAmount(i);
        if (kind == 'B') bombs += GetMilestoneRewardAmount(i);
        // A reward of an unknown kind is finished granting nothing, so it cannot stay pending for ever.
        FinishMilestone(i);
        finished = true;
    }
    if (!finished) return 0;
    // The sums are kept as long long and cut down only now, since several amounts that each fit an
    // int may exceed it together.
    const int coinsGranted = static_cast<int>(std::min<long long>(coins, INT32_MAX));
    const int bombsGranted = static_cast<int>(std::min<long long>(bombs, INT32_MAX));
    // By now FinishMilestone has marked and saved the milestones as rewarded, so a second call
    // finds nothing pending and does not grant them again.
    CurrencyManager::GetInstance()->GrantStreakChallengeReward(coinsGranted, bombsGranted, "reward");
    XTracker::GetTracker()->LogCount("coins", std::to_string(coinsGranted).c_str(),
                                     std::to_string(_currentIndex + 1).c_str());
    SaveRecord();
    return static_cast<int>(std::min<long long>(coins + bombs, INT32_MAX));
}

void StreakChallengeManager::FinishMilestone(int index) {
    StreakChallengeData* record = Record();
    record->SetRewardedState(index, StreakChallengeData::REWARDED);
    LocalNotificationManager::UnScheduleStreakChallengeNotification(index);
    // Reported before the index moves on, so finishing the running milestone at index 0 is
    // reported as milestone 1.
    ReportStep("streak_reward_collected", _currentIndex + 1);
    // Collecting an earlier milestone leaves the running one and its window as they are.
    if (index == _currentIndex) {
        _currentIndex = index + 1;
        // The next window opens when the reward is collected, not when the previous window ends.
        // After the last milestone the index lies past the list and the record ignores the write.
        record->SetMilestoneStartedTime(_currentIndex, StreakNow());
        LocalNotificationManager::ScheduleStreakChallengeNotification(
            0, record->GetMilestoneStartedTime(_currentIndex), GetMilestoneDurationInSeconds(_currentIndex));
        // Whole days rounded down, so a window of 30 minutes is sent as 0.
        const std::string days = std::to_string(GetCurrentMilestoneRemainingTimeInSeconds() / kSecondsPerDay);
        XTracker::GetTracker()->LogCount("notification", "streak_challenge", "local_notif", "sent",
                                         std::to_string(record->GetMaxStreak()).c_str(), days.c_str(),
                                         static_cast<int>(GetMaxStreak()));
        // After the last milestone there is no next one to report as unlocked.
        if (InRange(_currentIndex)) {
            XTracker::GetTracker()->LogCount("yon_quest", "streak_challenge_unlock",
                                             std::to_string(_currentIndex + 1).c_str());
        }
    }
    SaveRecord();
}

GameData* StreakChallengeManager::GetGameDataWithMaxStreak() {
    GameData* regular = GameListManager::GetInstance()->GetYourTurnGameDataWithMaxStreakLength();
    VGameData* random = VirusGameManager::GetInstance()->GetYourTurnGameDataWithMaxStreakLength();
    if (regular == nullptr) return random;
    if (random == nullptr) return regular;
    return random->GetCurrentStreak() > regular->GetCurrentStreak() ? random : regular;
}

void StreakChallengeManager::StartGameWithMaxStreak() {
    GameData* game = GetGameDataWithMaxStreak();
    if (game == nullptr) {
        // Without any your-turn game the player is offered to create one; with no running scene
        // nothing opens.
        if (auto* scene = cocos2d::Director::getInstance()->getRunningScene())
            scene->addChild(CreateGamePopup::create(), kCreateGamePopupZ, kCreateGamePopupTag);
        return;
    }
    if (game->GetGameType() == 1) {
        VirusGameManager::GetInstance()->StartVGame(game->GetGameKey());
        return;
    }
    // The active game and the start mode are set before the board changes state, so whatever
    // reacts to STATE_GAME_START already finds them.
    GameDataManager::GetInstance()->SetActiveGameID(game->GetGameKey());
    auto* model = Model::sharedModel();
    if (auto* start = model->get<GameStartModel>(Model::GAME_START)) start->setMode(kStartYourTurnGameMode);
    if (auto* board = model->get<GameboardModel>(Model::GAMEBOARD))
        board->setState(GameboardModel::STATE_GAME_START, true, true);
}

void StreakChallengeManager::ReportStatus(bool active) {
    // Only the first answer of a manager is reported; a challenge that starts in a later call does
    // not send a second status.
    if (_statusReported) return;
    _statusReported = true;
    XTracker::GetTracker()->LogCount("flows", "streak_challenge", "status", active ? "on" : "off", "", "",
                                     active ? static_cast<int>(Record()->GetMaxStreak()) : 0);
}

void StreakChallengeManager::ReportStep(const char* kingdom, int milestone) {
    // Sends the streak the games have now, which can be lower than the best one kept in the
    // record.
    XTracker::GetTracker()->LogCount("yon_quest", kingdom, std::to_string(milestone).c_str(), "", "", "",
                                     static_cast<int>(GetMaxStreak()));
}
