// Drawing tracks come from other players: loading and replaying any bytes must stay inside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> blob(data, data + size);
    DrawingParser parser;
    parser.setData(blob);
    parser.getDrawingTimeInMS();
    DrawingParser::Commands out;
    // Frames of 10 s, a few hurried frames of a frame's work each, then whatever is left at once.
    for (int frame = 0; frame < 32 && parser.getIsPlaying(); ++frame) parser.step(10.0f, out, false);
    for (int frame = 0; frame < 4 && parser.getIsPlaying(); ++frame)
        parser.step(0.016f, out, true, DrawingParser::kFrameWork);
    parser.step(0, out, true);
    parser.reset();
    parser.step(0, out, true);
    return 0;
}
