#include "CommandSender.h"

#include <sstream>
#include <vector>

#include "GameSettings.h"
#include "RepeatedCall.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "ServerBlobOps.h"
#include "base/Log.h"

namespace {

const char kSenderQueueName[] = "commandqueue";

// Local only, never sent: one waiting line per text line, "<receiver> <request id> <creating> <line>".
std::string UnsentCommandsKey(unsigned long long account) {
    return std::to_string(account) + ":unsent_commands";
}

// The server answered that it did nothing, and asks for the call again.
bool WantsAgain(const YondelServerOp& op) {
    return op.result == 3 &&
           (op.errorCode == YondelServer::ErrorServer || op.errorCode == YondelServer::ErrorLock);
}

}  // namespace

CommandSender::~CommandSender() = default;

void CommandSender::Send(unsigned long long to, const std::string& line) {
    auto pending = std::make_unique<Pending>();
    pending->to = to;
    pending->account = GameSettings::GetMobileUserID();
    pending->line = line;
    const uintptr_t token = _nextToken++;
    _pending.emplace(token, std::move(pending));
    Start(token);
}

void CommandSender::Start(uintptr_t token) {
    const auto found = _pending.find(token);
    if (found == _pending.end()) return;
    Pending& pending = *found->second;
    if (pending.account != GameSettings::GetMobileUserID()) {
        // Made under an account that has left: it stays on disk for that account's next login.
        _pending.erase(found);
        return;
    }
    auto* blob = new ServerBlob(pending.to, "%s", kSenderQueueName);
    const void* context = reinterpret_cast<const void*>(token);
    YondelServerOp* op = nullptr;
    if (pending.creating) {
        blob->SetData("\n" + pending.line);
        blob->SetPermissions("everyone");
        op = new CreateBlobOp(blob, this, context);
    } else {
        blob->SetData(pending.line);
        op = new AppendBlobOp(blob, this, context);
    }
    if (pending.requestId.empty()) {
        pending.requestId = op->requestId;
    } else {
        op->requestId = pending.requestId;
    }
    // On disk with its request id before it goes: a repeat after a crash is answered, not carried out.
    WriteDisk();
    // The op may answer before Execute returns; nothing of it is touched afterwards.
    op->Execute();
}

void CommandSender::Callback(YondelServerOp* op, const void* context) {
    if (op == nullptr) return;
    const auto token = reinterpret_cast<uintptr_t>(context);
    const auto found = _pending.find(token);
    if (found == _pending.end()) return;
    Pending& pending = *found->second;
    // A reply to a call sent before a later attempt of the same line is not the line's news.
    if (op->requestId != pending.requestId) return;
    if (op->operation == OP_APPEND_BLOB) return OnAppended(token, pending, *op);
    if (op->operation == OP_CREATE_BLOB) return OnCreated(token, pending, *op);
}

void CommandSender::OnAppended(uintptr_t token, Pending& pending, const YondelServerOp& op) {
    if (op.result == 3 && op.httpStatus == 200 && op.errorCode == YondelServer::ErrorInvalidKey) {
        // The receiver has never read its queue: it is made, holding the line.
        pending.creating = true;
        pending.requestId.clear();
        Start(token);
        return;
    }
    Decide(token, pending, op);
}

void CommandSender::OnCreated(uintptr_t token, Pending& pending, const YondelServerOp& op) {
    if (op.result == 3 && op.httpStatus == 200 && op.errorCode == YondelServer::ErrorExistingKey) {
        // The receiver made its queue meanwhile: the line is appended to it.
        pending.creating = false;
        pending.requestId.clear();
        Start(token);
        return;
    }
    Decide(token, pending, op);
}

void CommandSender::Decide(uintptr_t token, Pending& pending, const YondelServerOp& op) {
    if (op.result == 1) {
        _pending.erase(token);
        WriteDisk();
        return;
    }
    if (RepeatedCall::MayHaveBeenCarriedOut(op)) return Again(pending, token, true);
    if (WantsAgain(op)) return Again(pending, token, false);
    // The lines this client writes are well formed and small: a refusal is about the receiver's queue
    // as it stands (a stranger's line in it, its size), which its owner's next run clears. Dropping
    // the line would lose a game for good; it goes again, under a new id, until the queue takes it.
    if (pending.retry.GetRetries() == 0) {
        cocos2d::log("A command to %llu was refused (%s); it is sent again later", pending.to,
                     YondelServer::ErrorCodeToString(op.errorCode));
    }
    Again(pending, token, false);
}

void CommandSender::Again(Pending& pending, uintptr_t token, bool keepId) {
    if (!keepId) pending.requestId.clear();
    pending.retry.ScheduleKeepingLastDelay([this, token] { Start(token); });
}

void CommandSender::ResendAll() {
    ReadDisk();
    std::vector<uintptr_t> tokens;
    for (auto& [token, pending] : _pending) {
        pending->retry.Cancel();
        tokens.push_back(token);
    }
    // A call may answer at once and end its line: each is looked up again as it goes.
    for (const uintptr_t token : tokens) Start(token);
}

// The disk already holds every waiting line with the id it last went under: a line whose call is still
// out and lands meanwhile is sent again at the next login under that id, which the server answers
// without appending it twice.
void CommandSender::DropAll() {
    _pending.clear();
    _readDiskOf = 0;
}

void CommandSender::WriteDisk() const {
    const unsigned long long account = GameSettings::GetMobileUserID();
    if (account == 0) return;
    const std::string key = UnsentCommandsKey(account);
    std::string text;
    for (const auto& [token, pending] : _pending) {
        if (pending->account != account) continue;
        // A line about to go again under a new id has none yet: "-".
        const std::string id = pending->requestId.empty() ? "-" : pending->requestId;
        text += std::to_string(pending->to) + " " + id + " " + (pending->creating ? "1" : "0") + " " +
                pending->line;
        if (text.back() != '\n') text += '\n';
    }
    ServerBlobCache::GetInstance()->KeepText(key, text);
}

void CommandSender::ReadDisk() {
    const unsigned long long account = GameSettings::GetMobileUserID();
    if (account == 0 || _readDiskOf == account) return;
    _readDiskOf = account;
    const std::string key = UnsentCommandsKey(account);
    ServerBlob blob(key.c_str(), "");
    if (!ServerBlobCache::GetInstance()->LoadBlob(&blob)) return;
    std::istringstream in(std::string(blob.GetData().begin(), blob.GetData().end()));
    std::string entry;
    while (std::getline(in, entry)) {
        auto pending = std::make_unique<Pending>();
        std::istringstream fields(entry);
        std::string creating;
        if (!(fields >> pending->to >> pending->requestId >> creating) || fields.get() != ' ') continue;
        std::getline(fields, pending->line);
        if (pending->to == 0 || pending->line.empty()) continue;
        pending->line += '\n';
        pending->account = account;
        pending->creating = creating == "1";
        if (pending->requestId == "-") pending->requestId.clear();
        bool known = false;
        for (const auto& [token, held] : _pending)
            known = known || (!held->requestId.empty() && held->requestId == pending->requestId);
        if (known) continue;
        cocos2d::log("A command to %llu left unsent by an ended run is sent again", pending->to);
        _pending.emplace(_nextToken++, std::move(pending));
    }
}
