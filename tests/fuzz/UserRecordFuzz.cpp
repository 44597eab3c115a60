// A user record blob: read, write, read again, the same text. A negative "InterstitialTurnsCount" is
// not written and reads back as 0, so the text is compared from the first save on.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GameSettings.h"
#include "RecordRoundTrip.h"
#include "ServerBlob.h"
#include "game/model/UserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Record 1 is the local player's, so that its starter-pack members are read and written too.
    static const bool local = [] {
        GameSettings::SetMobileUserID(1);
        return true;
    }();
    (void)local;
    ServerBlob blob("1:user", "");
    blob.SetData(data, static_cast<int>(size));
    UserData read;
    if (!read.ReadFromBlob(&blob)) return 0;
    UserData first;
    if (!first.processJSON(read.ToJson().c_str())) __builtin_trap();
    ServerBlob written("1:user", "");
    first.WriteToBlob(&written);
    UserData second;
    if (!second.ReadFromBlob(&written)) __builtin_trap();
    RequireSameText(first.ToJson(), second.ToJson());
    return 0;
}
