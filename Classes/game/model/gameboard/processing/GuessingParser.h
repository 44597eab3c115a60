#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "game/model/gameboard/processing/ByteArray.h"

class GuessingCommand;

// Replays a guess track. Each action is applied its recorded delta after the frame in which the
// previous one was applied. Tracks come from other players: a record that runs past the end of
// the data makes the track invalid, and nothing is read outside it.
class GuessingParser {
public:
    using Commands = std::vector<boost::shared_ptr<GuessingCommand>>;

    // Tile texts are read up to their 0 byte, but never more than this many bytes.
    static constexpr uint32_t kMaxTextBytes = 127;
    // Records a replay applies to the rack in one frame: far more than a player makes in one, and few
    // enough that a track of a million moves cannot stall a frame.
    static constexpr uint32_t kFrameRecords = 1024;
    static constexpr uint32_t kUnlimitedRecords = UINT32_MAX;

    GuessingParser();
    virtual ~GuessingParser();
    GuessingParser(const GuessingParser&) = delete;
    GuessingParser& operator=(const GuessingParser&) = delete;

    void setData(const std::vector<char>& blob);
    // Reads at most recordBudget records; the rest waits for the next step.
    void step(float dt, Commands& out, bool fastForward, uint32_t recordBudget = kUnlimitedRecords);
    bool isPlaying() const { return m_playing; }
    bool isValid() const { return m_valid; }
    uint32_t getTrackTime() const { return m_trackTime; }
    uint32_t getClock() const { return m_clock; }

private:
    void rewind();
    void play(Commands* out, bool fastForward);
    bool readHeader();
    void processPending(Commands* out);
    bool readPayload(int code, GuessingCommand* command);
    bool readText(std::string* text);
    void fail();

    bool m_playing = false;
    bool m_valid = false;
    uint32_t m_pendingCode;
    uint32_t m_trackTime = 0;
    uint32_t m_clock = 0;
    uint32_t m_milliseconds = 0;
    uint32_t m_recordBudget = kUnlimitedRecords;
    uint32_t m_stepRecords = 0;
    ByteArray m_data;
};
