// A host's match text: filled, its data object written, read back, written again the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "RecordRoundTrip.h"
#include "game/model/MatchData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The debug text fills only the tracks.
    if (std::strcmp(text.c_str(), "test") == 0) return 0;
    MatchData first;
    first.processMatchJSON(text.c_str());
    first.matchId = "m";
    first.getUniqueValueForMatch();
    const std::string written = first.getGameDataJSON();
    MatchData second;
    second.processMatchJSON(("{\"data\":" + written + "}").c_str());
    RequireSameText(written, second.getGameDataJSON());
    return 0;
}
