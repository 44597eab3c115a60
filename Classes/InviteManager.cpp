/*
 * Carries an invitation from the friend's installation to the inviter's coins and days without
 * ads. On the invited device an install check is stored, sent and, once answered, announced to the
 * inviter. On the inviter's device friends are counted per account, CheckAndGrantReward turns the
 * count into one server grant, and OnGrantReply puts the answered count back just long enough for
 * a popup or milestone update to use it. Counts live in a file and open grants in the settings, so
 * ResumeStoredGrants has to run at login before new friends are counted. Popup texts wait in the
 * pending fields until the gameboard can show them.
 */
#include "InviteManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AdsTurnedOffPopup.h"
#include "CommandManager.h"
#include "CurrencyManager.h"
#include "CurrencyOps.h"
#include "EconomyOutbox.h"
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
#include "platform/FileUtils.h"

namespace {

// Indexed by the turn-off-ads variant. Variants 0 and 1 bring no days, which agrees with
// IsTurnOffAdsExperimentEnabled treating only variants above 1 as on.
constexpr int kInviteNoAdsDaysByVariant[] = {0, 0, 60, 90, 120};
constexpr int kInviteVaryingMode = 2;
constexpr long long kInviteOfferPause = 86400;
// Seconds, as is the pause above: 14 days of 86400 seconds, the same length as the
// kInviteOfferRepeatMostDays window.
constexpr long long kInviteOfferRepeatPause = 1209600;
constexpr int kInviteOfferRepeatMostDays = 14;
constexpr int kInviteOfferFirstShowings = 2;
constexpr char kInviteRewardReason[] = "invite-reward";
constexpr char kInviteRewardContext[] = "invite";
constexpr char kInviteCountedFile[] = "invite_counted.txt";

std::string InviteText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

template <class T>
std::string InviteFill(const std::string& text, const char* name, const T& value) {
    return LocalizationManager::GetInstance()->FormatString(text, name, value);
}

// Brings a 64-bit result back into 0..INT_MAX: a negative value becomes 0 and a product too large
// for int stops at INT_MAX instead of wrapping.
int InviteSaturated(long long value) {
    return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX));
}

int InviteExperimentVariant(ExperimentManager::GameExperiments experiment) {
    return ExperimentManager::getInstance()->getExperimentValue(experiment);
}

// A missing gameboard reads as STATE_NONE, which makes ShowRewardPopupIfApplicable keep its texts
// for later.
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

// The instance is never deleted, so the event registrations and server calls that carry its
// pointer keep a live target.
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

// Clears memory alone. The stored grants, the stored install check, the counted file and the event
// registrations stay as they are.
void InviteManager::Reset() {
    _shareRewards.fill(0);
    _counted.clear();
    _milestoneSize = 0;
    _fixedReward = 0;
    _varyingRewards.clear();
    _adShownAfterLastTurn = false;
    _pendingTitle.clear();
    _pendingMessage.clear();
    _pendingSource.clear();
    _pendingAdsOffMessage.clear();
    _pendingAmount = 0;
    _grants.clear();
    _grantOut = false;
    _check = InstallCheck();
}

// Adds an empty entry when the account has none. LoadCounted skips an account that already has an
// entry, so at login the stored count must be loaded before the first call of this method.
InviteManager::Counted& InviteManager::Mine() {
    return _counted[GameSettings::GetMobileUserID()];
}

// Looks up without adding an entry, so that merely asking for the count cannot keep LoadCounted
// from reading the stored one.
const InviteManager::Counted* InviteManager::MineIfAny() const {
    const auto found = _counted.find(GameSettings::GetMobileUserID());
    return found != _counted.end() ? &found->second : nullptr;
}

int InviteManager::GetJoinedCount() const {
    const Counted* mine = MineIfAny();
    return mine != nullptr ? mine->joined : 0;
}

// Null while there is no local record; the callers here test for it and then fall back to 0 or do
// nothing.
RecentlyJoinedFriendsData* InviteManager::Record() {
    return IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>();
}

// --- Configuration ---

void InviteManager::UpdateVariantToRewardMap(int variant, int coins) {
    if (variant < 0 || variant >= kShareRewardVariants) return;
    _shareRewards[static_cast<size_t>(variant)] = coins;
}

// A variant outside the table gives 0, which ShowShareRewardPopup takes as no reward to announce.
int InviteManager::GetRewardValue() const {
    const int variant = InviteExperimentVariant(ExperimentManager::NATIVE_SHARE_INCENTIVE);
    if (variant < 0 || variant >= kShareRewardVariants) return 0;
    return _shareRewards[static_cast<size_t>(variant)];
}

bool InviteManager::IsTurnOffAdsExperimentEnabled() {
    return GameSettings::GetIsFreeVersion() &&
           InviteExperimentVariant(ExperimentManager::KD_TURN_OFF_ADS_MASTER) > 1;
}

// A refused value leaves the earlier size in place. The size is 0 only until a first value is
// accepted, which is why the divisions by it elsewhere test for 0.
void InviteManager::SetTurnOffAdsNumMilestones(int friends) {
    if (friends > kMaxMilestoneSize) return;
    _milestoneSize = std::max(1, friends);
}

// With a size of 5, progress 2 leaves 3. Progress 5, a full bar, leaves 0 and so gives 5 again:
// the next friend starts a new milestone.
int InviteManager::GetTurnOffAdsNumMilestonesRemaining() const {
    const int remaining = _milestoneSize - GetTurnOffAdsMilestoneProgress();
    return remaining > 0 ? remaining : _milestoneSize;
}

// The coins shown are those of a reward for one friend at the present progress, so under varying
// rewards the amount changes from friend to friend.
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

// A position without a configured reward pays 0.
int InviteManager::GetTurnOffAdsMilestoneVaryingReward(int position) const {
    const auto found = _varyingRewards.find(position);
    return found != _varyingRewards.end() ? found->second : 0;
}

void InviteManager::SetTurnOffAdsMilestoneVaryingReward(int position, int coins) {
    _varyingRewards[position] = std::max(0, coins);
}

// --- The invited player's device ---

void InviteManager::SendInstalledCommandToInviter(unsigned long long inviterId, const std::string& source) {
    // The command to the inviter goes out on each call, but only one install check is kept at a
    // time: while one is pending, a further call starts no second one.
    if (inviterId == 0) return;
    CommandManager::GetInstance()->SendRecentlyJoinedFriend(inviterId);
    if (!_check.requestId.empty()) return;
    _check.requestId = YondelServer::NewRequestId();
    _check.inviterId = inviterId;
    _check.source = source;
    // Stored before it is sent, so that a process ending before the reply still finds the request
    // id and can ask again with it.
    StoreInstallCheck();
    SendInstallCheck();
}

void InviteManager::ResumePendingInstallCheck() {
    LoadPendingInstallCheck();
    // A check already under way is not sent twice; the flag is cleared by a reply or a new login.
    if (_check.requestId.empty() || _check.out) return;
    SendInstallCheck();
}

void InviteManager::SendInstallCheck() {
    _check.out = true;
    YondelServer::CheckIsNewInstallByInvite(LoginManager::GetInstance()->GetUDID().c_str(), _check.inviterId,
                                            this, nullptr, _check.requestId);
}

void InviteManager::OnInstallCheckReply(YondelServerOp& op) {
    // A reply for another request id, or one that comes after the check was finished and cleared,
    // changes nothing.
    if (op.requestId != _check.requestId) return;
    _check.out = false;
    // The check stays stored with its request id and is no longer marked as out, so the next
    // ResumePendingInstallCheck sends it again.
    if (InviteReplyUnsure(op)) return;
    // The cast relies on Callback, which passes on only replies of this operation.
    auto* check = static_cast<CheckIsNewInstallByInviteOp*>(&op);
    // A definite failure also finishes the check; it counts as not a new device.
    FinishInstallCheck(op.result == 1 && check->GetIsNewDevice());
}

void InviteManager::FinishInstallCheck(bool isNew) {
    // Copied first because the pending check is cleared, in memory and in the settings, before the
    // results are sent out. The copy still holds the inviter and the source.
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
    // An empty entry stands for no pending check; LoadPendingInstallCheck fails to read an id from
    // it and leaves the check empty.
    if (_check.requestId.empty()) return GameSettings::SetPendingInviteCheck("");
    GameSettings::SetPendingInviteCheck(_check.requestId + " " + std::to_string(_check.inviterId) + " " +
                                        _check.source);
}

void InviteManager::LoadPendingInstallCheck() {
    if (!_check.requestId.empty()) return;
    std::istringstream stored(GameSettings::GetPendingInviteCheck());
    // Read into a local first, so that a damaged entry or an inviter id of 0 leaves the member
    // untouched. A missing source is accepted and stays empty.
    InstallCheck check;
    if (!(stored >> check.requestId >> check.inviterId) || check.inviterId == 0) return;
    stored >> check.source;
    _check = check;
}

// --- The inviter's device ---

void InviteManager::OnFriendInstalled(uint64_t friendId, const std::string& userName) {
    // The insertion doubles as the test for a repeat: a friend id already in the set, or an id of
    // 0, is not counted.
    if (friendId == 0 || !Mine().friends.insert(friendId).second) return;
    SetCanGrantReward(userName);
}

// Counted for the player logged in: his friends are paid to him alone, at his next login if need be.
void InviteManager::SetCanGrantReward(std::string userName) {
    // Only counts, arms and saves; no request is sent here. CheckAndGrantReward later turns an
    // armed count into a grant.
    Counted& mine = Mine();
    if (mine.joined < INT_MAX) ++mine.joined;
    mine.lastFriendName = std::move(userName);
    mine.armed = true;
    StoreCounted();
}

// Waits until commands are loaded and the experiments known, since the amount depends on the
// variants. While a grant is out nothing is sent; friends who join meanwhile gather in the count
// and go with a later grant.
void InviteManager::CheckAndGrantReward() {
    if (_grantOut || !CommandManager::GetInstance()->IsLoadedOnce() ||
        !ExperimentManager::getInstance()->IsExperimentsLoaded())
        return;
    Counted& mine = Mine();
    if (!mine.armed) return;
    Grant grant;
    grant.count = mine.joined;
    // Held as long long so that the product below is computed in 64 bits before it is limited: 3
    // friends at 50 coins ask for 150.
    const long long each = GetRewardValue();
    grant.amount = IsTurnOffAdsExperimentEnabled()
                       ? GetTurnOffAdsRewardAmount(static_cast<unsigned>(grant.count),
                                                   static_cast<unsigned>(GetTurnOffAdsMilestoneProgress()))
                       : InviteSaturated(each * grant.count);
    grant.owner = GameSettings::GetMobileUserID();
    // The count moves into the grant, so friends who join before the answer are counted from 0 and
    // can be told apart from those already asked for.
    mine.joined = 0;
    mine.armed = false;
    auto* op = new RequestRewardOp(YondelServer::RewardAnyCoinAmount, 0, kInviteRewardReason, "", this,
                                   kInviteRewardContext, grant.amount);
    // Entered before the request is posted, because OnGrantReply ignores an answer whose request
    // id is not in this map.
    _grants[op->requestId] = grant;
    _grantOut = true;
    // The friends go with the grant from now on.
    RememberGrant(op->requestId, grant);
    // Written after the grant is remembered: if the process ends between the two writes, the
    // friends are still on disk.
    StoreCounted();
    // Kept on disk until the server answers; an answer lost is asked again under the same request id.
    EconomyOutbox::GetInstance()->Post(op);
}

// The coins the server says the grant paid ("reward_amount"), which may be fewer than were asked for; a
// server that does not say paid what was asked.
int InviteManager::PaidAmount(const YondelServerOp& op, int asked) {
    if (!op.reply.IsObject() || !op.reply.HasMember("reward_amount")) return asked;
    const rapidjson::Value& paid = op.reply["reward_amount"];
    // A negative or non-integer amount is treated like a missing one and gives the amount asked
    // for.
    return paid.IsInt() && paid.GetInt() >= 0 ? paid.GetInt() : asked;
}

// Settles one grant. Say 3 friends were asked for and 2 joined since: the count is set to 3 for
// the popup or milestone update, which resets it to 0, and then the 2 are added back. If they
// armed the count, a grant for them follows at once.
void InviteManager::OnGrantReply(YondelServerOp& op) {
    // The outbox tells only the answer for good of a grant of this login.
    const auto found = _grants.find(op.requestId);
    if (found == _grants.end()) return;
    // Copied because the entry is erased on the next line.
    const Grant grant = found->second;
    _grants.erase(found);
    ForgetGrant(op.requestId);
    // More than one grant can be open, for instance after several were resumed at login, so the
    // flag drops only when the last is answered.
    _grantOut = !_grants.empty();
    // An answer for another account must not touch the count or coins of the player now logged in.
    if (grant.owner != GameSettings::GetMobileUserID()) return;
    Counted& mine = Mine();
    const int later = mine.joined;
    mine.joined = grant.count;
    if (op.result != 1) {
        // Refused: those friends wait for the next grant.
        mine.joined += later;
        // The count is saved but not armed here. If no friend joined in the meantime, the next one
        // counted arms it, and that grant then covers the refused friends too.
        StoreCounted();
        return;
    }
    const bool turnOffAds = IsTurnOffAdsExperimentEnabled();
    const int paid = PaidAmount(op, grant.amount);
    if (turnOffAds) {
        UpdateNoAdsProgress(paid);
    } else {
        ShowInstallRewardPopup(paid);
    }
    Mine().joined += later;
    const rapidjson::Value* balance =
        op.reply.IsObject() && op.reply.HasMember("gc_mqhr_hard") ? &op.reply["gc_mqhr_hard"] : nullptr;
    const int coins = balance != nullptr && balance->IsInt() ? balance->GetInt() : 0;
    CurrencyManager::GetInstance()->setCoinCount(coins);
    XTracker::GetTracker()->logEconomy(paid, "coins", coins, turnOffAds ? "turn_off_ads" : "invite",
                                       "install", "free_credit");
    StoreCounted();
    // Comes after the count is saved, since it may start a new grant that changes and saves the
    // count again.
    if (Mine().armed) CheckAndGrantReward();
}

// The grants out, one line each ("request id, friends, coins, account"), for every account on the device:
// a grant answered after the game started again is still announced and counted to its account.
std::vector<std::pair<std::string, InviteManager::Grant>> InviteManager::StoredGrants() {
    std::vector<std::pair<std::string, Grant>> grants;
    std::istringstream lines(GameSettings::GetPendingInviteGrant());
    std::string line;
    // A line without its end was cut where the settings field ends: its account may be cut short.
    while (std::getline(lines, line) && !lines.eof()) {
        std::istringstream fields(line);
        std::string requestId;
        Grant grant;
        // A line that cannot be read is left out, and it disappears from the settings the next
        // time the list is written.
        if (!(fields >> requestId >> grant.count >> grant.amount >> grant.owner) || grant.owner == 0 ||
            grant.count < 0 || grant.amount < 0)
            continue;
        grants.emplace_back(requestId, grant);
    }
    return grants;
}

void InviteManager::StoreGrants(const std::vector<std::pair<std::string, Grant>>& grants) {
    std::string text;
    // The last line gets its newline too; StoredGrants ignores a line that lacks one.
    for (const auto& [requestId, grant] : grants)
        text += requestId + " " + std::to_string(grant.count) + " " + std::to_string(grant.amount) + " " +
                std::to_string(grant.owner) + "\n";
    GameSettings::SetPendingInviteGrant(text);
}

void InviteManager::RememberGrant(const std::string& requestId, const Grant& grant) {
    // Reads the whole list and writes it back with one entry more, which keeps the grants of other
    // accounts on the device.
    std::vector<std::pair<std::string, Grant>> grants = StoredGrants();
    grants.emplace_back(requestId, grant);
    StoreGrants(grants);
}

void InviteManager::ForgetGrant(const std::string& requestId) {
    std::vector<std::pair<std::string, Grant>> grants = StoredGrants();
    grants.erase(std::remove_if(grants.begin(), grants.end(),
                                [&requestId](const auto& kept) { return kept.first == requestId; }),
                 grants.end());
    StoreGrants(grants);
}

// At login, before the outbox sends what waits: the player's grants of earlier runs are his again, and
// their answers come here. A grant an earlier version kept only in the settings joins the outbox.
void InviteManager::ResumeStoredGrants() {
    const uint64_t player = GameSettings::GetMobileUserID();
    if (player == 0) return;
    // Comes before any answer can be handled: OnGrantReply calls Mine, which would add an empty
    // entry and keep the stored count from being read.
    LoadCounted();
    EconomyOutbox* outbox = EconomyOutbox::GetInstance();
    for (const auto& [requestId, grant] : StoredGrants()) {
        // Grants of other accounts wait for their own login, and one already in memory is not
        // taken up twice.
        if (grant.owner != player || _grants.count(requestId) != 0) continue;
        if (!outbox->Holds(requestId)) {
            auto* op = new RequestRewardOp(YondelServer::RewardAnyCoinAmount, 0, kInviteRewardReason, "",
                                           this, kInviteRewardContext, grant.amount);
            // The new operation takes over the stored request id, so the server can recognise the
            // grant as one it may already have answered.
            op->requestId = requestId;
            outbox->KeepFor(player, op);
        }
        // The map entry has to exist before Adopt directs the answer to this object.
        _grants[requestId] = grant;
        _grantOut = true;
        outbox->Adopt(requestId, this, kInviteRewardContext);
    }
}

std::string InviteManager::CountedPath() {
    return cocos2d::FileUtils::getInstance()->getWritablePath() + kInviteCountedFile;
}

// One line an account: "account friends armed name", the last friend's name to the line's end.
std::map<uint64_t, InviteManager::Counted> InviteManager::StoredCounted() {
    // The line "7 3 1 blue fox" gives account 7 three friends, armed, with the last friend's name
    // "blue fox". A missing file gives an empty map, unreadable lines are skipped, and the later
    // of two lines for one account wins.
    std::map<uint64_t, Counted> stored;
    std::ifstream in(CountedPath());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        uint64_t account = 0;
        Counted counted;
        int armed = 0;
        if (!(fields >> account >> counted.joined >> armed) || account == 0 || counted.joined < 0) continue;
        counted.armed = armed != 0;
        // Drops the one space before the name, so that the name does not begin with it; the rest
        // of the line is read whole, spaces included.
        fields.get();
        std::getline(fields, counted.lastFriendName);
        stored[account] = counted;
    }
    return stored;
}

// Written whole to a new file that then replaces the old one: an end of the process mid-write leaves
// one list or the other.
void InviteManager::StoreCounted() const {
    std::map<uint64_t, Counted> all = StoredCounted();
    // Entries in memory replace those on disk, while accounts this process has not loaded keep
    // their stored lines.
    for (const auto& [account, counted] : _counted) all[account] = counted;
    const std::string path = CountedPath();
    const std::string fresh = path + ".new";
    {
        // The inner block closes the stream before the rename, so that the complete file takes the
        // old one's place.
        std::ofstream out(fresh, std::ios::trunc);
        for (const auto& [account, counted] : all) {
            // An account with nothing left to grant gets no line, which is how its old line is
            // removed.
            if (account == 0 || (counted.joined <= 0 && !counted.armed)) continue;
            std::string name = counted.lastFriendName;
            // A line break inside a name would split the entry in two, so it becomes a space.
            for (char& c : name) c = c == '\n' || c == '\r' ? ' ' : c;
            out << account << ' ' << counted.joined << ' ' << (counted.armed ? 1 : 0) << ' ' << name << '\n';
        }
        out.flush();
        // After a failed write the old file stays as it was.
        if (!out) return;
    }
    std::rename(fresh.c_str(), path.c_str());
}

void InviteManager::LoadCounted() {
    const uint64_t player = GameSettings::GetMobileUserID();
    // What this process has counted is newer than the file and is not overwritten.
    if (player == 0 || _counted.count(player) != 0) return;
    const std::map<uint64_t, Counted> stored = StoredCounted();
    const auto found = stored.find(player);
    if (found != stored.end()) _counted[player] = found->second;
}

void InviteManager::Callback(YondelServerOp* op, const void*) {
    // Replies of operations other than the two below are ignored.
    if (op == nullptr) return;
    if (op->operation == OP_REQUEST_REWARD) return OnGrantReply(*op);
    if (op->operation == OP_CHECK_IS_NEW_INSTALL_BY_INVITE) return OnInstallCheckReply(*op);
}

// --- Popups ---

bool InviteManager::ShowRewardPopupIfApplicable() {
    const int state = InviteGameboardState();
    // In any other gameboard state the texts stay pending, and a later call can still show them.
    if (state != GameboardModel::STATE_MAIN && state != GameboardModel::STATE_NO_ADS) return false;
    bool shown = false;
    // The message about ads being off goes before a coin message. After this point the pending
    // fields are cleared whichever branch ran, so the same text is not shown twice.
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
    // Only announces; no grant is sent from here. Under the turn-off-ads experiment there is no
    // share reward to announce.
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
    Counted& mine = Mine();
    // The wording depends on the friends of the answered grant, whose number OnGrantReply has just
    // put into the count.
    const char* key = mine.joined == 1 ? "invite_popup.install.msg" : "invite_popup.install.msg_2";
    std::string message = InviteFill(InviteText(key), "coin_reward", coins);
    message = InviteFill(message, "friend_username", mine.lastFriendName);
    if (GetLinks().showRewardPopup)
        GetLinks().showRewardPopup(InviteText("weekly_challenge.reward_screen.reward_msg"), message, coins,
                                   false, "");
    // The announced friends are used up. OnGrantReply adds those who joined later only after this
    // reset.
    mine.joined = 0;
    mine.lastFriendName.clear();
    XTracker::GetTracker()->LogCount("yon_qst", "reward_announce_invite", std::to_string(coins).c_str());
}

// --- Milestones and days without ads ---

int InviteManager::GetTurnOffAdsRewardAmount(unsigned count, unsigned progress) const {
    if (InviteExperimentVariant(ExperimentManager::KD_TURN_OFF_ADS_MASTER) <= 1) return 0;
    const long long size = _milestoneSize;
    if (InviteExperimentVariant(ExperimentManager::KD_TURN_OFF_ADS_MILESTONE) != kInviteVaryingMode) {
        // Pays the fixed reward for the friends less one for each full milestone size among them.
        // With size 3 and 10 coins, 7 friends give 7 - 2 = 5 payments, or 50 coins; the progress
        // plays no part in this mode.
        const long long milestones = size == 0 ? 0 : count / size;
        return InviteSaturated(static_cast<long long>(_fixedReward) * (count - milestones));
    }
    long long sum = 0;
    // Positions count from 0 and wrap at the milestone size: with size 3 and progress 2, two
    // friends are paid the rewards of positions 2 and 0. The loop ends early once the sum reaches
    // the int limit.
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
    // Rounds up, so one second left is still 1 day and 86401 seconds are 2 days. An end already
    // past gives 0.
    return left > 0 ? static_cast<int>((left + kSecondsPerDay - 1) / kSecondsPerDay) : 0;
}

void InviteManager::UpdateNoAdsProgress(int coins) {
    if (IncrementalFeatureManager::GetInstance()->FindLocalFeatureState() == nullptr) return;
    Counted& mine = Mine();
    const int count = mine.joined;
    // Taken out of the count before it is applied, so the same friends cannot advance the bar
    // twice.
    mine.joined = 0;
    ApplyNoAdsProgress(count, coins);
}

void InviteManager::OnRecordLoaded(RecentlyJoinedFriendLoadedEvent*) {
    // A read only ends an expired period and plans the reminder: friends of a grant still out stay
    // counted.
    ApplyNoAdsProgress(0, 0);
}

// Adds friends to the bar, extends the period without ads, and then prepares the popup and the
// reminder. With a count of 0 only the expiry, a waiting popup and the reminder are dealt with.
void InviteManager::ApplyNoAdsProgress(int count, int coins) {
    RecentlyJoinedFriendsData* record = Record();
    if (record == nullptr) return;
    const int size = _milestoneSize;
    int progress = record->GetNumOfInvitedFriendsJoinedProgress();
    long long completed = 0;
    long long daysEarned = 0;
    if (count > 0) {
        // A full bar counts as 0, as its milestone was already rewarded. With size 5, progress 3
        // and 4 friends, the total is 7: one milestone completed and 2 friends towards the next.
        const long long total = static_cast<long long>(count) + (progress == size ? 0 : progress);
        completed = size == 0 ? 0 : total / size;
        const long long rest = size == 0 ? total : total % size;
        daysEarned = completed * GetTurnOffAdsNumDaysVariant();
        // An exact finish leaves the bar full instead of empty: progress 3 plus 2 friends at size
        // 5 stores 5. It stays so until the next friend joins or the period ends.
        progress = rest == 0 ? size : InviteSaturated(rest);
    }
    const long long seconds = daysEarned * kSecondsPerDay;
    const long long now = YondelServer::GetNow();
    long long end = record->GetTimeWhenNoAdsEnd();
    // Earned days are added to a running period, but start from now if it is already over, so that
    // no earned time falls into the past.
    if (seconds > 0) end = (end < now ? now : end) + seconds;
    if (end < now) {
        end = 0;
        // The full bar is emptied together with the expired period; a partly filled bar keeps its
        // friends.
        if (progress == size) progress = 0;
    }
    record->SetNumOfInvitedFriendsJoinedProgress(progress);
    // Stored before the texts are built, because GetTurnOffAdsDaysRemaining reads the end time
    // back from the record.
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
    // An end of 0 means no period is running, so a reminder planned earlier is taken back.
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
    // Two separate grounds follow. The first two offers need an ad shown after the last turn and
    // more than a day since the previous offer. Otherwise the offer returns when 1 to 14 days
    // without ads are left and more than 14 days have passed since it was last shown.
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
    // The count and the time are what CanShowTurnOffAdsPopup checks, so this must be called for
    // each showing or the pauses do not apply.
    GameSettings::SetNumTimesTurnOffAdsPopupShown(GameSettings::GetNumTimesTurnOffAdsPopupShown() + 1);
    GameSettings::SetLastTimeTurnOffAdsPopupShown(YondelServer::GetNow());
}

void InviteManager::OnLogoutEvent(LogoutEvent*) {
    // Texts not yet shown belong to the player leaving and are dropped, so the next player does
    // not see them. A pending install check is left alone.
    _pendingTitle.clear();
    _pendingMessage.clear();
    _pendingSource.clear();
    _pendingAdsOffMessage.clear();
    _pendingAmount = 0;
    _adShownAfterLastTurn = false;
    // The player's unanswered grant stays in the outbox for his next login, his friends counted and not
    // granted yet stay his.
    _grants.clear();
    _grantOut = false;
    LocalNotificationManager::UnscheduleTurnOffAdsNotification();
}

// The grants stay in the map, so that a repeated one still finds its entry when answered. With the
// flag cleared, CheckAndGrantReward may send a further grant before then.
void InviteManager::OnReloginEvent(ReloginEvent*) {
    // A call answered "login" ends without a reply: the outbox sends the grant again after the new login,
    // the install check goes again here.
    _grantOut = false;
    // While this flag is set, ResumePendingInstallCheck returns without sending; clearing it lets
    // the next call repeat the check with its stored request id.
    _check.out = false;
}
