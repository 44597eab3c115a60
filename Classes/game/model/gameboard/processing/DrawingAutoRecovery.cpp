/*
 * Carries a drawing in progress over a restart of the game. While drawing, setDrawingId fixes the
 * file path and a pen up or the background event calls saveAutosave, which writes the recorder's
 * track there; without a recorder and a path it saves nothing. Later getDrawingTrack loads and
 * checks the file by the same id and number, and resumeRecording moves the parsed track into a
 * recorder. The recorder is only borrowed, so it must outlive its use here.
 */
#include "game/model/gameboard/processing/DrawingAutoRecovery.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "AppDidEnterBackgroundEvent.h"
#include "EventManager.h"
#include "Helpers/FileManager.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "base/Log.h"
#include "game/model/gameboard/history/DrawingRecorderState.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "platform/FileUtils.h"

namespace {

constexpr int kPenUp = 5;
constexpr int kPenDown = 4;

std::string fromCString(const char* text) {
    return text ? std::string(text) : std::string();
}

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the string
// would end before it. An empty id passes.
bool isPlainName(const std::string& id) {
    return id.find_first_of(std::string("/\\\0", 3)) == std::string::npos &&
           id.find("..") == std::string::npos;
}

}  // namespace

DrawingAutoRecovery::DrawingAutoRecovery() {
    EventManager::GetInstance()->RegisterForEvent(this, &DrawingAutoRecovery::onAppDidEnterBackground);
}

// Names the same object and method as the constructor's registration, so the event manager keeps
// no pointer to a destroyed object.
DrawingAutoRecovery::~DrawingAutoRecovery() {
    EventManager::GetInstance()->UnRegisterForEvent(this, &DrawingAutoRecovery::onAppDidEnterBackground);
}

void DrawingAutoRecovery::onAppDidEnterBackground(AppDidEnterBackgroundEvent*) {
    saveAutosave();
}

std::string DrawingAutoRecovery::autosavePath(const std::string& gameId, int number) {
    if (!isPlainName(gameId)) {
        cocos2d::log(
            "DrawingAutoRecovery: game id of %zu bytes is not a plain file name; no autosave is touched",
            gameId.size());
        return std::string();
    }
    // Id "abc" with number 2 gives "ar-abc-2.bin" in the writable folder.
    return cocos2d::FileUtils::getInstance()->getWritablePath() + "ar-" + gameId + "-" +
           std::to_string(number) + ".bin";
}

void DrawingAutoRecovery::setDrawingId(const std::string& gameId, int number) {
    // A refused id leaves the name empty, which also turns saveAutosave off.
    m_fileName = autosavePath(gameId, number);
}

void DrawingAutoRecovery::setDrawingId(const char* gameId, int number) {
    setDrawingId(fromCString(gameId), number);
}

DrawingParser* DrawingAutoRecovery::getDrawingTrack(const std::string& gameId, int number) {
    const std::string path = autosavePath(gameId, number);
    if (path.empty() || !FileManager::checkFileExist(path.c_str())) return nullptr;
    std::vector<char> bytes;
    // A file that cannot be read or is empty is left on disk; just one that loads but fails the
    // parser's check is deleted below.
    if (!FileManager::loadFile(path.c_str(), bytes) || bytes.empty()) return nullptr;
    auto parser = std::make_unique<DrawingParser>();
    // setData scans the whole track once, so getIsValid speaks for every record and not just the
    // first.
    parser->setData(bytes);
    if (parser->getIsValid()) return parser.release();
    TRQBridgeGameToApp::getBridge()->deleteFromDiskAsync(path.c_str());
    return nullptr;
}

DrawingParser* DrawingAutoRecovery::getDrawingTrack(const char* gameId, int number) {
    return getDrawingTrack(fromCString(gameId), number);
}

void DrawingAutoRecovery::deleteAutosave(const std::string& gameId, int number) {
    const std::string path = autosavePath(gameId, number);
    if (!path.empty()) TRQBridgeGameToApp::getBridge()->deleteFromDiskAsync(path.c_str());
}

void DrawingAutoRecovery::deleteAutosave(const char* gameId, int number) {
    deleteAutosave(fromCString(gameId), number);
}

bool DrawingAutoRecovery::saveAutosave() {
    if (!m_recorder || m_fileName.empty() || !m_recorder->hasDrawingContent()) return false;
    const std::vector<char>& track = m_recorder->getDrawingForSubmit();
    const std::string temporary = m_fileName + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(track.data(), static_cast<std::streamsize>(track.size()));
        // Closing flushes the last buffered bytes, so a write that fails this late still shows in
        // the stream state before the rename.
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // The rename replaces the old track at once: a reader sees the old file or the new one, whole.
    return std::rename(temporary.c_str(), m_fileName.c_str()) == 0;
}

void DrawingAutoRecovery::onCommandRecorded(const DrawingCommand* command) {
    if (command && command->type == kPenUp) saveAutosave();
}

bool DrawingAutoRecovery::resumeRecording(DrawingParser& parser, DrawingRecorder& recorder) {
    if (!parser.getIsValid()) return false;
    // The parser may have been played partway; the pass below has to start at the first record.
    parser.reset();
    DrawingParser::Commands commands;
    parser.step(0, commands, true);
    DrawingRecorderState state;
    for (const auto& command : commands) {
        // Other commands leave x and y at 0, so taking them would send the last position to the
        // origin.
        if (command->type != kPenDown && command->type != DrawingCommand::PEN_MOVE) continue;
        state.lastX = static_cast<int>(command->x);
        state.lastY = static_cast<int>(command->y);
    }
    // The clock goes on from the track's end: its next record counts the time since the resume.
    state.ticks = state.timeMark = parser.getTrackTime();
    // The recorder gets its own copy of the bytes, since the parser still needs its data for the
    // replay.
    state.track.reset(parser.getData().clone());
    // The recorder writes on at its cursor: after the recovered bytes.
    state.track->setPosition(state.track->getSize());
    state.recording = true;
    recorder.restoreRecorderState(&state);
    // Comes after getTrackTime, because rewinding sets the track time back to 0.
    parser.reset();
    return true;
}
