#pragma once

#include <functional>
#include <string>
#include <vector>

#include "math/Size.h"
#include "math/Vec2.h"
#include "support/GoldenImage.h"

namespace cocos2d {
class Node;
}
class DrawingArea;

namespace gametest {

// What a player client reads of its own game for the two-player checks: the board's word and track,
// the canvas, the rack, the records and the error dialog. Text answers are single lines.
class BoardProbe {
public:
    using Frame = std::function<void()>;
    using WindowPoint = std::function<cocos2d::Vec2(cocos2d::Node*)>;
    using Tap = std::function<void(const cocos2d::Vec2&)>;

    static std::string Hex(const std::vector<char>& bytes);
    static std::vector<char> Unhex(const std::string& text);

    // The drawing the board's recorder holds, as the drawing turn submits it.
    static std::vector<char> RecordedTrack();
    // The board's word, and the word of the drawing being guessed.
    static std::string Word();
    // The shared canvas: "W H VW VH HASH INKED", its area and visible sizes, a hash of its pixels and
    // the count of pixels that are not white.
    static std::string Canvas();
    // A track replayed frame by frame into a fresh area of the given sizes, told as Canvas tells. A
    // process holds one drawing area (they share their tools), so the replay runs in a process of its
    // own, which keeps the area to its end.
    static std::string Replayed(const std::vector<char>& track, const cocos2d::Size& area,
                                const cocos2d::Size& visible, const Frame& frame);
    // Whether the guessing board's replay has ended.
    static bool ReplayDone();
    static bool ReplayRunning();
    // Taps the pool tiles of the word's letters, in order; false when a letter has no tile.
    static bool Spell(const std::string& word, const WindowPoint& toWindow, const Tap& tap,
                      const Frame& frame);
    // "key json" of each game record the player holds, ";" between them.
    static std::string Games();
    // "key json" of each random game the player holds, ";" between them.
    static std::string RandomGames();
    static int Coins();
    // Whether an error dialog shows or waits.
    static bool ErrorShown();
    // Whether the loading overlay is on the running scene with its pencil still turning.
    static bool SpinnerShown();
    // "REVISION HEX" of the blob the cache holds under the key; "none" when it holds none.
    static std::string Cached(const std::string& key);
};

}  // namespace gametest
