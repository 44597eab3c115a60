#pragma once

#include <string>

class AppDidEnterBackgroundEvent;
class DrawingCommand;
class DrawingParser;
class DrawingRecorder;

// The autosaved drawing of a game: "ar-" + game id + "-" + number + ".bin" in the writable folder,
// holding the plain drawing track. The drawing board offers to resume it, and asks for its deletion
// once the drawing is sent. Here the game keeps the file itself: the track is written after every
// recorded pen up and when the app goes to the background (and by the drawing turn after an undo and
// at the send), through a temporary file that is renamed over the old one, so a killed game leaves a
// whole track.
class DrawingAutoRecovery {
public:
    DrawingAutoRecovery();
    ~DrawingAutoRecovery();
    DrawingAutoRecovery(const DrawingAutoRecovery&) = delete;
    DrawingAutoRecovery& operator=(const DrawingAutoRecovery&) = delete;

    void setDrawingRecorder(DrawingRecorder* recorder) { m_recorder = recorder; }
    void setDrawingId(const std::string& gameId, int number);
    void setDrawingId(const char* gameId, int number);

    // A parser loaded with the autosaved track, owned by the caller; null when there is none, or it
    // is empty or not a valid track (an invalid one is deleted).
    static DrawingParser* getDrawingTrack(const std::string& gameId, int number);
    static DrawingParser* getDrawingTrack(const char* gameId, int number);
    // Asks the host to delete the autosave.
    static void deleteAutosave(const std::string& gameId, int number);
    static void deleteAutosave(const char* gameId, int number);

    // The recorder's plain track into the file; false when there is nothing to write or it failed.
    bool saveAutosave();
    // After the recorder took a command: a pen up ends a stroke worth keeping.
    void onCommandRecorded(const DrawingCommand* command);
    void onAppDidEnterBackground(AppDidEnterBackgroundEvent* event);

    // Loads a recovered track into the recorder where it stopped: its bytes, its clock and its last
    // pen position, recording on. The parser is rewound for replaying onto the canvas.
    static bool resumeRecording(DrawingParser& parser, DrawingRecorder& recorder);

    // The file's full path; empty for a game id that is not a plain name (it holds "/", "\", ".."
    // or a NUL byte), which would put the file outside the writable folder.
    static std::string autosavePath(const std::string& gameId, int number);
    const std::string& getFileName() const { return m_fileName; }

private:
    DrawingRecorder* m_recorder = nullptr;
    std::string m_fileName;
};
