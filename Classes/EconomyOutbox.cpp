/*
 * Keeps calls that move coins, items or scores in a file on disk until the server has settled
 * them, and sends them again when no clear answer came. A posted operation is turned into a
 * tab-separated line, written down, then executed or left waiting. Each answer passes through
 * Settle, which removes a paid or refused entry and keeps an unclear one for another try.
 * Resending is a chain: SendNextWaiting puts out one entry, and its answer starts the next or a
 * timed retry. The request id ties the file, the maps in memory and the answers together. Calls go
 * out only for the account logged in, while it has a session.
 */
#include "EconomyOutbox.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "CurrencyManager.h"
#include "CurrencyOps.h"
#include "GameSettings.h"
#include "LeaderboardOps.h"
#include "UserManager.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {

using OutboxWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// The callback writes only keys and values, since the braces are added here. The text is copied
// out with its size before the buffer goes out of scope.
std::string OutboxJson(const std::function<void(OutboxWriter&)>& fill) {
    rapidjson::StringBuffer buffer;
    OutboxWriter writer(buffer);
    writer.StartObject();
    fill(writer);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void OutboxPut(OutboxWriter& w, const char* key, const std::string& text) {
    w.Key(key);
    w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
}

void OutboxPut(OutboxWriter& w, const char* key, long long number) {
    w.Key(key);
    w.Int64(number);
}

// A missing key or a value of another type reads as an empty string, so a body that lacks a field
// still rebuilds.
std::string OutboxText(const rapidjson::Value& body, const char* key) {
    const auto member = body.FindMember(key);
    return member != body.MemberEnd() && member->value.IsString() ? member->value.GetString() : "";
}

// Numbers that are missing or not whole read as 0. A JSON true or false would also read as 0.
long long OutboxNumber(const rapidjson::Value& body, const char* key) {
    const auto member = body.FindMember(key);
    return member != body.MemberEnd() && member->value.IsInt64() ? member->value.GetInt64() : 0;
}

unsigned OutboxUnsigned(const rapidjson::Value& body, const char* key) {
    return static_cast<unsigned>(OutboxNumber(body, key));
}

// The economy kind of an operation and the body it is rebuilt from; false for any other operation.
bool OutboxDescribe(const YondelServerOp& op, std::string& call, std::string& body) {
    if (const auto* reward = dynamic_cast<const RequestRewardOp*>(&op)) {
        call = "reward";
        body = OutboxJson([reward](OutboxWriter& w) {
            OutboxPut(w, "reward_id", static_cast<long long>(reward->rewardId));
            // Numbers are stored signed. An id above the signed range goes out negative and the
            // cast in OutboxRebuild restores it: 18446744073709551615 is written as -1 and read
            // back as the same id.
            OutboxPut(w, "other_user_id", static_cast<long long>(reward->otherUserId));
            OutboxPut(w, "reason", reward->reason);
            OutboxPut(w, "coin_reason", reward->coinReason);
            OutboxPut(w, "coin_amount", reward->coinAmount);
        });
    } else if (const auto* bombs = dynamic_cast<const RequestBombRewardOp*>(&op)) {
        // Each kind name and key written in this function has to match the one OutboxRebuild
        // reads. A key that differs comes back as 0 or an empty string, without an error.
        call = "bomb_reward";
        body = OutboxJson([bombs](OutboxWriter& w) {
            OutboxPut(w, "amount", bombs->amount);
            OutboxPut(w, "reason", bombs->reason);
        });
    } else if (const auto* store = dynamic_cast<const StorePurchaseOp*>(&op)) {
        call = "store_purchase";
        body = OutboxJson([store](OutboxWriter& w) {
            OutboxPut(w, "store_product_id", store->storeProductId);
            OutboxPut(w, "transaction_id", store->transactionId);
            OutboxPut(w, "receipt", store->receipt);
        });
    } else if (const auto* purchase = dynamic_cast<const PurchaseProductOp*>(&op)) {
        call = "purchase";
        body = OutboxJson([purchase](OutboxWriter& w) {
            OutboxPut(w, "product_id", purchase->productId);
            OutboxPut(w, "quantity", purchase->quantity);
            OutboxPut(w, "price", purchase->price);
            OutboxPut(w, "item_count", purchase->itemCount);
            OutboxPut(w, "product_type", purchase->productType);
        });
    } else if (const auto* spend = dynamic_cast<const SpendCoinsOp*>(&op)) {
        call = "spend";
        body = OutboxJson([spend](OutboxWriter& w) {
            OutboxPut(w, "quantity", spend->quantity);
            OutboxPut(w, "reason", spend->reason);
            OutboxPut(w, "item", spend->item);
        });
    } else if (const auto* consume = dynamic_cast<const ConsumeItemOp*>(&op)) {
        call = "consume";
        body = OutboxJson([consume](OutboxWriter& w) {
            OutboxPut(w, "inventory_item_id", consume->inventoryItemId);
            OutboxPut(w, "quantity", consume->quantity);
        });
    } else if (const auto* claim = dynamic_cast<const GrantChallengeMilestoneRewardOp*>(&op)) {
        call = "milestone";
        body = OutboxJson([claim](OutboxWriter& w) {
            OutboxPut(w, "ms_id", claim->msId);
            OutboxPut(w, "body", std::string(claim->body.begin(), claim->body.end()));
        });
    } else if (const auto* report = dynamic_cast<const UpdateChallengeLeaderBoardOp*>(&op)) {
        call = "score";
        body = OutboxJson([report](OutboxWriter& w) {
            OutboxPut(w, "wc_id", report->wcId);
            OutboxPut(w, "mc_id", report->mcId);
            OutboxPut(w, "alltime_id", report->allTimeId);
            OutboxPut(w, "wcs", report->wcs);
            OutboxPut(w, "mcd", report->mcd);
            OutboxPut(w, "ad", report->ad);
            OutboxPut(w, "gc_id", report->gcId);
            OutboxPut(w, "gcs", report->gcs);
            // Written as 1 or 0 because OutboxNumber accepts whole numbers only; the rebuild
            // compares it with 0.
            OutboxPut(w, "timer_enabled", report->timerEnabled ? 1 : 0);
        });
    } else {
        return false;
    }
    return true;
}

// The operation an entry describes, under the entry's request id; null for a body that is no call.
std::unique_ptr<YondelServerOp> OutboxRebuild(const EconomyOutbox::Entry& entry, IRequestCallBack* callback,
                                              const void* context) {
    rapidjson::Document body;
    // A body that is not a JSON object gives null, as does a kind that matches no branch below.
    // Send then drops the entry.
    if (!cocos2d::JsonReader::parse(entry.body, body) || !body.IsObject()) return nullptr;
    std::unique_ptr<YondelServerOp> op;
    const std::string& call = entry.call;
    if (call == "reward") {
        op = std::make_unique<RequestRewardOp>(
            static_cast<YondelServer::RewardType>(OutboxNumber(body, "reward_id")),
            static_cast<uint64_t>(OutboxNumber(body, "other_user_id")), OutboxText(body, "reason").c_str(),
            OutboxText(body, "coin_reason"), callback, context,
            static_cast<int>(OutboxNumber(body, "coin_amount")));
    } else if (call == "bomb_reward") {
        op = std::make_unique<RequestBombRewardOp>(static_cast<int>(OutboxNumber(body, "amount")),
                                                   OutboxText(body, "reason").c_str(), callback, context);
    } else if (call == "store_purchase") {
        op = std::make_unique<StorePurchaseOp>(OutboxText(body, "store_product_id"),
                                               OutboxText(body, "transaction_id"),
                                               OutboxText(body, "receipt"), callback, context);
    } else if (call == "purchase") {
        op = std::make_unique<PurchaseProductOp>(
            OutboxUnsigned(body, "product_id"), OutboxUnsigned(body, "quantity"),
            OutboxUnsigned(body, "price"), OutboxUnsigned(body, "item_count"),
            OutboxText(body, "product_type").c_str(), callback, context);
    } else if (call == "spend") {
        op = std::make_unique<SpendCoinsOp>(OutboxUnsigned(body, "quantity"),
                                            OutboxText(body, "reason").c_str(),
                                            OutboxText(body, "item").c_str(), callback, context);
    } else if (call == "consume") {
        op = std::make_unique<ConsumeItemOp>(OutboxNumber(body, "inventory_item_id"),
                                             OutboxUnsigned(body, "quantity"), callback, context);
    } else if (call == "milestone") {
        const std::string bytes = OutboxText(body, "body");
        op = std::make_unique<GrantChallengeMilestoneRewardOp>(
            OutboxText(body, "ms_id").c_str(), std::vector<unsigned char>(bytes.begin(), bytes.end()),
            callback, context);
    } else if (call == "score") {
        op = std::make_unique<UpdateChallengeLeaderBoardOp>(
            OutboxText(body, "wc_id").c_str(), OutboxText(body, "mc_id").c_str(),
            OutboxText(body, "alltime_id").c_str(), OutboxUnsigned(body, "wcs"), OutboxUnsigned(body, "mcd"),
            OutboxUnsigned(body, "ad"), OutboxText(body, "gc_id").c_str(), OutboxUnsigned(body, "gcs"),
            OutboxNumber(body, "timer_enabled") != 0, callback, context);
    }
    // The rebuilt operation must carry the kept id, because Callback finds the entry, its
    // requester and its context by it.
    if (op) op->requestId = entry.requestId;
    return op;
}

// The reason the server pays a badge's coins for: a badge the stored user record holds as complete.
constexpr char kBadgeRewardReason[] = "badge-unlocked";

// A field of a line of the file: no tab, no line break (bodies are JSON, whose strings escape both).
bool OutboxPlain(const std::string& text) {
    // The file separates fields with tabs and entries with line breaks, so one of these inside a
    // field would shift or split the entry when it is read.
    return text.find_first_of("\t\r\n") == std::string::npos;
}

}  // namespace

// Created on first use and never deleted, so operations and timers that hold a pointer to it can
// still call back late in the run.
EconomyOutbox* EconomyOutbox::GetInstance() {
    static EconomyOutbox* instance = new EconomyOutbox();
    return instance;
}

// Decides whether an entry may leave the file. Paid and Refused are final, while Unknown keeps it
// for another try. Result 3 is final only with HTTP status 200 and an error code other than
// ErrorServer and ErrorLock: 3 with status 503 is Unknown, 3 with 200 and another code is Refused.
EconomyOutbox::Outcome EconomyOutbox::OutcomeOf(const YondelServerOp& op) {
    if (op.result == 1) return Outcome::Paid;
    if (op.result == 4 || op.result == 5) return Outcome::Unknown;
    if (op.result == 3 && op.httpStatus != 200) return Outcome::Unknown;
    if (op.result == 3 &&
        (op.errorCode == YondelServer::ErrorServer || op.errorCode == YondelServer::ErrorLock))
        return Outcome::Unknown;
    return Outcome::Refused;
}

// Registers the function that sends one kind of call, which also makes kept entries of that kind
// known. If one of them can go now, a drain starts. A drain already running needs no start,
// because SendNextWaiting reads the file again for each step.
void EconomyOutbox::SetSender(const std::string& call, Sender sender) {
    _senders[call] = std::move(sender);
    if (_draining) return;
    for (const Entry& entry : Read()) {
        if (entry.call != call || !Sendable(entry)) continue;
        _draining = true;
        return SendNextWaiting();
    }
}

// An entry is known if it can be rebuilt here or has a registered sender. Unknown ones stay in the
// file untouched. A new kind of operation needs its name in this set as well as in OutboxDescribe
// and OutboxRebuild, or it would be kept but passed over by every drain.
bool EconomyOutbox::Known(const Entry& entry) const {
    static const std::set<std::string> operations = {"reward", "bomb_reward", "store_purchase", "purchase",
                                                     "spend",  "consume",     "milestone",      "score"};
    return operations.count(entry.call) != 0 || _senders.count(entry.call) != 0;
}

void EconomyOutbox::Post(YondelServerOp* op) {
    PostFor(GameSettings::GetMobileUserID(), op);
}

// Takes over the operation: it is either executed or deleted here, so the caller must not use it
// afterwards.
void EconomyOutbox::PostFor(uint64_t account, YondelServerOp* op) {
    if (op == nullptr) return;
    Entry entry;
    // An operation without a request id, or of a kind not kept, goes straight out with its own
    // callback and leaves no trace here.
    if (op->requestId.empty() || !OutboxDescribe(*op, entry.call, entry.body)) {
        op->Execute();
        return;
    }
    entry.account = account;
    entry.requestId = op->requestId;
    // Written down before anything is sent, so that an end of the process between sending and
    // answer leaves the entry to be sent again.
    Keep(entry);
    if (account == 0 || account != GameSettings::GetMobileUserID()) {
        // Another account's: it goes at that account's next login and is settled here alone.
        delete op;
        return;
    }
    // The caller's callback is saved before this object takes its place on the operation. Callback
    // later passes the answer on to it.
    _requesters[entry.requestId].callback = op->callback;
    _contexts[entry.requestId] = op->context;
    op->callback = this;
    if (!Sendable(entry) || _draining || AwaitsItsFact(entry)) {
        // It goes when its turn comes (at the latest once the login's session is in place), rebuilt
        // from what was kept.
        delete op;
        return;
    }
    // The session is stored with the id so that SendWaiting can tell calls of an earlier login
    // from those still out.
    _out[entry.requestId] = GameSettings::GetSessionID();
    op->Execute();
}

// Only writes the entry down and deletes the operation, even when the account is the one logged
// in. It goes with a later drain that finds it sendable.
void EconomyOutbox::KeepFor(uint64_t account, YondelServerOp* op) {
    if (op == nullptr) return;
    Entry entry;
    entry.account = account;
    entry.requestId = op->requestId;
    if (account != 0 && !entry.requestId.empty() && OutboxDescribe(*op, entry.call, entry.body)) Keep(entry);
    delete op;
}

// Attaches a requester to a call that is already kept, for instance one from an earlier run. The
// context is read when the call is sent, so one already out still answers with its old context.
// Pause forgets the attachment.
void EconomyOutbox::Adopt(const std::string& requestId, IRequestCallBack* callback, const void* context) {
    _requesters[requestId].callback = callback;
    _contexts[requestId] = context;
}

bool EconomyOutbox::Holds(const std::string& requestId) const {
    for (const Entry& entry : Read()) {
        if (entry.requestId == requestId) return true;
    }
    return false;
}

// For calls whose body the caller builds itself. The answer function is registered before sending,
// since a sender may answer before it returns. If the kind has no sender yet, the entry waits for
// SetSender.
void EconomyOutbox::Post(const std::string& call, const std::string& body, const std::string& requestId,
                         Answered answered) {
    Entry entry;
    entry.account = GameSettings::GetMobileUserID();
    entry.requestId = requestId;
    entry.call = call;
    entry.body = body;
    _requesters[requestId].answered = std::move(answered);
    Keep(entry);
    if (!Sendable(entry) || _draining || !Known(entry) || AwaitsItsFact(entry)) return;
    Send(entry);
}

// True only for a badge reward while the user manager still holds changes that are not stored.
// Sending waits in that case, and FactsStored starts it again. Other calls, and bodies that do not
// parse, never wait here.
bool EconomyOutbox::AwaitsItsFact(const Entry& entry) {
    if (entry.call != "reward") return false;
    rapidjson::Document body;
    if (!cocos2d::JsonReader::parse(entry.body, body) || !body.IsObject()) return false;
    if (OutboxText(body, "reason") != kBadgeRewardReason) return false;
    return UserManager::GetInstance()->HoldsUnstoredChange();
}

// The account is not filled in, which is enough for Callback: entries are settled by request id,
// and the other checks there use only the call and the body.
EconomyOutbox::Entry EconomyOutbox::EntryOf(const YondelServerOp& op) {
    Entry entry;
    entry.requestId = op.requestId;
    OutboxDescribe(op, entry.call, entry.body);
    return entry;
}

// Starts a drain if at least one entry can go now, which covers badge rewards held back by
// AwaitsItsFact. The test is the same as in SendNextWaiting.
void EconomyOutbox::FactsStored() {
    if (_draining) return;
    for (const Entry& entry : Read()) {
        if (!Sendable(entry) || !Known(entry) || _out.count(entry.requestId) != 0 || AwaitsItsFact(entry))
            continue;
        _draining = true;
        return SendNextWaiting();
    }
}

bool EconomyOutbox::Sendable(const Entry& entry) const {
    return entry.account != 0 && entry.account == GameSettings::GetMobileUserID() &&
           !GameSettings::GetSessionID().empty();
}

void EconomyOutbox::Send(const Entry& entry) {
    // Marked as out before the call leaves. A sender that answers at once would otherwise find no
    // mark, and Settle would treat its answer as stale.
    _out[entry.requestId] = GameSettings::GetSessionID();
    const unsigned generation = _generation;
    const auto sender = _senders.find(entry.call);
    if (sender != _senders.end()) {
        // The entry and the generation are captured by value, as the answer can come after the
        // list was read again or after a Pause.
        sender->second(entry, [this, entry, generation](Outcome outcome, const std::string& reply) {
            Settle(entry, generation, outcome, reply);
        });
        return;
    }
    const auto context = _contexts.find(entry.requestId);
    std::unique_ptr<YondelServerOp> op =
        OutboxRebuild(entry, this, context != _contexts.end() ? context->second : nullptr);
    if (!op) {
        cocos2d::log("EconomyOutbox: a kept %s call cannot be rebuilt; it is dropped", entry.call.c_str());
        // An entry that cannot be rebuilt has to leave the file, or the drain would pick it again
        // each time. The chain then moves on, after _drainOut is cleared, because SendNextWaiting
        // returns at once while it is set.
        _out.erase(entry.requestId);
        Remove(entry.requestId);
        if (_drainOut == entry.requestId) {
            _drainOut.clear();
            SendNextWaiting();
        }
        return;
    }
    // The call deletes itself once answered.
    op.release()->Execute();
}

// Receives the answers of all operations sent with this object as callback, settles the entry
// first and then informs the requester. The operation is not deleted here.
void EconomyOutbox::Callback(YondelServerOp* op, const void* context) {
    if (op == nullptr) return;
    Outcome outcome = OutcomeOf(*op);
    const Entry entry = EntryOf(*op);
    if (op->result == 3 && op->httpStatus != 200) {
        cocos2d::log("EconomyOutbox: a kept %s call was answered with HTTP status %d; it stays kept and goes "
                     "again until the server answers it",
                     entry.call.c_str(), op->httpStatus);
    }
    if (outcome == Outcome::Refused && AwaitsItsFact(entry)) {
        // The server looked for the fact in a record whose store has not landed yet: asked again once
        // it has, never settled.
        cocos2d::log("EconomyOutbox: a %s call was refused before its record was stored; it waits for "
                     "that store",
                     entry.call.c_str());
        outcome = Outcome::Unknown;
    }
    // These three are read before Settle, which erases the marks they come from.
    const bool live = _out.count(op->requestId) != 0;
    const bool repeated = _repeated.count(op->requestId) != 0;
    IRequestCallBack* requester = nullptr;
    if (const auto found = _requesters.find(op->requestId); found != _requesters.end())
        requester = found->second.callback;
    // A call no longer marked as out gets a generation that cannot match, so Settle removes a
    // settled entry from the file but touches no other state.
    Settle(entry, live ? _generation : _generation + 1, outcome, "");
    // On an unclear answer the requester and context stay registered for the next attempt.
    if (!live || outcome == Outcome::Unknown) return;
    // The registration is removed before the requester runs, so what the requester posts in its
    // callback is not erased afterwards.
    _requesters.erase(op->requestId);
    _contexts.erase(op->requestId);
    if (requester != nullptr) requester->Callback(op, context);
    // A call nobody waits for is shown by the counts read back; the currency manager reads a refusal of
    // its own calls back itself.
    CurrencyManager* currency = CurrencyManager::GetInstance();
    if (repeated || requester == nullptr || (outcome == Outcome::Refused && requester != currency))
        currency->ReadBack();
}

void EconomyOutbox::Settle(const Entry& entry, unsigned generation, Outcome outcome,
                           const std::string& reply) {
    // The order of the two tests matters. An answer from before a Pause must not erase the mark of
    // a newer send of the same id: sent in generation 3 and answered in generation 4, it leaves
    // _out alone, yet a Paid outcome still removes the entry from the file.
    const bool current = generation == _generation && _out.erase(entry.requestId) != 0;
    const bool drained = current && entry.requestId == _drainOut;
    if (drained) _drainOut.clear();
    if (outcome != Outcome::Unknown) {
        // Paid or refused, whoever is logged in now: the server has settled it for good.
        Remove(entry.requestId);
        if (!current) return;
        const auto requester = _requesters.find(entry.requestId);
        // Copied, since the registration it belongs to is erased two lines on. One that holds a
        // callback is left for Callback to erase.
        Answered answered = requester != _requesters.end() ? requester->second.answered : nullptr;
        const bool repeated = _repeated.erase(entry.requestId) != 0;
        if (requester != _requesters.end() && !requester->second.callback) _requesters.erase(requester);
        if (answered) {
            answered(outcome, reply);
            if (repeated || outcome == Outcome::Refused) CurrencyManager::GetInstance()->ReadBack();
        } else if (_senders.count(entry.call) != 0) {
            // A call of an earlier run or login (a video confirmation): no requester shows what it
            // paid, the counts read back do.
            CurrencyManager::GetInstance()->ReadBack();
        }
        if (drained) SendNextWaiting();
        return;
    }
    if (!current) return;
    _repeated.insert(entry.requestId);
    // While this is set, new posts are only kept and queue up behind the waiting ones. If another
    // drain call is out, no timer is needed, because its answer continues the chain.
    _draining = true;
    if (!_retry.IsWaiting() && _drainOut.empty()) WaitThenSend();
}

void EconomyOutbox::WaitThenSend() {
    _retry.ScheduleKeepingLastDelay([this] { SendNextWaiting(); });
}

// One waiting call at a time goes again, oldest first; calls out already come back on their own.
void EconomyOutbox::SendNextWaiting() {
    // Keeps the drain to one call at a time and stops other callers from cutting a retry delay
    // short.
    if (_retry.IsWaiting() || !_drainOut.empty()) return;
    for (const Entry& entry : Read()) {
        if (!Sendable(entry) || !Known(entry) || _out.count(entry.requestId) != 0 || AwaitsItsFact(entry))
            continue;
        // Every call sent by a drain counts as repeated, even on its first try, so the coin counts
        // are read back once it is settled.
        _repeated.insert(entry.requestId);
        // Set before Send for the same reason as the mark in _out: an answer may arrive before
        // Send returns, and Settle compares its id with this one.
        _drainOut = entry.requestId;
        Send(entry);
        return;
    }
    // Nothing is left that can go now. New posts are sent directly again, and the retry starts
    // afresh next time.
    _draining = false;
    _retry.Reset();
}

// Calls sent under an earlier session (a new login replaced it, and a call answered "login" never
// calls back) count as waiting again; those of this session are still out.
void EconomyOutbox::SendWaiting() {
    const std::string session = GameSettings::GetSessionID();
    for (auto out = _out.begin(); out != _out.end();) {
        out = out->second != session ? _out.erase(out) : std::next(out);
    }
    // Without clearing the drain call and the timer, SendNextWaiting would return at once and the
    // new session would send nothing.
    _drainOut.clear();
    _retry.Reset();
    _draining = false;
    for (const Entry& entry : Read()) {
        if (!Sendable(entry) || _out.count(entry.requestId) != 0) continue;
        _draining = true;
        break;
    }
    if (_draining) SendNextWaiting();
}

// Forgets everything held in memory and leaves the file as it is. The raised generation makes
// later answers from senders stale, so they can remove their entry but reach no requester.
// SendWaiting picks the kept entries up again.
void EconomyOutbox::Pause() {
    ++_generation;
    _out.clear();
    _drainOut.clear();
    _repeated.clear();
    _requesters.clear();
    _contexts.clear();
    _retry.Reset();
    _draining = false;
}

void EconomyOutbox::Reset() {
    Pause();
}

// Entries of other accounts do not count, nor does any entry while there is no session. A badge
// reward that waits for its record does count as unsettled.
bool EconomyOutbox::IsSettled() const {
    if (!_out.empty() || _retry.IsWaiting()) return false;
    for (const Entry& entry : Read()) {
        if (Sendable(entry)) return false;
    }
    return true;
}

std::vector<EconomyOutbox::Entry> EconomyOutbox::Entries() const {
    return Read();
}

std::string EconomyOutbox::Path() {
    return cocos2d::FileUtils::getInstance()->getWritablePath() + kFileName;
}

// Reads the file afresh on each call, so no copy in memory can differ from it. A missing file
// gives an empty list. Lines that lack a field, have an empty body or have an account that is 0 or
// not a number are left out, and the next Write drops them.
std::vector<EconomyOutbox::Entry> EconomyOutbox::Read() {
    std::vector<Entry> entries;
    std::ifstream in(Path());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry entry;
        std::string account;
        if (!std::getline(fields, account, '\t') || !std::getline(fields, entry.requestId, '\t') ||
            !std::getline(fields, entry.call, '\t') || !std::getline(fields, entry.body))
            continue;
        entry.account = std::strtoull(account.c_str(), nullptr, 10);
        if (entry.account != 0 && !entry.requestId.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

// Written whole to a new file that then replaces the old one, so that an end of the process mid-write
// leaves the old list or the new one, never half of one.
void EconomyOutbox::Write(const std::vector<Entry>& entries) {
    const std::string path = Path();
    const std::string fresh = path + ".new";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(fresh, std::ios::trunc);
        for (const Entry& entry : entries)
            out << entry.account << '\t' << entry.requestId << '\t' << entry.call << '\t' << entry.body
                << '\n';
        // Flushed before the check, so that a write error still in the buffer is noticed while the
        // old list is in place.
        out.flush();
        if (!out) {
            cocos2d::log("EconomyOutbox: the list of calls could not be written");
            return;
        }
    }
    if (std::rename(fresh.c_str(), path.c_str()) != 0)
        cocos2d::log("EconomyOutbox: the list of calls could not be replaced");
}

// Adds the entry at the end, which makes the file order the sending order. An id already present
// is left as first written, so posting the same request twice keeps one line.
void EconomyOutbox::Keep(const Entry& entry) {
    if (!OutboxPlain(entry.requestId) || !OutboxPlain(entry.call) || !OutboxPlain(entry.body)) {
        cocos2d::log("EconomyOutbox: a %s call cannot be kept on disk", entry.call.c_str());
        return;
    }
    std::vector<Entry> entries = Read();
    for (const Entry& kept : entries) {
        if (kept.requestId == entry.requestId) return;
    }
    entries.push_back(entry);
    Write(entries);
}

void EconomyOutbox::Remove(const std::string& requestId) {
    std::vector<Entry> entries = Read();
    const auto end = std::remove_if(entries.begin(), entries.end(), [&requestId](const Entry& entry) {
        return entry.requestId == requestId;
    });
    // Skips the write when the id is not in the file, as with a second answer to a call already
    // settled.
    if (end == entries.end()) return;
    entries.erase(end, entries.end());
    Write(entries);
}
