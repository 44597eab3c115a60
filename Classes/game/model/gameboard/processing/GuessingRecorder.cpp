/*
 * Writes rack actions into a byte track as records of a header, holding the code and the scaled
 * time since the previous record, and a payload that depends on the code. startRecording clears
 * all state and opens the track with a version record; update then moves the clock that the
 * headers are timed by. Commands and clock updates outside a recording are ignored. stopRecording
 * leaves the bytes in place, so they can be copied out for submission until reset or the next
 * start.
 */
#include "game/model/gameboard/processing/GuessingRecorder.h"

#include <boost/make_shared.hpp>

#include "Helpers/TRQJsonObject.h"
#include "game/model/gameboard/processing/DrawingTrackFormat.h"
#include "game/model/gameboard/processing/GuessingCommand.h"

using namespace DrawingTrackFormat;

namespace {

constexpr int kBufferBytes = 65536;
constexpr int kGuessTrackVersion = 1;
// Once the drawing has finished playing, a pause is recorded as at most 10 s at normal speed.
constexpr uint32_t kMaxDeltaAfterDrawing = 625;

}  // namespace

GuessingRecorder::GuessingRecorder()
    : m_track(kBufferBytes), m_metadata(boost::make_shared<TRQJsonObject>()) {}

GuessingRecorder::~GuessingRecorder() = default;

void GuessingRecorder::startRecording(float factor) {
    if (m_recording) return;
    // Must come before the two assignments below, because reset sets the factor back to 1 and
    // recording to false. It also drops metadata added before the start.
    reset();
    m_timeFactor = factor;
    m_recording = true;
    writeHeader(GuessingCommand::VERSION);
    m_track.writeByte(kGuessTrackVersion);
}

void GuessingRecorder::stopRecording() {
    m_recording = false;
}

void GuessingRecorder::reset() {
    m_timeMark = 0;
    m_ticks = 0;
    m_milliseconds = 0;
    m_timeFactor = 1.0f;
    m_recording = false;
    m_drawingFinishedWritten = false;
    m_track.clear();
    m_submitBytes.clear();
    m_metadata = boost::make_shared<TRQJsonObject>();
}

void GuessingRecorder::update(float dt) {
    if (!m_recording) return;
    advanceClock(dt, m_ticks, m_milliseconds);
}

// Call this once directly before the payload of a record. With a factor of 2, 200 ticks since the
// last record give a delta of 400, which is above 255 and takes the two-byte form.
void GuessingRecorder::writeHeader(int code) {
    uint32_t delta = truncateToUnsigned(m_timeFactor * static_cast<float>(m_ticks - m_timeMark));
    // Moved to now even if the delta is cut below, so the part of a pause that was cut off does
    // not turn up in the next record.
    m_timeMark = m_ticks;
    if (m_drawingFinishedWritten && delta > kMaxDeltaAfterDrawing) delta = kMaxDeltaAfterDrawing;
    // Over 74 hours at normal speed: the longest pause the format can carry.
    if (delta > kMaxU24) delta = kMaxU24;
    auto header = static_cast<unsigned char>(code << kCodeShift);
    if (delta == 0) {
        m_track.writeByte(header | kTimeNone);
    } else if (delta <= 0xFF) {
        m_track.writeByte(header | kTimeU8);
        m_track.writeByte(static_cast<unsigned char>(delta));
    } else if (delta <= 0xFFFF) {
        m_track.writeByte(header | kTimeU16);
        m_track.writeShort(static_cast<unsigned short>(delta));
    } else {
        m_track.writeByte(header | kTimeU24);
        m_track.writeByte(static_cast<unsigned char>(delta >> 16));
        m_track.writeShort(static_cast<unsigned short>(delta & 0xFFFF));
    }
}

void GuessingRecorder::writeTileIds(const GuessingCommand& command) {
    m_track.writeByte(static_cast<unsigned char>(command.firstTileId));
    m_track.writeByte(static_cast<unsigned char>(command.secondTileId));
}

void GuessingRecorder::recordCommand(const GuessingCommand* command) {
    if (!m_recording || !command) return;
    switch (command->code) {
        case GuessingCommand::SET_TILES: {
            // The text ends at its first 0 byte, as a reader would end it.
            std::string tiles = command->tiles.substr(0, command->tiles.find('\0'));
            writeHeader(command->code);
            // The extra byte is the 0 that ends c_str(); "AB" is written as three bytes, and a
            // reader finds the end of the text by it.
            m_track.writeBytes(tiles.c_str(), static_cast<int>(tiles.size()) + 1);
            break;
        }
        case GuessingCommand::MOVE:
        case GuessingCommand::SWAP:
        case GuessingCommand::BOMBED_TILE_LOCK:
        case GuessingCommand::BOMBED_SWAP_LOCK:
            writeHeader(command->code);
            writeTileIds(*command);
            break;
        case GuessingCommand::BOMB:
            writeHeader(command->code);
            m_track.writeInt(command->bombMask);
            break;
        case GuessingCommand::SHUFFLE:
            writeHeader(command->code);
            m_track.writeInt(command->shuffleSeed);
            break;
        case GuessingCommand::RECALL:
        case GuessingCommand::GIVE_UP:
            writeHeader(command->code);
            break;
        case GuessingCommand::DRAWING_FINISHED:
            if (m_drawingFinishedWritten) break;
            writeHeader(command->code);
            // Set after the header is written, so the limit on pauses applies from the next record
            // on and not to this one. It also keeps a second finish out of the track.
            m_drawingFinishedWritten = true;
            break;
        default:
            break;  // the version is written at the start; new tiles and guesses are not recorded
    }
}

void GuessingRecorder::recordMetaData(const char* key, double value) {
    if (key) m_metadata->addValue(key, value);
}

void GuessingRecorder::recordMetaData(const char* key, std::string value) {
    if (key) m_metadata->addValue(key, value);
}

std::vector<char>& GuessingRecorder::getGuessForSubmit() {
    const auto* bytes = reinterpret_cast<const char*>(m_track.getBuffer());
    // Copies the track as it stands, so records added later show up only after another call.
    m_submitBytes.assign(bytes, bytes + m_track.getSize());
    return m_submitBytes;
}

double GuessingRecorder::getElapsedTime() const {
    // Real time, not scaled by the factor. With 625 ticks, which are 10 s, and 8 ms left over, the
    // result is 10.008.
    return (static_cast<double>(m_ticks) * kMillisecondsPerTick + m_milliseconds) / 1000.0;
}
