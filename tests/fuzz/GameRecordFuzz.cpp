// A game record blob from the server or the blob cache: read, write, read again, the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RecordRoundTrip.h"
#include "ServerBlob.h"
#include "game/model/GameData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ServerBlob blob("1:game_x", "");
    blob.SetData(data, static_cast<int>(size));
    GameData first;
    if (!first.ReadFromBlob(&blob)) return 0;
    ServerBlob written("1:game_x", "");
    first.WriteToBlob(&written);
    GameData second;
    if (!second.ReadFromBlob(&written)) __builtin_trap();
    RequireSameText(first.ToJson(), second.ToJson());
    return 0;
}
