#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/model/gameboard/processing/ByteArray.h"
#include "game/model/gameboard/processing/DrawingProcessor.h"

class DrawingCommand;
class DrawingRecorderState;
class TRQJsonObject;

// Turns the commands the drawing board produces into a drawing track. Its clock counts 16 ms
// ticks from the first pen down; tool settings are written only before a stroke and only when
// they changed since they were last written.
class DrawingRecorder : public DrawingProcessor {
public:
    DrawingRecorder();
    virtual ~DrawingRecorder();
    DrawingRecorder(const DrawingRecorder&) = delete;
    DrawingRecorder& operator=(const DrawingRecorder&) = delete;

    void startRecording();
    void stopRecording();
    void reset();
    void update(float dt);

    void recordCurrWord(std::string word);
    void recordCurrCategory(std::string category);
    void recordCurrValues(int first, int second);
    void recordDrawingWord();
    void recordCommand(const DrawingCommand* command);
    void recordMetaData(const char* key, std::string text);

    // A new snapshot, owned by the caller.
    DrawingRecorderState* getCurrentState() const;
    void restoreRecorderState(const DrawingRecorderState* state);

    // The plain track, owned by the recorder and valid until the next call or reset.
    std::vector<char>& getDrawingForSubmit();
    bool hasDrawingContent() const;
    // Track length against the ink allowance; 1.0 or more means the ink is used up.
    float getUsagePercentage() const;
    void increaseRecorderCapacity();
    int getCommandCount() const { return m_commandCount; }
    bool resizeBufferSizeFromConfig(int kilobytes);
    void setGameState(int state) { m_gameState = state; }
    int getGameState() const { return m_gameState; }
    // Recorded drawing time in seconds: whole ticks plus the milliseconds below one tick.
    double getElapsedTime() const;

    bool isRecording() const { return m_recording; }
    uint32_t getTicks() const { return m_ticks; }
    uint32_t getMilliseconds() const { return m_milliseconds; }
    float getCapacity() const { return m_capacity; }
    const ByteArray& getTrack() const { return *m_track; }
    const boost::shared_ptr<TRQJsonObject>& getMetaData() const { return m_metadata; }

    // Ink allowance in bytes from the configured kilobytes: 1 to 199 KB, else 64 KB.
    static int inkAllowanceBytes();

private:
    void forgetWrittenSettings();
    void writeToolSettings();
    // Header with the time since the mark; timed records then move the mark.
    void writeHeader(uint32_t code, bool movesMark);
    void writeMove(float x, float y);

    int m_gameState = 0;
    std::string m_word;
    std::string m_category;
    int m_firstWordValue = 0;
    int m_secondWordValue = 0;
    uint32_t m_ticks = 0;
    uint32_t m_milliseconds = 0;
    uint32_t m_timeMark = 0;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_commandCount = 0;
    int m_writtenColor = -1;
    int m_writtenPenSize = -1;
    int m_writtenToolId = -1;
    int m_pendingColor = 0;
    int m_pendingPenSize = 0;
    int m_pendingToolId = 1;
    std::unique_ptr<ByteArray> m_track;
    float m_capacity = 0;
    std::vector<char> m_submitBytes;
    bool m_recording = false;
    bool m_penDownSeen = false;
    boost::shared_ptr<TRQJsonObject> m_metadata;
};
