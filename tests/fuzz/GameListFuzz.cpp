// A game list blob: read, write, read again, the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordRoundTrip.h"
#include "ServerBlob.h"
#include "game/model/GameListState.h"

// Input the reader refuses ends the run early, but a list it accepted must survive its own
// writing: a failed second read traps, and both states are compared as JSON text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ServerBlob blob("1:gamelist", "");
    blob.SetData(data, static_cast<int>(size));
    GameListState first;
    if (!first.ReadFromBlob(&blob)) return 0;
    ServerBlob written("1:gamelist", "");
    first.WriteToBlob(&written);
    GameListState second;
    if (!second.ReadFromBlob(&written)) __builtin_trap();
    RequireSameText(first.ToJson(), second.ToJson());
    return 0;
}
