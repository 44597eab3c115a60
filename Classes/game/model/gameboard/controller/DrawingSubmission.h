#pragma once

#include <sys/time.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RevisionedSaver.h"

class DrawingArea;
class GameData;
class ServerBlob;

// The sending road of a finished drawing, run by the drawing turn's controller: a screenshot of the
// board, the game record advanced one turn, the player's own record updated, then the drawing track
// stored under the local player's drawing key against the revision of that slot's previous drawing.
// A store whose outcome is unknown is read back (the one saver's rules), so the drawing is stored
// once whatever the network does. Success shows the sent-drawing popup and saves the advanced record
// of the game the drawing was sent for; failure puts the record back as it was before the send.
class DrawingSubmission {
public:
    DrawingSubmission();
    ~DrawingSubmission();
    DrawingSubmission(const DrawingSubmission&) = delete;
    DrawingSubmission& operator=(const DrawingSubmission&) = delete;

    // The player confirmed the send: the canvas stops taking touches and the screenshot is asked for.
    // Ignored while this drawing is being sent.
    void Submit(DrawingArea* canvas, const timeval& drawingStartTime);
    // True from the confirmed send on, until Reset starts a new drawing.
    bool IsSending() const { return sending; }
    // A new drawing: forgets the last send (a reply still out is ignored).
    void Reset();
    // The screenshot ended (whatever its outcome): advances the record and stores the drawing.
    void onSaveScreenShotAfterDrawingCompleted(bool ok, const std::string& path);
    // The auto-recovery number of a game's drawing in the turn about to be sent.
    static int AutosaveNumber(const GameData& game);
    // After a sent drawing was stored: asks the server to spread it to strangers when the game allows.
    static void SpreadToStrangers(GameData* game);

private:
    struct Sent;

    void OnStored(const ServerBlob& stored);
    // The sent turn's kept drawing goes once the game record that moves the turn on can no longer be
    // lost with the process; until then a restart finds the drawing kept and offers it again.
    void ForgetKeptDrawingOnceTurnKept();
    void ForgetKeptDrawingsOfKeptTurns();
    void OnConflict();
    void OnGaveUp();
    // Puts the game record and its slot's drawing blob back as they were before the send.
    void RestoreRecord(GameData* game);
    void KeepAdvance(GameData* game);
    static void ReadRecord(GameData* game, const std::string& json);
    void ShowSentPopup();
    void SaveSentGame(GameData* game);
    // The send's game, found again by its key: a game deleted meanwhile is not touched.
    GameData* SentGame() const;
    void Finish();
    void TrackDone(GameData* game, const std::string& opponent);

    RevisionedSaver saver;
    // Lives as long as this submission: a screenshot that ends after the turn's controller is gone
    // finds it expired and does nothing.
    std::shared_ptr<const bool> alive = std::make_shared<const bool>(true);
    std::unique_ptr<Sent> sent;
    struct KeptDrawing {
        std::string gameKey;
        int number = 0;
        bool randomGame = false;
    };
    // Drawings stored whose game record is not kept yet, checked every frame.
    std::vector<KeptDrawing> keptDrawings;
    bool sending = false;
    timeval startTime = {0, 0};
    timeval endTime = {0, 0};
};
