/*
 * Turns a track of bytes back into timed GuessingCommand objects. setData first plays the whole
 * track with no output, which checks each record, then rewinds it; after that, step advances the
 * clock and appends the commands that are due. Reading alternates between a header, which sets
 * m_trackTime and m_pendingCode, and the payload of that pending record, so a record can wait
 * between the two over many frames. A record that cannot be read ends in fail, and step does
 * nothing until setData accepts a new track.
 */
#include "game/model/gameboard/processing/GuessingParser.h"

#include <boost/make_shared.hpp>
#include <cstring>

#include "game/model/gameboard/processing/DrawingTrackFormat.h"
#include "game/model/gameboard/processing/GuessingCommand.h"

using namespace DrawingTrackFormat;

namespace {

constexpr int kBufferBytes = 65536;
// Codes 12 to 15 carry nothing and replay as nothing.
constexpr int kFirstUnusedCode = 12;

// Bytes a fixed-size payload takes. Keep it in step with the reads in readPayload, which rely on
// this size having been checked. The two text codes return 0 here because readText checks their
// length itself.
uint32_t payloadSize(int code) {
    switch (code) {
        case GuessingCommand::MOVE:
        case GuessingCommand::SWAP:
        case GuessingCommand::BOMBED_TILE_LOCK:
        case GuessingCommand::BOMBED_SWAP_LOCK:
            return 2;
        case GuessingCommand::BOMB:
        case GuessingCommand::SHUFFLE:
            return 4;
        case GuessingCommand::VERSION:
            return 1;
        default:
            return 0;
    }
}

// Splits UTF-8 text into characters by their lead bytes; malformed text is split without error.
std::vector<std::string> splitCharacters(const std::string& text) {
    std::vector<std::string> characters;
    for (char c : text) {
        bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        // The bytes 41 C3 A9 give two characters: C3 has the top bits 11 and starts one, A9 has 10
        // and joins it. A continuation byte at the very start has nothing to join and becomes a
        // character of its own.
        if (continuation && !characters.empty()) {
            characters.back() += c;
        } else {
            characters.emplace_back(1, c);
        }
    }
    return characters;
}

}  // namespace

GuessingParser::GuessingParser() : m_pendingCode(kNoPendingCode), m_data(kBufferBytes) {}

GuessingParser::~GuessingParser() = default;

void GuessingParser::setData(const std::vector<char>& blob) {
    m_valid = false;
    if (blob.empty()) return;
    m_data.clear();
    m_data.setData(blob);
    rewind();
    m_valid = true;
    m_recordBudget = kUnlimitedRecords;
    // The dry run ignores the clock and builds no commands, yet consumes the same bytes as a real
    // replay. A broken record is therefore found before the first command is handed out.
    play(nullptr, true);
    rewind();
    // rewind has just set m_playing to true, so a track that failed the dry run must be switched
    // off again here.
    m_playing = m_valid;
}

void GuessingParser::rewind() {
    m_data.setPosition(0);
    m_clock = 0;
    m_milliseconds = 0;
    m_trackTime = 0;
    m_pendingCode = kNoPendingCode;
    m_playing = true;
}

void GuessingParser::step(float dt, Commands& out, bool fastForward, uint32_t recordBudget) {
    if (!m_playing || !m_valid) return;
    m_recordBudget = recordBudget;
    m_stepRecords = 0;
    advanceClock(dt, m_clock, m_milliseconds);
    // An action is due only when the clock has passed its time; at equality it still waits.
    if (!fastForward && m_clock <= m_trackTime) return;
    play(&out, fastForward);
}

void GuessingParser::play(Commands* out, bool fastForward) {
    while (m_playing) {
        if (m_pendingCode == kNoPendingCode) {
            if (m_data.bytesAvailable() == 0) {
                m_playing = false;
                return;
            }
            if (!readHeader()) return;
        } else {
            // The budget counts payloads, not headers. A fast-forward over 3000 records with a
            // budget of 1024 takes three steps of 1024, 1024 and 952; the record already announced
            // stays in m_pendingCode in between.
            if (m_stepRecords >= m_recordBudget) return;
            ++m_stepRecords;
            processPending(out);
        }
        // At normal speed this ends the step after each header, since the new time is not before
        // the clock. A header read at 10 with delta 3 is due at 13 and runs at 14 or later; even
        // with delta 0 the record waits for a later tick.
        if (!fastForward && m_clock <= m_trackTime) return;
    }
}

void GuessingParser::fail() {
    m_valid = false;
    m_playing = false;
    m_pendingCode = kNoPendingCode;
}

bool GuessingParser::readHeader() {
    int header = m_data.readUnsignedByte();
    int timeCode = header & kTimeCodeMask;
    uint32_t extension = timeCode == kTimeU8 ? 1 : timeCode == kTimeU16 ? 2 : timeCode == kTimeU24 ? 3 : 0;
    // The extension bytes are checked before they are read; the header byte itself is covered by
    // the check in play.
    if (timeCode > kTimeNone || m_data.bytesAvailable() < extension) {
        fail();
        return false;
    }
    uint32_t delta = 0;
    switch (timeCode) {
        case kTimeU8:
            delta = static_cast<uint32_t>(m_data.readUnsignedByte());
            break;
        case kTimeU16:
            delta = static_cast<uint32_t>(m_data.readUnsignedShort());
            break;
        case kTimeU24: {
            // A high byte of 1 followed by a short of 2 gives 65536 + 2 = 65538.
            uint32_t high = static_cast<uint32_t>(m_data.readUnsignedByte());
            delta = (high << 16) | static_cast<uint32_t>(m_data.readUnsignedShort());
            break;
        }
        default:
            break;  // no delay
    }
    // Counted from the clock at which the header is read, so replay never runs ahead.
    m_trackTime = m_clock + delta;
    m_pendingCode = static_cast<uint32_t>(header) >> kCodeShift;
    return true;
}

void GuessingParser::processPending(Commands* out) {
    int code = static_cast<int>(m_pendingCode);
    // Cleared before the payload is read, so that play goes on to the next header, also after an
    // unused code.
    m_pendingCode = kNoPendingCode;
    if (code >= kFirstUnusedCode) return;
    boost::shared_ptr<GuessingCommand> command;
    if (out)
        command =
            boost::make_shared<GuessingCommand>(code == GuessingCommand::SWAP ? GuessingCommand::MOVE : code);
    // The original code decides the payload, although a swap is handed out as a move. With no
    // output the command is null and the bytes are only skipped; a command whose payload fails is
    // dropped.
    if (!readPayload(code, command.get())) {
        fail();
        return;
    }
    if (command) out->push_back(std::move(command));
}

bool GuessingParser::readText(std::string* text) {
    uint32_t available = m_data.bytesAvailable();
    uint32_t limit = available < kMaxTextBytes ? available : kMaxTextBytes;
    const unsigned char* start = m_data.getBuffer() + m_data.getPosition();
    const void* end = std::memchr(start, 0, limit);
    uint32_t length = 0;
    uint32_t consumed = 0;
    // For "AB" and its 0 byte the length is 2 but 3 bytes are consumed, so the next header is read
    // from behind the terminator.
    if (end) {
        length = static_cast<uint32_t>(static_cast<const unsigned char*>(end) - start);
        consumed = length + 1;
    } else if (available >= kMaxTextBytes) {
        // Other clients stop at the limit and leave the rest of the text for the next record.
        length = kMaxTextBytes;
        consumed = kMaxTextBytes;
    } else {
        // Fewer bytes than the limit are left and none of them is 0, so the text runs off the end
        // of the track.
        return false;
    }
    if (text) text->assign(reinterpret_cast<const char*>(start), length);
    m_data.setPosition(m_data.getPosition() + consumed);
    return true;
}

bool GuessingParser::readPayload(int code, GuessingCommand* command) {
    if (code == GuessingCommand::SET_TILES) return readText(command ? &command->tiles : nullptr);
    if (code == GuessingCommand::NEW_TILES) {
        std::string text;
        if (!readText(&text)) return false;
        if (command) command->characters = splitCharacters(text);
        return true;
    }
    if (m_data.bytesAvailable() < payloadSize(code)) return false;
    switch (code) {
        case GuessingCommand::MOVE:
        case GuessingCommand::SWAP:
        case GuessingCommand::BOMBED_TILE_LOCK:
        case GuessingCommand::BOMBED_SWAP_LOCK: {
            int first = m_data.readByte();
            int second = m_data.readByte();
            if (command) {
                command->firstTileId = first;
                command->secondTileId = second;
            }
            break;
        }
        case GuessingCommand::BOMB: {
            auto mask = static_cast<int>(m_data.readUnsignedInt());
            if (command) command->bombMask = mask;
            break;
        }
        case GuessingCommand::SHUFFLE: {
            auto seed = static_cast<int>(m_data.readUnsignedInt());
            if (command) command->shuffleSeed = seed;
            break;
        }
        case GuessingCommand::VERSION:
            // The byte is only skipped to reach the next record; its value reaches neither the
            // command nor the parser.
            m_data.readUnsignedByte();
            break;
        default:
            break;  // recall, give up and drawing finished carry no payload
    }
    return true;
}
