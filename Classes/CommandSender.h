#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "RetrySchedule.h"
#include "YondelServerOp.h"

// Delivers commands to other players' queues: each line is appended until the server has it. A queue
// that does not exist yet is created holding the line; a call whose outcome is unknown (no reply, an
// error status) goes again with its request id, so that a call carried out once is answered, not
// carried out twice; one the server refused before doing anything goes again under a new id. The lines
// waiting are kept on disk (the blob cache, local only) under the account that made them, so that a run
// that ends, or a logout that comes, before the server has them sends them at the account's next login.
class CommandSender : public IRequestCallBack {
public:
    CommandSender() = default;
    ~CommandSender() override;
    CommandSender(const CommandSender&) = delete;
    CommandSender& operator=(const CommandSender&) = delete;

    void Send(unsigned long long to, const std::string& line);
    // Sends again every line still waiting (after a new login, whose session ended the calls out), with
    // those an ended run of the account left on disk.
    void ResendAll();
    // At logout: nothing more goes out for the account that leaves; its waiting lines stay on disk and go
    // at its next login, never under another account.
    void DropAll();
    size_t Waiting() const { return _pending.size(); }

    void Callback(YondelServerOp* op, const void* context) override;

private:
    struct Pending {
        unsigned long long to = 0;
        // The account that made the line; it goes only under that account.
        unsigned long long account = 0;
        std::string line;
        // The id of the call last sent; kept when the call goes again with an unknown outcome.
        std::string requestId;
        bool creating = false;
        RetrySchedule retry;
    };

    void Start(uintptr_t token);
    void OnAppended(uintptr_t token, Pending& pending, const YondelServerOp& op);
    void OnCreated(uintptr_t token, Pending& pending, const YondelServerOp& op);
    void Decide(uintptr_t token, Pending& pending, const YondelServerOp& op);
    // Sends the call again after the retry wait; a fresh id when the server surely did nothing.
    void Again(Pending& pending, uintptr_t token, bool keepId);
    // The lines waiting, written to the blob cache under the account logged in.
    void WriteDisk() const;
    // The lines an ended run left on disk for the account, taken in once per account and run.
    void ReadDisk();

    uintptr_t _nextToken = 1;
    std::map<uintptr_t, std::unique_ptr<Pending>> _pending;
    unsigned long long _readDiskOf = 0;
};
