#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/model/gameboard/processing/ByteArray.h"
#include "game/model/gameboard/processing/DrawingCommandPool.h"
#include "game/model/gameboard/processing/DrawingProcessor.h"

class DrawingCommand;
class TRQJsonObject;

// Replays a drawing track. Loading inflates a gzip blob, then pre-scans the whole track, which
// validates it and reads the word block before playback starts; step() then hands out the
// commands whose recorded time has come.
//
// Tracks come from other players, so every read is checked against the data: a record that
// runs past the end makes the track invalid instead of reading outside the data. A track far longer
// than any drawing the ink allowance lets a player make is refused as invalid. Playback of an invalid
// track, cut short or not, ends with one DRAWING_ERROR command, so that every board reports it. Pen positions are held inside a box a few
// canvases wide around the author's canvas, so no segment handed to the board is longer than a
// few canvases however far the track moves the pen, and each step hands out at most the work it
// is given (see kFrameWork), so that no track can stall a frame.
class DrawingParser : public DrawingProcessor {
public:
    using Commands = std::vector<boost::shared_ptr<DrawingCommand>>;

    // Four times the largest ink allowance a configuration can set (199 KB).
    static constexpr uint32_t kMaxTrackBytes = 4 * 199 * 1024;
    // The work a replay hands to the board in one frame. A unit is about one short pen move of a
    // finger drawing; a stroke's start and end, a clear and a long move cost more (workOf).
    static constexpr uint32_t kFrameWork = 512;
    static constexpr uint32_t kUnlimitedWork = UINT32_MAX;
    // Pen positions are held within this many canvas widths (heights) beyond each side of the
    // author's canvas: a finger that leaves the canvas stays on the screen, well inside.
    static constexpr float kReachExtents = 4.0f;
    // The extent when the track gives no usable canvas size, and the board draws points unscaled.
    static constexpr float kUnscaledExtent = 1024.0f;

    DrawingParser();
    virtual ~DrawingParser();
    DrawingParser(const DrawingParser&) = delete;
    DrawingParser& operator=(const DrawingParser&) = delete;

    void setData(const std::vector<char>& blob);
    void reset();
    double getDrawingTimeInMS();
    // Stops early, the rest kept for the next step, once the commands handed out have cost
    // workBudget; a step always makes progress.
    void step(float dt, Commands& out, bool fastForward, uint32_t workBudget = kUnlimitedWork);
    // The work of what the last step handed out and read.
    uint32_t getStepWork() const { return m_stepWork; }

    bool getIsPlaying() const { return m_playing; }
    bool getIsValid() const { return m_valid; }
    double getMetaNumber(const char* key) const;
    std::string getMetaString(const char* key) const;

    const std::string& getWord() const { return m_word; }
    const std::string& getCategory() const { return m_category; }
    int getDifficulty() const { return m_difficulty; }
    int getDifficultyClass() const { return m_difficultyClass; }
    float getDrawingWidth() const { return m_drawingWidth; }
    float getDrawingHeight() const { return m_drawingHeight; }
    uint32_t getTrackTime() const { return m_trackTime; }
    const ByteArray& getData() const { return *m_data; }

private:
    // Loads the plain track; false when it is refused for its length.
    bool load(const std::vector<char>& blob);
    void forgetTrack();
    void rewind();
    // The loop of a step; out may be null to run without making commands.
    void play(Commands* out, bool fastForward);
    bool readHeader(Commands* out);
    void processPending(Commands* out);
    // Reads the pending command's payload; false when it runs past the data.
    bool readPayload(uint32_t code, DrawingCommand* command);
    bool readWordBlock(DrawingCommand* command);
    bool readTerminatedText(std::string* text);
    bool readMove(uint32_t code, DrawingCommand* command);
    // Sets the command's point to the pen position held inside the reach box, and charges the
    // length of the segment from the previous point.
    void placeCommand(DrawingCommand* command);
    static float heldCoordinate(int value, float extent);
    float reachExtent(float side) const;
    // Whether the tool the track has chosen stamps its brush along the stroke.
    bool stamping() const;
    uint32_t workOf(uint32_t code) const;
    void failTruncated(Commands* out);
    // Makes a command when out is given; counts it either way, so the pre-scan knows how many a
    // whole playback makes.
    boost::shared_ptr<DrawingCommand> makeCommand(Commands* out, uint32_t type);

    bool m_valid = false;
    bool m_playing = false;
    // Set when the loaded track turned out invalid (cut short, an invalid time code, refused for its
    // length); the next step reports it once.
    bool m_failed = false;
    uint32_t m_pendingCode;
    uint32_t m_trackTime = 0;
    uint32_t m_clock = 0;
    uint32_t m_milliseconds = 0;
    uint8_t m_formatVersion = 0;
    bool m_penDown = false;
    std::unique_ptr<ByteArray> m_data;
    int m_penX = 0;
    int m_penY = 0;
    // The last point handed to the board, inside the reach box.
    float m_placedX = 0;
    float m_placedY = 0;
    // The tool a replay starts with, and the tool and eraser the track has chosen since.
    static constexpr int kFirstTool = 1;
    int m_toolId = kFirstTool;
    bool m_eraserOn = false;
    uint32_t m_workBudget = kUnlimitedWork;
    uint32_t m_stepWork = 0;
    std::string m_word;
    std::string m_category;
    int m_difficulty = 0;
    int m_difficultyClass = 0;
    float m_drawingWidth = 0;
    float m_drawingHeight = 0;
    boost::shared_ptr<TRQJsonObject> m_metadata;
    DrawingCommandPool m_commands;
    // Commands a whole playback of the loaded track makes, and those made since the last rewind.
    size_t m_trackCommandCount = 0;
    size_t m_commandCount = 0;
};
