#include "InviteManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>

#include "AdsTurnedOffPopup.h"
#include "CommandManager.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "LoginManager.h"
#include "LogoutEvent.h"
#include "MatchmakingOps.h"
#include "PushNotificationManager.h"
#include "RecentlyJoinedFriendLoadedEvent.h"
#include "RecentlyJoinedFriendsData.h"
#include "ReloginEvent.h"
#include "XTracker.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"

namespace {

constexpr int kInviteNoAdsDaysByVariant[] = {0, 0, 60, 90, 120};
constexpr int kInviteVaryingMode = 2;
constexpr long long kInviteOfferPause = 86400;
constexpr long long kInviteOfferRepeatPause = 1209600;
constexpr int kInviteOfferRepeatMostDays = 14;
constexpr int kInviteOfferFirstShowings = 2;
constexpr char kInviteRewardReason[] = "invite-reward";
constexpr char kInviteRewardContext[] = "invite";

std::string InviteText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

template <class T>
std::string InviteFill(const std::string& text, const char* name, const T& value) {
    return LocalizationManager::GetInstance()->FormatString(text, name, value);
}

int InviteSaturated(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX));
}

int InviteExperimentVariant(ExperimentManager::GameExperiments experiment) {
    return ExperimentManager::getInstance()->getExperimentValue(experiment);
}

int InviteGameboardState() {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return GameboardModel::STATE_NONE;
    const auto* board = registry->get<GameboardModel>(Model::GAMEBOARD);
    return board != nullptr ? board->getState() : GameboardModel::STATE_NONE;
}

// A reply that may or may not have been carried out: nothing came back, the server asked for the call
// again, or the reply could not be read.
bool InviteReplyUnsure(const YondelServerOp& op) {
    if (op.result == 5 || op.result == 4) return true;
    return op.result == 3 &&
           (op.errorCode == YondelServer::ErrorServer || op.errorCode == YondelServer::ErrorLock ||
            op.errorCode == YondelServer::ErrorNone);
}

}  // namespace

InviteManager::Links& InviteManager::GetLinks() {
    static Links links;
    return links;
}

InviteManager* InviteManager::GetInstance() {
    static InviteManager* instance = new InviteManager();
    return instance;
}

InviteManager::InviteManager() {
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent<InviteManager, RecentlyJoinedFriendLoadedEvent>(this,
                                                                             &InviteManager::OnRecordLoaded);
    events->RegisterForEvent<InviteManager, LogoutEvent>(this, &InviteManager::OnLogoutEvent);
    events->RegisterForEvent<InviteManager, ReloginEvent>(this, &InviteManager::OnReloginEvent);
}

void InviteManager::Reset() {
    _shareRewards.fill(0);
    _lastFriendName.clear();
    _joinedCount = 0;
    _armed = false;
    _milestoneSize = 0;
    _fixedReward = 0;
    _varyingRewards.clear();
    _adShownAfterLastTurn = false;
    _pendingTitle.clear();
    _pendingMessage.clear();
    _pendingSource.clear();
    _pendingAdsOffMessage.clear();
    _pendingAmount = 0;
    _countedFriends.clear();
    _grant = Grant();
    _check = InstallCheck();
    _pendingLoaded = false;
}

RecentlyJoinedFriendsData* InviteManager::Record() {
    return IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>();
}

// --- Configuration ---

void InviteManager::UpdateVariantToRewardMap(int variant, int coins) {
    if (variant < 0 || variant >= kShareRewardVariants) return;
    _shareRewards[static_cast<size_t>(variant)] = coins;
}

int InviteManager::GetRewardValue() const {
    const int variant = InviteExperimentVariant(ExperimentManager::NATIVE_SHARE_INCENTIVE);
    if (variant < 0 || variant >= kShareRewardVariants) return 0;
    return _shareRewards[static_cast<size_t>(variant)];
}

bool InviteManager::IsTurnOffAdsExperimentEnabled() {
    return GameSettings::GetIsFreeVersion() &&
           InviteExperimentVariant(ExperimentManager::KD_TURN_OFF_ADS_MASTER) > 1;
}

void InviteManager::SetTurnOffAdsNumMilestones(int friends) {
    if (friends > kMaxMilestoneSize) return;
    _milestoneSize = std::max(1, friends);
}

int InviteManager::GetTurnOffAdsNumMilestonesRemaining() const {
    const int remaining = _milestoneSize - GetTurnOffAdsMilestoneProgress();
    return remaining > 0 ? remaining : _milestoneSize;
}

std::string InviteManager::GetTurnOffAdsMenuMessage() const {
    const int still = GetTurnOffAdsNumMilestonesRemaining();
    std::string message =
        InviteText(still == _milestoneSize ? "invite.menu_message" : "invite.menu_message1");
    message = InviteFill(message, "num_friends", still);
    message = InviteFill(message, "num_days", GetTurnOffAdsNumDaysVariant());
    return InviteFill(message, "num_coins",
                      GetTurnOffAdsRewardAmount(1, static_cast<unsigned>(GetTurnOffAdsMilestoneProgress())));
}

void InviteManager::SetTurnOffAdsMilestoneFixedReward(int coins) {
    _fixedReward = std::max(0, coins);
}

int InviteManager::GetTurnOffAdsMilestoneVaryingReward(int position) const {
    const auto found = _varyingRewards.find(position);
    return found != _varyingRewards.end() ? found->second : 0;
}

void InviteManager::SetTurnOffAdsMilestoneVaryingReward(int position, int coins) {
    _varyingRewards[position] = std::max(0, coins);
}

// --- The invited player's device ---

void InviteManager::SendInstalledCommandToInviter(unsigned long long inviterId, const std::string& source) {
    if (inviterId == 0) return;
    CommandManager::GetInstance()->SendRecentlyJoinedFriend(inviterId);
    if (!_check.requestId.empty()) return;
    _check.requestId = YondelServer::NewRequestId();
    _check.inviterId = inviterId;
    _check.source = source;
    StoreInstallCheck();
    SendInstallCheck();
}

void InviteManager::ResumePendingInstallCheck() {
    LoadPendingInstallCheck();
    if (_check.requestId.empty() || _check.out) return;
    SendInstallCheck();
}

void InviteManager::SendInstallCheck() {
    _check.out = true;
    YondelServer::CheckIsNewInstallByInvite(LoginManager::GetInstance()->GetUDID().c_str(), _check.inviterId,
                                            this, nullptr, _check.requestId);
}

void InviteManager::OnInstallCheckReply(YondelServerOp& op) {
    if (op.requestId != _check.requestId) return;
    _check.out = false;
    if (InviteReplyUnsure(op)) return;
    auto* check = static_cast<CheckIsNewInstallByInviteOp*>(&op);
    FinishInstallCheck(op.result == 1 && check->GetIsNewDevice());
}

void InviteManager::FinishInstallCheck(bool isNew) {
    const InstallCheck done = _check;
    _check = InstallCheck();
    StoreInstallCheck();
    if (isNew) CommandManager::GetInstance()->SendFriendInstalled(done.inviterId);
    const std::string inviter = std::to_string(done.inviterId);
    XTracker::GetTracker()->LogCount("yon_qst", "invite_install", done.source.c_str(), inviter.c_str(),
                                     isNew ? "1" : "0");
    PushNotificationManager::SendReferredFriendJoinedNotification(done.inviterId, isNew);
}

void InviteManager::StoreInstallCheck() {
    if (_check.requestId.empty()) return GameSettings::SetPendingInviteCheck("");
    GameSettings::SetPendingInviteCheck(_check.requestId + " " + std::to_string(_check.inviterId) + " " +
                                        _check.source);
}

void InviteManager::LoadPendingInstallCheck() {
    if (!_check.requestId.empty()) return;
    std::istringstream stored(GameSettings::GetPendingInviteCheck());
    InstallCheck check;
    if (!(stored >> check.requestId >> check.inviterId) || check.inviterId == 0) return;
    stored >> check.source;
    _check = check;
}

// --- The inviter's device ---

void InviteManager::OnFriendInstalled(uint64_t friendId, const std::string& userName) {
    if (friendId == 0 || !_countedFriends.insert(friendId).second) return;
    SetCanGrantReward(userName);
}

void InviteManager::SetCanGrantReward(std::string userName) {
    if (_joinedCount < INT_MAX) ++_joinedCount;
    _lastFriendName = std::move(userName);
    _armed = true;
}

void InviteManager::CheckAndGrantReward() {
    LoadPendingGrant();
    if (_grant.out || !CommandManager::GetInstance()->IsLoadedOnce() ||
        !ExperimentManager::getInstance()->IsExperimentsLoaded())
        return;
    // A grant whose answer never arrived goes out again first, under its own request id.
    if (!_grant.requestId.empty()) return SendGrant();
    if (!_armed) return;
    const int count = _joinedCount;
    const long long each = GetRewardValue();
    _grant.amount = IsTurnOffAdsExperimentEnabled()
                        ? GetTurnOffAdsRewardAmount(static_cast<unsigned>(count),
                                                    static_cast<unsigned>(GetTurnOffAdsMilestoneProgress()))
                        : InviteSaturated(each * count);
    _grant.count = count;
    _grant.requestId = YondelServer::NewRequestId();
    _grant.owner = GameSettings::GetMobileUserID();
    _joinedCount = 0;
    _armed = false;
    StoreGrant();
    SendGrant();
}

void InviteManager::SendGrant() {
    _grant.out = true;
    YondelServer::RequestReward(YondelServer::RewardAnyCoinAmount, 0, kInviteRewardReason, "", this,
                                kInviteRewardContext, _grant.amount, _grant.requestId);
}

void InviteManager::OnGrantReply(YondelServerOp& op) {
    // The reply to a grant of an earlier login stays with that player's stored grant.
    if (op.requestId != _grant.requestId) return;
    _grant.out = false;
    if (InviteReplyUnsure(op)) return;
    const Grant grant = _grant;
    _grant = Grant();
    StoreGrant();
    const int later = _joinedCount;
    _joinedCount = grant.count;
    if (op.result != 1) {
        // Refused: those friends wait for the next grant.
        _joinedCount += later;
        return;
    }
    const bool turnOffAds = IsTurnOffAdsExperimentEnabled();
    if (turnOffAds) {
        UpdateNoAdsProgress(grant.amount);
    } else {
        ShowInstallRewardPopup(grant.amount);
    }
    _joinedCount += later;
    const rapidjson::Value* balance =
        op.reply.IsObject() && op.reply.HasMember("gc_mqhr_hard") ? &op.reply["gc_mqhr_hard"] : nullptr;
    const int coins = balance != nullptr && balance->IsInt() ? balance->GetInt() : 0;
    CurrencyManager::GetInstance()->setCoinCount(coins);
    XTracker::GetTracker()->logEconomy(grant.amount, "coins", coins, turnOffAds ? "turn_off_ads" : "invite",
                                       "install", "free_credit");
    if (_armed) CheckAndGrantReward();
}

void InviteManager::StoreGrant() {
    if (_grant.requestId.empty()) return GameSettings::SetPendingInviteGrant("");
    GameSettings::SetPendingInviteGrant(_grant.requestId + " " + std::to_string(_grant.count) + " " +
                                        std::to_string(_grant.amount) + " " + std::to_string(_grant.owner));
}

void InviteManager::LoadPendingGrant() {
    if (_pendingLoaded) return;
    _pendingLoaded = true;
    if (!_grant.requestId.empty()) return;
    std::istringstream stored(GameSettings::GetPendingInviteGrant());
    Grant grant;
    if (!(stored >> grant.requestId >> grant.count >> grant.amount >> grant.owner)) return;
    if (grant.owner != GameSettings::GetMobileUserID() || grant.count < 0 || grant.amount < 0) return;
    _grant = grant;
}

void InviteManager::Callback(YondelServerOp* op, const void*) {
    if (op == nullptr) return;
    if (op->operation == OP_REQUEST_REWARD) return OnGrantReply(*op);
    if (op->operation == OP_CHECK_IS_NEW_INSTALL_BY_INVITE) return OnInstallCheckReply(*op);
}

// --- Popups ---

bool InviteManager::ShowRewardPopupIfApplicable() {
    const int state = InviteGameboardState();
    if (state != GameboardModel::STATE_MAIN && state != GameboardModel::STATE_NO_ADS) return false;
    bool shown = false;
    if (!_pendingAdsOffMessage.empty()) {
        AdsTurnedOffPopup::Show(_pendingTitle, _pendingAdsOffMessage);
        shown = true;
    } else if (!_pendingMessage.empty() && _pendingAmount > 0 && GetLinks().showRewardPopup) {
        GetLinks().showRewardPopup(_pendingTitle, _pendingMessage, _pendingAmount,
                                   IsTurnOffAdsExperimentEnabled(), _pendingSource);
        shown = true;
    }
    _pendingTitle.clear();
    _pendingMessage.clear();
    _pendingSource.clear();
    _pendingAdsOffMessage.clear();
    _pendingAmount = 0;
    return shown;
}

void InviteManager::ShowShareRewardPopup() {
    const int reward = GetRewardValue();
    if (IsTurnOffAdsExperimentEnabled() || reward < 1) return;
    _pendingTitle = InviteText("invite_popup.share.title");
    _pendingMessage = InviteFill(InviteText("invite_popup.share.msg"), "coin_reward", reward);
    _pendingAmount = reward;
    _pendingSource = "native_share";
    ShowRewardPopupIfApplicable();
    XTracker::GetTracker()->LogCount("yon_qst", "reward_announce_invite", std::to_string(reward).c_str());
}

void InviteManager::ShowInstallRewardPopup(int coins) {
    if (coins <= 0) return;
    const char* key = _joinedCount == 1 ? "invite_popup.install.msg" : "invite_popup.install.msg_2";
    std::string message = InviteFill(InviteText(key), "coin_reward", coins);
    message = InviteFill(message, "friend_username", _lastFriendName);
    if (GetLinks().showRewardPopup)
        GetLinks().showRewardPopup(InviteText("weekly_challenge.reward_screen.reward_msg"), message, coins,
                                   false, "");
    _joinedCount = 0;
    _lastFriendName.clear();
    XTracker::GetTracker()->LogCount("yon_qst", "reward_announce_invite", std::to_string(coins).c_str());
}

// --- Milestones and days without ads ---

int InviteManager::GetTurnOffAdsRewardAmount(unsigned count, unsigned progress) const {
    if (InviteExperimentVariant(ExperimentManager::KD_TURN_OFF_ADS_MASTER) <= 1) return 0;
    const long long size = _milestoneSize;
    if (InviteExperimentVariant(ExperimentManager::KD_TURN_OFF_ADS_MILESTONE) != kInviteVaryingMode) {
        const long long milestones = size == 0 ? 0 : count / size;
        return InviteSaturated(static_cast<long long>(_fixedReward) * (count - milestones));
    }
    long long sum = 0;
    for (unsigned i = 0; i < count && sum < INT_MAX; ++i) {
        const long long position = static_cast<long long>(progress) + i;
        sum += GetTurnOffAdsMilestoneVaryingReward(static_cast<int>(size == 0 ? position : position % size));
    }
    return InviteSaturated(sum);
}

int InviteManager::GetTurnOffAdsMilestoneProgress() {
    const RecentlyJoinedFriendsData* record = Record();
    return record != nullptr ? record->GetNumOfInvitedFriendsJoinedProgress() : 0;
}

int InviteManager::GetTurnOffAdsNumDaysVariant() {
    if (Record() == nullptr) return 0;
    const int variant = InviteExperimentVariant(ExperimentManager::KD_TURN_OFF_ADS_MASTER);
    if (variant < 0 || variant >= static_cast<int>(std::size(kInviteNoAdsDaysByVariant))) return 0;
    return kInviteNoAdsDaysByVariant[variant];
}

int InviteManager::GetTurnOffAdsDaysRemaining() {
    const RecentlyJoinedFriendsData* record = Record();
    if (record == nullptr) return 0;
    const long long left = static_cast<long long>(record->GetTimeWhenNoAdsEnd()) - YondelServer::GetNow();
    return left > 0 ? static_cast<int>((left + kSecondsPerDay - 1) / kSecondsPerDay) : 0;
}

void InviteManager::UpdateNoAdsProgress(int coins) {
    if (IncrementalFeatureManager::GetInstance()->FindLocalFeatureState() == nullptr) return;
    const int count = _joinedCount;
    _joinedCount = 0;
    ApplyNoAdsProgress(count, coins);
}

void InviteManager::OnRecordLoaded(RecentlyJoinedFriendLoadedEvent*) {
    // A read only ends an expired period and plans the reminder: friends of a grant still out stay
    // counted.
    ApplyNoAdsProgress(0, 0);
}

void InviteManager::ApplyNoAdsProgress(int count, int coins) {
    RecentlyJoinedFriendsData* record = Record();
    if (record == nullptr) return;
    const int size = _milestoneSize;
    int progress = record->GetNumOfInvitedFriendsJoinedProgress();
    long long completed = 0;
    long long daysEarned = 0;
    if (count > 0) {
        const long long total = static_cast<long long>(count) + (progress == size ? 0 : progress);
        completed = size == 0 ? 0 : total / size;
        const long long rest = size == 0 ? total : total % size;
        daysEarned = completed * GetTurnOffAdsNumDaysVariant();
        progress = rest == 0 ? size : InviteSaturated(rest);
    }
    const long long seconds = daysEarned * kSecondsPerDay;
    const long long now = YondelServer::GetNow();
    long long end = record->GetTimeWhenNoAdsEnd();
    if (seconds > 0) end = (end < now ? now : end) + seconds;
    if (end < now) {
        end = 0;
        if (progress == size) progress = 0;
    }
    record->SetNumOfInvitedFriendsJoinedProgress(progress);
    record->SetTimeWhenNoAdsEnd(InviteSaturated(end));
    _pendingTitle = InviteText("weekly_challenge.reward_screen.reward_msg");
    if (completed > 0) {
        _pendingAdsOffMessage =
            InviteFill(InviteText("invite.ads_turned_off_message"), "num_days", GetTurnOffAdsDaysRemaining());
    } else if (count > 0) {
        const int newEnd = record->GetTimeWhenNoAdsEnd();
        std::string message =
            InviteText(newEnd == 0 ? "invite.progress_message3" : "invite.progress_message4");
        const int still = size - progress;
        message = InviteFill(message, "num_coins", coins);
        message = InviteFill(message, "num_friends", still < 1 ? size : still);
        _pendingMessage = InviteFill(message, "num_days", GetTurnOffAdsNumDaysVariant());
        _pendingAmount = coins;
        _pendingSource = "turn_off_ads";
    }
    ShowRewardPopupIfApplicable();
    const int newEnd = record->GetTimeWhenNoAdsEnd();
    if (newEnd != 0) {
        LocalNotificationManager::ScheduleTurnOffAdsNotification(newEnd);
    } else {
        LocalNotificationManager::UnscheduleTurnOffAdsNotification();
    }
    if (count <= 0) return;
    XTracker::GetTracker()->LogCount("yon_qst", "turn_off_ads", "progress", "milestone",
                                     std::to_string(count).c_str(), "days", InviteSaturated(daysEarned));
}

// --- The turn-off-ads offer ---

bool InviteManager::CanShowTurnOffAdsPopup() const {
    if (!IsTurnOffAdsExperimentEnabled()) return false;
    const long long now = YondelServer::GetNow();
    const int shown = GameSettings::GetNumTimesTurnOffAdsPopupShown();
    const long long last = GameSettings::GetLastTimeTurnOffAdsPopupShown();
    if (last < now - kInviteOfferPause && shown < kInviteOfferFirstShowings && _adShownAfterLastTurn)
        return true;
    const int days = GetTurnOffAdsDaysRemaining();
    return days >= 1 && days <= kInviteOfferRepeatMostDays && last < now - kInviteOfferRepeatPause;
}

void InviteManager::OnTurnOffAdsPopupShown() {
    GameSettings::SetNumTimesTurnOffAdsPopupShown(GameSettings::GetNumTimesTurnOffAdsPopupShown() + 1);
    GameSettings::SetLastTimeTurnOffAdsPopupShown(YondelServer::GetNow());
}

void InviteManager::OnLogoutEvent(LogoutEvent*) {
    _pendingTitle.clear();
    _pendingMessage.clear();
    _pendingSource.clear();
    _pendingAdsOffMessage.clear();
    _pendingAmount = 0;
    _adShownAfterLastTurn = false;
    // The player's unanswered grant stays in the settings store for his next login.
    _grant = Grant();
    _pendingLoaded = false;
    LocalNotificationManager::UnscheduleTurnOffAdsNotification();
}

void InviteManager::OnReloginEvent(ReloginEvent*) {
    // A call answered "login" ends without a reply: it goes out again after the new login.
    _grant.out = false;
    _check.out = false;
}
