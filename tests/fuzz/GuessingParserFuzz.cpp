// Guess tracks come from other players: loading and replaying any bytes must stay inside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> blob(data, data + size);
    GuessingParser parser;
    parser.setData(blob);
    GuessingParser::Commands out;
    for (int frame = 0; frame < 32 && parser.isPlaying(); ++frame) parser.step(10.0f, out, false);
    for (int frame = 0; frame < 4 && parser.isPlaying(); ++frame)
        parser.step(0.016f, out, true, GuessingParser::kFrameRecords);
    parser.step(0, out, true);
    return 0;
}
