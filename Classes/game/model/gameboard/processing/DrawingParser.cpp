#include "game/model/gameboard/processing/DrawingParser.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Helpers/TRQJsonObject.h"
#include "Helpers/TRQZlibUtil.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/model/gameboard/processing/DrawingTrackFormat.h"
#include "game/view/drawingtools/DrawingToolSize.h"

using namespace DrawingTrackFormat;

namespace {

// Payload bytes of the fixed-size commands; the word block has its own layout.
uint32_t payloadSize(uint32_t code) {
    switch (code) {
        case DRAWING_SIZE:
        case PEN_SIZE:
        case MOVE_16:
            return 4;
        case PEN_COLOR:
        case MOVE_8:
        case CANVAS_COLOR:
            return 2;
        case MOVE_4:
        case VERSION:
        case WORD_DIFFICULTY:
        case TOOL:
            return 1;
        default:
            return 0;
    }
}

bool isMove(uint32_t code) {
    return code == MOVE_4 || code == MOVE_8 || code == MOVE_16;
}

int signedNibble(int nibble) {
    return nibble >= 8 ? nibble - 16 : nibble;
}

// Positions wrap like the 32-bit integers other clients keep them in.
int wrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// A blob that starts as gzip data but does not inflate (damaged, or unpacking past the longest track
// taken) is no plain track either: its first byte has the invalid time code 15.
bool isGzip(const std::vector<char>& blob) {
    return blob.size() >= 2 && static_cast<unsigned char>(blob[0]) == 0x1F &&
           static_cast<unsigned char>(blob[1]) == 0x8B;
}

// Work units of a record, over the one every record costs: a stroke's start and end make the canvas
// draw a dot and composite the stroke, a clear or a new canvas size redraws the whole canvas.
constexpr uint32_t kStrokeEdgeWork = 1;
constexpr uint32_t kWholeCanvasWork = 64;
// A move costs one unit more for each sixteenth of the canvas extent it runs; the tools that stamp
// a brush along the stroke (texture brush 3, scatter 12) draw many times over as much per length.
constexpr float kMoveWorkPerExtent = 16.0f;
constexpr float kStampMoveWorkPerExtent = 400.0f;
constexpr int kTextureBrushTool = 3;
constexpr int kScatterTool = 12;

}  // namespace

DrawingParser::DrawingParser()
    : m_pendingCode(kNoPendingCode),
      m_data(std::make_unique<ByteArray>(DrawingRecorder::inkAllowanceBytes())),
      m_metadata(boost::make_shared<TRQJsonObject>()) {}

DrawingParser::~DrawingParser() = default;

void DrawingParser::setData(const std::vector<char>& blob) {
    m_valid = false;
    if (blob.empty()) return;
    forgetTrack();
    if (!load(blob)) {
        m_data->clear();
        rewind();
        m_failed = true;
        return;
    }
    rewind();
    m_valid = true;
    m_workBudget = kUnlimitedWork;
    play(nullptr, true);
    m_trackCommandCount = m_commandCount;
    rewind();
    m_failed = !m_valid;
}

// What the previous track filled in must not leak into this one.
void DrawingParser::forgetTrack() {
    m_data->clear();
    m_word.clear();
    m_category.clear();
    m_difficulty = 0;
    m_difficultyClass = 0;
    m_drawingWidth = 0;
    m_drawingHeight = 0;
    m_failed = false;
}

// Inflating stops past the longest track taken, so a small blob cannot unpack into gigabytes.
bool DrawingParser::load(const std::vector<char>& blob) {
    char* inflated = nullptr;
    int inflatedSize = 0;
    if (TRQZlibUtil::inflateData(blob.data(), static_cast<int>(blob.size()), &inflated, inflatedSize,
                                 static_cast<int>(kMaxTrackBytes))) {
        m_data->setData(inflated, inflatedSize);
        std::free(inflated);
        return true;
    }
    if (isGzip(blob) || blob.size() > kMaxTrackBytes) return false;
    m_data->setData(blob);
    return true;
}

void DrawingParser::rewind() {
    m_trackTime = 0;
    m_clock = 0;
    m_milliseconds = 0;
    m_penX = 0;
    m_penY = 0;
    m_placedX = 0;
    m_placedY = 0;
    m_toolId = kFirstTool;
    m_eraserOn = false;
    m_pendingCode = kNoPendingCode;
    m_penDown = false;
    // Every pass reads the word block in the form the track itself selects, as the pre-scan did.
    m_formatVersion = 0;
    m_data->setPosition(0);
    m_playing = true;
    m_commandCount = 0;
}

void DrawingParser::reset() {
    rewind();
}

double DrawingParser::getDrawingTimeInMS() {
    if (!m_valid || m_data->getSize() == 0) return 0;
    reset();
    m_workBudget = kUnlimitedWork;
    play(nullptr, true);
    double milliseconds = static_cast<double>(m_trackTime) * kMillisecondsPerTick;
    reset();
    return milliseconds;
}

void DrawingParser::step(float dt, Commands& out, bool fastForward, uint32_t workBudget) {
    m_stepWork = 0;
    m_workBudget = workBudget;
    if (m_failed && m_playing && !m_valid) {
        out.push_back(makeCommand(&out, DrawingCommand::DRAWING_ERROR));
        m_playing = false;
        return;
    }
    if (!m_playing || !m_valid) return;
    advanceClock(dt, m_clock, m_milliseconds);
    if (!fastForward && m_clock <= m_trackTime) return;
    if (fastForward && m_trackCommandCount > m_commandCount) {
        // Everything left that the budget allows comes now (every command costs at least one unit):
        // room for it at once, not piece by piece.
        const size_t due = std::min<size_t>(m_trackCommandCount - m_commandCount, workBudget);
        out.reserve(out.size() + due);
        DrawingCommandPool::prefault(out.data() + out.size(), out.data() + out.capacity());
        m_commands.expect(due);
    }
    play(&out, fastForward);
    m_commands.expect(0);
}

boost::shared_ptr<DrawingCommand> DrawingParser::makeCommand(Commands* out, uint32_t type) {
    ++m_commandCount;
    return out ? m_commands.make(type) : nullptr;
}

void DrawingParser::play(Commands* out, bool fastForward) {
    while (m_playing) {
        if (m_pendingCode != kNoPendingCode && m_stepWork >= m_workBudget) return;
        if (m_pendingCode == TRASH) {
            // A trash always ends its step, so the board shows it before what follows.
            processPending(out);
            if (!fastForward) return;
        } else if (m_pendingCode == kNoPendingCode) {
            if (m_data->bytesAvailable() > 0) {
                if (!readHeader(out)) return;
            } else {
                ++m_stepWork;
                auto end = makeCommand(out, DrawingCommand::END_OF_TRACK);
                if (out) out->push_back(std::move(end));
                m_playing = false;
            }
        } else {
            processPending(out);
        }
        if (!fastForward && m_clock <= m_trackTime) return;
    }
}

bool DrawingParser::readHeader(Commands* out) {
    int header = m_data->readUnsignedByte();
    uint32_t code = static_cast<uint32_t>(header) >> kCodeShift;
    int timeCode = header & kTimeCodeMask;
    uint32_t delta = 0;
    uint32_t extension = timeCode == kTimeU8 ? 1 : timeCode == kTimeU16 ? 2 : timeCode == kTimeU24 ? 3 : 0;
    if (timeCode > kTimeNone) {
        m_valid = false;
        m_playing = false;
        return false;
    }
    if (m_data->bytesAvailable() < extension) {
        failTruncated(out);
        return false;
    }
    switch (timeCode) {
        case kTimeU8:
            delta = static_cast<uint32_t>(m_data->readUnsignedByte());
            break;
        case kTimeU16:
            delta = static_cast<uint32_t>(m_data->readUnsignedShort());
            break;
        case kTimeU24: {
            uint32_t high = static_cast<uint32_t>(m_data->readUnsignedByte());
            delta = (high << 16) | static_cast<uint32_t>(m_data->readUnsignedShort());
            break;
        }
        default:
            delta = 1;
            break;
    }
    m_trackTime += delta;
    m_pendingCode = code;
    return true;
}

void DrawingParser::failTruncated(Commands* out) {
    m_failed = true;
    m_valid = false;
    m_playing = false;
    m_pendingCode = kNoPendingCode;
    auto error = makeCommand(out, DrawingCommand::DRAWING_ERROR);
    if (out) out->push_back(std::move(error));
}

void DrawingParser::processPending(Commands* out) {
    uint32_t code = m_pendingCode;
    m_pendingCode = kNoPendingCode;
    m_stepWork += workOf(code);
    // Moves while the pen is up only move it; the word difficulty is consumed silently.
    bool emits = code != WORD_DIFFICULTY && (!isMove(code) || m_penDown);
    boost::shared_ptr<DrawingCommand> command;
    if (emits) command = makeCommand(out, isMove(code) ? DrawingCommand::PEN_MOVE : code);
    if (!readPayload(code, command.get())) {
        failTruncated(out);
        return;
    }
    if (command) out->push_back(std::move(command));
}

bool DrawingParser::readPayload(uint32_t code, DrawingCommand* command) {
    if (code == WORD) return readWordBlock(command);
    if (m_data->bytesAvailable() < payloadSize(code)) return false;
    if (isMove(code)) return readMove(code, command);
    switch (code) {
        case DRAWING_SIZE:
            m_drawingWidth = static_cast<float>(m_data->readShort());
            m_drawingHeight = static_cast<float>(m_data->readShort());
            if (command) {
                command->canvasWidth = m_drawingWidth;
                command->canvasHeight = m_drawingHeight;
            }
            break;
        case PEN_SIZE: {
            int size = DrawingToolSize::getMappedToolSize(m_data->readUnsignedInt());
            if (command) command->penSize = size;
            break;
        }
        case PEN_COLOR:
        case CANVAS_COLOR: {
            auto color = static_cast<uint32_t>(m_data->readUnsignedShort());
            if (command) command->color = color;
            break;
        }
        case PEN_DOWN:
            m_penDown = true;
            placeCommand(command);
            break;
        case PEN_UP:
            m_penDown = false;
            break;
        case VERSION:
            m_formatVersion = static_cast<uint8_t>(m_data->readUnsignedByte());
            if (command) command->formatVersion = m_formatVersion;
            break;
        case WORD_DIFFICULTY:
            m_data->readUnsignedByte();
            break;
        case TOOL: {
            int toolId = m_data->readUnsignedByte();
            m_toolId = toolId;
            if (command) command->toolId = toolId;
            break;
        }
        case ERASER_ON:
        case PEN_ON:
            m_eraserOn = code == ERASER_ON;
            break;
        default:
            break;  // trash carries no payload
    }
    return true;
}

bool DrawingParser::readMove(uint32_t code, DrawingCommand* command) {
    int dx = 0;
    int dy = 0;
    if (code == MOVE_4) {
        int packed = m_data->readUnsignedByte();
        dx = signedNibble(packed >> 4);
        dy = signedNibble(packed & 0xF);
    } else if (code == MOVE_8) {
        dx = m_data->readByte();
        dy = m_data->readByte();
    } else {
        dx = m_data->readShort();
        dy = m_data->readShort();
    }
    m_penX = wrappingAdd(m_penX, dx);
    m_penY = wrappingAdd(m_penY, dy);
    placeCommand(command);
    return true;
}

void DrawingParser::placeCommand(DrawingCommand* command) {
    const float width = reachExtent(m_drawingWidth);
    const float height = reachExtent(m_drawingHeight);
    const float x = heldCoordinate(m_penX, width);
    const float y = heldCoordinate(m_penY, height);
    if (command && command->type == DrawingCommand::PEN_MOVE) {
        // The canvas size may have changed since the last point: both ends are held in today's box.
        const float fromX = std::clamp(m_placedX, -kReachExtents * width, (kReachExtents + 1) * width);
        const float fromY = std::clamp(m_placedY, -kReachExtents * height, (kReachExtents + 1) * height);
        const float length = std::hypot((x - fromX) / width, (y - fromY) / height);
        m_stepWork +=
            static_cast<uint32_t>((stamping() ? kStampMoveWorkPerExtent : kMoveWorkPerExtent) * length);
    }
    m_placedX = x;
    m_placedY = y;
    if (!command) return;
    command->x = x;
    command->y = y;
}

// With the eraser on, every tool draws plain lines.
bool DrawingParser::stamping() const {
    return !m_eraserOn && (m_toolId == kTextureBrushTool || m_toolId == kScatterTool);
}

// The board scales each axis by the author's canvas when its size is positive, and draws the points
// unscaled otherwise.
float DrawingParser::reachExtent(float side) const {
    const bool usable = m_drawingWidth > 0 && m_drawingHeight > 0;
    return usable ? side : kUnscaledExtent;
}

float DrawingParser::heldCoordinate(int value, float extent) {
    return std::clamp(static_cast<float>(value), -kReachExtents * extent, (kReachExtents + 1) * extent);
}

uint32_t DrawingParser::workOf(uint32_t code) const {
    switch (code) {
        case PEN_DOWN:
        case PEN_UP:
            return 1 + kStrokeEdgeWork;
        case TRASH:
        case CANVAS_COLOR:
        case DRAWING_SIZE:
            return 1 + kWholeCanvasWork;
        default:
            return 1;
    }
}

bool DrawingParser::readTerminatedText(std::string* text) {
    uint32_t available = m_data->bytesAvailable();
    const unsigned char* start = m_data->getBuffer() + m_data->getPosition();
    const void* end = std::memchr(start, 0, available);
    if (!end) return false;
    auto length = static_cast<uint32_t>(static_cast<const unsigned char*>(end) - start);
    if (text) text->assign(reinterpret_cast<const char*>(start), length);
    m_data->setPosition(m_data->getPosition() + length + 1);
    return true;
}

bool DrawingParser::readWordBlock(DrawingCommand* command) {
    if (m_formatVersion <= 1) {
        if (!readTerminatedText(&m_word)) return false;
    } else {
        if (m_data->bytesAvailable() < 2) return false;
        int subVersion = m_data->readUnsignedByte();
        uint32_t categoryLength = static_cast<uint8_t>(~m_data->readUnsignedByte());
        if (m_data->bytesAvailable() < categoryLength + 2) return false;
        m_category.assign(reinterpret_cast<const char*>(m_data->getBuffer() + m_data->getPosition()),
                          categoryLength);
        m_data->setPosition(m_data->getPosition() + categoryLength);
        m_difficultyClass = static_cast<uint8_t>(~m_data->readUnsignedByte());
        m_difficulty = static_cast<uint8_t>(~m_data->readUnsignedByte());
        if (!readTerminatedText(&m_word)) return false;
        if (subVersion == kWordBlockSubVersion) {
            if (m_data->bytesAvailable() < 1) return false;
            m_data->readUnsignedByte();
            if (!readTerminatedText(nullptr)) return false;
            if (m_data->bytesAvailable() < 2) return false;
            m_data->readUnsignedShort();
        }
    }
    if (command) command->word = m_word;
    return true;
}

double DrawingParser::getMetaNumber(const char* key) const {
    return key ? m_metadata->getNumber(key) : 0.0;
}

std::string DrawingParser::getMetaString(const char* key) const {
    return key ? m_metadata->getString(key) : std::string();
}
