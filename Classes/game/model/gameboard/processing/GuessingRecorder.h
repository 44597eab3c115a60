#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "game/model/gameboard/processing/ByteArray.h"

class GuessingCommand;
class TRQJsonObject;

// Records the actions on the letter-tile rack with their timing into a guess track. Time deltas
// are scaled by the replay speed the guesser watched the drawing at.
class GuessingRecorder {
public:
    GuessingRecorder();
    virtual ~GuessingRecorder();
    GuessingRecorder(const GuessingRecorder&) = delete;
    GuessingRecorder& operator=(const GuessingRecorder&) = delete;

    void startRecording(float factor);
    void stopRecording();
    void reset();
    void update(float dt);
    void recordCommand(const GuessingCommand* command);
    void recordMetaData(const char* key, double value);
    void recordMetaData(const char* key, std::string value);
    // The track, owned by the recorder and valid until the next call or reset.
    std::vector<char>& getGuessForSubmit();
    // Guessing time in seconds since startRecording.
    double getElapsedTime() const;

    bool isRecording() const { return m_recording; }
    const ByteArray& getTrack() const { return m_track; }
    const boost::shared_ptr<TRQJsonObject>& getMetaData() const { return m_metadata; }

private:
    void writeHeader(int code);
    void writeTileIds(const GuessingCommand& command);

    ByteArray m_track;
    std::vector<char> m_submitBytes;
    uint32_t m_ticks = 0;
    uint32_t m_milliseconds = 0;
    bool m_recording = false;
    uint32_t m_timeMark = 0;
    float m_timeFactor = 1.0f;
    bool m_drawingFinishedWritten = false;
    boost::shared_ptr<TRQJsonObject> m_metadata;
};
