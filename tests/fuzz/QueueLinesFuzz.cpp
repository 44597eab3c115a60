// Another player's command queue as the server hands it over: its lines are counted, and every count
// is one a queue of that length can hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "CommandManager.h"
#include "EventManager.h"
#include "PendingGameCountResultEvent.h"
#include "ServerBlob.h"
#include "YondelServerOp.h"

namespace {

struct Listener {
    CommandManager::PendingCount seen;
    void On(PendingGameCountResultEvent* event) { seen = *event->result; }
};

class ReadOp : public YondelServerOp {
public:
    ReadOp() : YondelServerOp(nullptr, nullptr, ResponseHeaderBlob, "Fuzz", OP_READ_BLOB) {}
    int Execute() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Listener* listener = [] {
        auto* made = new Listener();
        EventManager::GetInstance()->RegisterForEvent(made, &Listener::On);
        return made;
    }();
    listener->seen = CommandManager::PendingCount();
    const CommandManager::PendingCount& seen = listener->seen;
    ReadOp op;
    op.result = 1;
    op.blob = new ServerBlob("42:commandqueue", "");
    op.blob->SetData(data, static_cast<int>(size));
    CommandManager::GetInstance()->Callback(&op, nullptr);
    if (seen.owner != 42) __builtin_trap();
    // Each counted command is a line of at least "{}\n".
    if ((static_cast<size_t>(seen.addGames) + seen.deleteSources.size()) * 3 > size) __builtin_trap();
    return 0;
}
