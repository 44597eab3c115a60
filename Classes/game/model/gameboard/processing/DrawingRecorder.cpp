/*
 * Builds a byte track of a drawing while it is being made: each record is a header byte, an
 * optional time byte and a payload, appended to one byte array. startRecording clears the state
 * and writes the version record first, so word, category, values and metadata have to be given
 * after it. Board commands then pass through recordCommand, which either appends a record or only
 * remembers a setting for the next stroke. update advances the clock that writeHeader turns into
 * time deltas. getDrawingForSubmit copies the bytes out, and the snapshot pair returns the
 * recorder to an earlier point.
 */
#include "game/model/gameboard/processing/DrawingRecorder.h"

#include <boost/make_shared.hpp>
#include <new>

#include "GameConstants.h"
#include "Helpers/TRQJsonObject.h"
#include "game/model/gameboard/history/DrawingRecorderState.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingTrackFormat.h"
#include "game/view/drawingtools/DrawingToolSize.h"

using namespace DrawingTrackFormat;

namespace {

// Ink allowances outside 1 to 199 KB fall back to 64 KB.
constexpr int kMaxInkKilobytes = 199;
constexpr int kFallbackInkKilobytes = 64;
// The usage fraction keeps this many bytes of the allowance in reserve.
constexpr float kUsageReserveBytes = 32;

// A text as the word block stores it: without a 0 byte, which would end it early.
std::string withoutTerminator(const std::string& text, size_t maxBytes) {
    size_t end = text.find('\0');
    if (end == std::string::npos) end = text.size();
    if (end > maxBytes) end = maxBytes;
    return text.substr(0, end);
}

bool inRange(long long value, int low, int high) {
    return value >= low && value <= high;
}

}  // namespace

int DrawingRecorder::inkAllowanceBytes() {
    int kilobytes = GameConstants::GetInkMaxSize();
    if (kilobytes < 1 || kilobytes > kMaxInkKilobytes) kilobytes = kFallbackInkKilobytes;
    return kilobytes * 1024;
}

DrawingRecorder::DrawingRecorder()
    : m_track(std::make_unique<ByteArray>(inkAllowanceBytes())),
      m_capacity(static_cast<float>(inkAllowanceBytes())),
      m_metadata(boost::make_shared<TRQJsonObject>()) {
    reset();
}

DrawingRecorder::~DrawingRecorder() = default;

// Also drops any capacity gained through increaseRecorderCapacity. The metadata object is replaced
// rather than emptied, so a caller that kept the old pointer keeps its contents. The game state is
// left alone.
void DrawingRecorder::reset() {
    m_word.clear();
    m_category.clear();
    m_firstWordValue = 0;
    m_secondWordValue = 0;
    m_ticks = 0;
    m_milliseconds = 0;
    m_timeMark = 0;
    m_lastX = 0;
    m_lastY = 0;
    m_commandCount = 0;
    forgetWrittenSettings();
    m_pendingColor = 0;
    m_pendingPenSize = DrawingToolSize::DEFAULT_SIZE;
    m_pendingToolId = 1;
    m_track->clear();
    m_capacity = static_cast<float>(inkAllowanceBytes());
    m_submitBytes.clear();
    m_recording = false;
    m_penDownSeen = false;
    m_metadata = boost::make_shared<TRQJsonObject>();
}

void DrawingRecorder::startRecording() {
    if (m_recording) return;
    reset();
    m_recording = true;
    m_penDownSeen = false;
    // Clock and mark are both 0 after the reset, so the header has no time byte: the track opens
    // with 0xB3, then version byte 0x02.
    writeHeader(VERSION, true);
    m_track->writeByte(kRecorderVersion);
}

void DrawingRecorder::stopRecording() {
    m_recording = false;
    m_penDownSeen = false;
}

void DrawingRecorder::update(float dt) {
    // Time before the first pen down is not counted; after it the clock also runs between strokes,
    // until recording stops.
    if (!m_recording || !m_penDownSeen) return;
    advanceClock(dt, m_ticks, m_milliseconds);
}

void DrawingRecorder::recordCurrWord(std::string word) {
    m_word = std::move(word);
}
void DrawingRecorder::recordCurrCategory(std::string category) {
    m_category = std::move(category);
}

void DrawingRecorder::recordCurrValues(int first, int second) {
    m_firstWordValue = first;
    m_secondWordValue = second;
}

void DrawingRecorder::recordDrawingWord() {
    // Texts are cut where the format could not carry them: a 0 byte ends a text, and the category
    // length must fit its one byte.
    std::string category = withoutTerminator(m_category, kMaxCategoryBytes);
    std::string word = withoutTerminator(m_word, std::string::npos);
    writeHeader(WORD, false);
    m_track->writeByte(kWordBlockSubVersion);
    // Length and values are stored as complements: a 5-byte category gives 0xFA, a first value of
    // 3 gives 0xFC. The last byte of the block is plain, and there 3 becomes 2.
    m_track->writeByte(static_cast<unsigned char>(~category.size()));
    m_track->writeBytes(category.data(), static_cast<int>(category.size()));
    m_track->writeByte(static_cast<unsigned char>(~m_firstWordValue));
    m_track->writeByte(static_cast<unsigned char>(~m_secondWordValue));
    m_track->writeBytes(word.c_str(), static_cast<int>(word.size()) + 1);
    m_track->writeByte(kWordTrailerStart);
    m_track->writeBytes(word.c_str(), static_cast<int>(word.size()) + 1);
    m_track->writeByte(kWordTrailerMark);
    m_track->writeByte(static_cast<unsigned char>(m_firstWordValue == 3 ? 2 : m_firstWordValue));
}

// While recording, each command is counted, including those that append nothing, so the count can
// exceed the number of records.
void DrawingRecorder::recordCommand(const DrawingCommand* command) {
    if (!m_recording || !command) return;
    ++m_commandCount;
    switch (command->type) {
        case DRAWING_SIZE:
            writeHeader(DRAWING_SIZE, false);
            m_track->writeShort(static_cast<unsigned short>(truncateToUnsigned(command->canvasWidth)));
            m_track->writeShort(static_cast<unsigned short>(truncateToUnsigned(command->canvasHeight)));
            break;
        case PEN_SIZE:
            // Only remembered here, as are color and tool; changing a setting several times
            // between strokes costs at most one record, written at the next pen down.
            m_pendingPenSize = command->penSize;
            break;
        case PEN_COLOR:
            m_pendingColor = static_cast<int>(command->color);
            break;
        case PEN_DOWN:
            // Order matters: settings come first so they apply to this stroke, then the move
            // brings the pen to its start, and only then does the pen go down. Setting
            // m_penDownSeen lets update run the clock.
            writeToolSettings();
            m_penDownSeen = true;
            writeMove(command->x, command->y);
            writeHeader(PEN_DOWN, true);
            break;
        case PEN_UP:
            writeHeader(PEN_UP, true);
            break;
        case TRASH:
            // Makes the first stroke after a clear write its size and color again, even if neither
            // changed.
            forgetWrittenSettings();
            writeHeader(TRASH, false);
            break;
        case TOOL:
            m_pendingToolId = command->toolId;
            break;
        case CANVAS_COLOR:
            // Keeps a canvas color from becoming the first record of an empty track.
            if (m_track->getSize() == 0) break;
            writeHeader(CANVAS_COLOR, true);
            m_track->writeShort(static_cast<unsigned short>(command->color & 0xFFFF));
            break;
        case DrawingCommand::PEN_MOVE:
            writeMove(command->x, command->y);
            break;
        // Eraser on and off only change what the board draws; the track carries no visual id.
        default:
            break;
    }
}

void DrawingRecorder::recordMetaData(const char* key, std::string text) {
    if (key) m_metadata->addValue(key, text);
}

void DrawingRecorder::forgetWrittenSettings() {
    m_writtenColor = -1;
    m_writtenPenSize = -1;
    m_writtenToolId = -1;
}

void DrawingRecorder::writeToolSettings() {
    // The track has no tool record: a tool change only makes every setting be written again.
    if (m_writtenToolId != m_pendingToolId) {
        forgetWrittenSettings();
        // Must follow the call above, which sets this field to -1 as well.
        m_writtenToolId = m_pendingToolId;
    }
    if (m_writtenPenSize != m_pendingPenSize) {
        m_writtenPenSize = m_pendingPenSize;
        writeHeader(PEN_SIZE, true);
        m_track->writeInt(static_cast<int>(DrawingToolSize::MapToDSPenSize(m_pendingPenSize)));
    }
    if (m_writtenColor != m_pendingColor) {
        m_writtenColor = m_pendingColor;
        writeHeader(PEN_COLOR, true);
        m_track->writeShort(static_cast<unsigned short>(m_pendingColor & 0xFFFF));
    }
}

// Packs code and time code into one byte: PEN_DOWN (4) five ticks after the mark gives 0x40 0x05,
// and 0x43 alone when no tick has passed. After 100 ticks the time byte is 62, and a moved mark
// drops the other 38. With movesMark false, the same ticks are counted again in the next record's
// delta.
void DrawingRecorder::writeHeader(uint32_t code, bool movesMark) {
    uint32_t delta = m_ticks - m_timeMark;
    if (delta == 0) {
        m_track->writeByte(static_cast<unsigned char>((code << kCodeShift) | kTimeNone));
    } else {
        m_track->writeByte(static_cast<unsigned char>((code << kCodeShift) | kTimeU8));
        m_track->writeByte(static_cast<unsigned char>(delta > kMaxRecordedDelta ? kMaxRecordedDelta : delta));
    }
    if (movesMark) m_timeMark = m_ticks;
}

// Stores the step from the last recorded point in the narrowest form that holds both axes. From
// (100, 100) to (103, 98) the deltas 3 and -2 pack into 0x3E; a delta of -7 on either axis already
// needs MOVE_8.
void DrawingRecorder::writeMove(float x, float y) {
    int px = truncateToInt(x);
    int py = truncateToInt(y);
    long long dx = static_cast<long long>(px) - m_lastX;
    long long dy = static_cast<long long>(py) - m_lastY;
    if (inRange(dx, kMove4Min, kMove4Max) && inRange(dy, kMove4Min, kMove4Max)) {
        writeHeader(MOVE_4, true);
        m_track->writeByte(static_cast<unsigned char>(((dx & 0xF) << 4) | (dy & 0xF)));
    } else if (inRange(dx, kMove8Min, kMove8Max) && inRange(dy, kMove8Min, kMove8Max)) {
        writeHeader(MOVE_8, true);
        m_track->writeByte(static_cast<unsigned char>(dx & 0xFF));
        m_track->writeByte(static_cast<unsigned char>(dy & 0xFF));
    } else {
        writeHeader(MOVE_16, true);
        m_track->writeShort(static_cast<unsigned short>(dx & 0xFFFF));
        m_track->writeShort(static_cast<unsigned short>(dy & 0xFFFF));
    }
    // Keeps the truncated position, not the float one, so dropped fractions do not add up over a
    // stroke.
    m_lastX = px;
    m_lastY = py;
}

// Covers track, clock, pen position and recording flag only; word, category, metadata, command
// count and capacity are not part of a snapshot.
DrawingRecorderState* DrawingRecorder::getCurrentState() const {
    auto* state = new DrawingRecorderState();
    state->track.reset(m_track->clone());
    state->ticks = m_ticks;
    state->milliseconds = m_milliseconds;
    state->timeMark = m_timeMark;
    state->lastX = m_lastX;
    state->lastY = m_lastY;
    state->recording = m_recording;
    return state;
}

void DrawingRecorder::restoreRecorderState(const DrawingRecorderState* state) {
    if (!state) return;
    // The restored track may end under other settings than those last written, so the next stroke
    // writes them all again.
    forgetWrittenSettings();
    m_track->clear();
    m_submitBytes.clear();
    if (state->track) m_track->copyContents(state->track.get());
    m_ticks = state->ticks;
    m_milliseconds = state->milliseconds;
    m_timeMark = state->timeMark;
    m_lastX = state->lastX;
    m_lastY = state->lastY;
    m_recording = state->recording;
}

std::vector<char>& DrawingRecorder::getDrawingForSubmit() {
    const auto* bytes = reinterpret_cast<const char*>(m_track->getBuffer());
    m_submitBytes.assign(bytes, bytes + m_track->getSize());
    return m_submitBytes;
}

bool DrawingRecorder::hasDrawingContent() const {
    return m_track->getSize() > 0;
}

// With 64 KB the fraction reaches 1.0 at 65504 bytes, 32 short of the full 65536.
float DrawingRecorder::getUsagePercentage() const {
    return static_cast<float>(m_track->getSize()) / (m_capacity - kUsageReserveBytes);
}

// Raises only the limit used by getUsagePercentage; the track itself is not touched.
void DrawingRecorder::increaseRecorderCapacity() {
    m_capacity += static_cast<float>(inkAllowanceBytes());
}

// Swaps in a new track without carrying over the recorded bytes. Returns true only if the
// requested size took effect: an out-of-range size, the current size and a failed allocation all
// give false.
bool DrawingRecorder::resizeBufferSizeFromConfig(int kilobytes) {
    if (kilobytes < 1 || kilobytes > kMaxInkKilobytes) return false;
    int bytes = kilobytes * 1024;
    if (static_cast<float>(bytes) == m_capacity) return false;
    try {
        // Allocated into a local first, so m_track still owns its old array if this throws.
        auto track = std::make_unique<ByteArray>(bytes);
        m_track = std::move(track);
        m_capacity = static_cast<float>(bytes);
        return true;
    } catch (const std::bad_alloc&) {
        GameConstants::SetInkMaxSize(kFallbackInkKilobytes);
        m_track = std::make_unique<ByteArray>(kFallbackInkKilobytes * 1024);
        m_capacity = static_cast<float>(kFallbackInkKilobytes * 1024);
        return false;
    }
}

// 100 ticks and 8 ms give 1.608 s. Long pauses count in full here, while the track holds at most
// 62 ticks (992 ms) for each.
double DrawingRecorder::getElapsedTime() const {
    return (static_cast<double>(m_ticks) * kMillisecondsPerTick + m_milliseconds) / 1000.0;
}
