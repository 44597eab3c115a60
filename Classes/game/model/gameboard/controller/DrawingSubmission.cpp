/*
 * Sends a finished drawing to the server and moves its game on by one turn. Submit locks the
 * canvas and takes a screenshot; its callback snapshots the game, advances the turn locally and
 * hands the drawing to the saver. The saver's answer then either confirms the turn, which is saved
 * and announced, or puts the record back as it was. Sent holds what those answers need and lives
 * until Finish. The sending flag outlasts Finish, so one object sends one drawing until Reset.
 * Auto-recovery files are deleted only once the game's change counts as kept.
 */
#include "game/model/gameboard/controller/DrawingSubmission.h"

#include <rapidjson/document.h>

#include <utility>
#include <vector>

#include "Game.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "KDEventsManager.h"
#include "LocalizationManager.h"
#include "ServerBlob.h"
#include "SocialShareHelper.h"
#include "Spinner.h"
#include "UserManager.h"
#include "Util.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/processing/DrawingAutoRecovery.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/panels/SentDrawingPopup.h"

namespace {

constexpr const char* kRandomBucket = "virus";

// Null while the registry holds no board, so each caller tests the result.
GameboardModel* gameboard() {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return nullptr;
    return registry->get<GameboardModel>(Model::GAMEBOARD);
}

GameData* activeRandomGame() {
    return VirusGameManager::GetInstance()->GetActiveVGameData();
}

// The saver and the game's slot each own a blob of their own, hence a real copy; null stays null.
std::unique_ptr<ServerBlob> copyOf(const ServerBlob* blob) {
    return blob ? std::make_unique<ServerBlob>(*blob) : nullptr;
}

void updateOwnRecord() {
    UserManager* users = UserManager::GetInstance();
    if (UserData* own = users->GetLocalUserData()) {
        GameboardModel* model = gameboard();
        own->RecordWordDrawn(model ? model->getWord().c_str() : "");
        own->IncrementTurnCounter();
    }
    users->SaveLocalUser();
}

// The microsecond part may be negative: from 10 s 900000 us to 12 s 100000 us gives 2000 - 800 =
// 1200.
long long millisecondsBetween(const timeval& from, const timeval& to) {
    return static_cast<long long>((to.tv_sec - from.tv_sec) * 1000.0 + (to.tv_usec - from.tv_usec) * 0.001);
}

}  // namespace

// What one send is about: the game it was for, the record as it was before the send, the drawing's
// auto-recovery file.
struct DrawingSubmission::Sent {
    // The game is looked up again by this key when the answer comes, since the object may have
    // been replaced or dropped by then.
    std::string gameKey;
    bool randomGame = false;
    std::string recordBefore;
    std::string recordAfter;
    // Compared with the game's turn count on success to notice that a reload has undone the
    // advance.
    int32_t turnsAfter = 0;
    std::unique_ptr<ServerBlob> slotBlobBefore;
    // Read before the turn advances, because the auto-recovery file is numbered by the turn in
    // which it was drawn.
    int autosaveNumber = 0;
    size_t trackLength = 0;
    uint32_t saveStartTime = 0;
};

// The three callbacks are the possible endings of a send: stored, conflict and given up. Each of
// them ends in Finish.
DrawingSubmission::DrawingSubmission()
    : saver(RevisionedSaver::Owner{[this](const ServerBlob& stored) { OnStored(stored); },
                                   [this](const ServerBlob&) { OnConflict(); }, [this] { OnGaveUp(); }}) {}

DrawingSubmission::~DrawingSubmission() {
    // Scheduled only while a kept drawing waits.
    if (!keptDrawings.empty()) cocos2d::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

int DrawingSubmission::AutosaveNumber(const GameData& game) {
    return game.GetTotalTurns();
}

void DrawingSubmission::Submit(DrawingArea* canvas, const timeval& drawingStartTime) {
    // A second tap, or a call after the send has ended, is ignored until Reset clears the flag.
    if (sending) return;
    sending = true;
    startTime = drawingStartTime;
    // Taken before the screenshot, so that the time for it does not count as drawing time.
    gettimeofday(&endTime, nullptr);
    if (canvas) {
        // A trash still tearing the page is part of what the player sends.
        canvas->finishPageTear();
        // No stroke may be added between the screenshot and the moment the track is read in the
        // callback.
        canvas->setIsInteractive(false);
    }
    SocialShareHelper::SaveScreenShot(
        [this, token = std::weak_ptr<const bool>(alive)](bool ok, const std::string& path) {
            // The token expires together with this object; testing it first keeps a late
            // screenshot from calling into a destroyed submission.
            if (token.expired()) return;
            onSaveScreenShotAfterDrawingCompleted(ok, path);
        });
}

// Both arguments are ignored: a failed screenshot does not hold up the drawing.
void DrawingSubmission::onSaveScreenShotAfterDrawingCompleted(bool, const std::string&) {
    GameboardModel* model = gameboard();
    DrawingRecorder* recorder = model ? model->getDrawingRecorder() : nullptr;
    GameData* randomGame = activeRandomGame();
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    if (!game) game = randomGame;
    if (!recorder || !recorder->hasDrawingContent() || !game) {
        // Nothing was sent or changed yet, so a later Submit is let through.
        sending = false;
        return;
    }
    const std::vector<char>& track = recorder->getDrawingForSubmit();
    sent = std::make_unique<Sent>();
    sent->gameKey = game->GetGameKey();
    sent->randomGame = randomGame != nullptr;
    // The snapshot must be complete before the calls below change the game; recordBefore and
    // slotBlobBefore are what RestoreRecord puts back.
    sent->recordBefore = game->ToJson();
    sent->slotBlobBefore = copyOf(game->GetLocalUser()->drawingBlob.get());
    sent->autosaveNumber = AutosaveNumber(*game);
    sent->trackLength = track.size();

    // The turn advances before the server has answered. OnStored makes that lasting, while
    // OnConflict and OnGaveUp take it back.
    game->OnDrawTimeElapsed(recorder->getElapsedTime());
    game->OnPlayerDrew();
    game->OnCurrentPlayerSavedDrawing();
    game->AdvanceTurn();
    sent->recordAfter = game->ToJson();
    sent->turnsAfter = game->GetTotalTurns();
    updateOwnRecord();
    sent->saveStartTime = Util::GetElapsedTimeSinceLaunch();
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString("server_status.save_drawing"), false);

    GameData::User* slot = game->GetLocalUser();
    auto blob =
        std::make_unique<ServerBlob>(game->GetLocalPlayerDrawingKey(), sent->randomGame ? kRandomBucket : "");
    blob->SetData(track.data(), static_cast<int>(track.size()));
    // The new blob builds on the revision of the one it replaces, or on 0 for an empty slot.
    blob->SetRevision(slot->drawingBlob ? slot->drawingBlob->GetRevision() : 0);
    saver.Save(copyOf(blob.get()));
    slot->drawingBlob = std::move(blob);
    // The opponent is whichever user is not the local slot: if the local player is user 1, the id
    // of user 2 is logged.
    TrackDone(game,
              std::to_string(slot == &game->GetUser(1) ? game->GetUser(2).UserID : game->GetUser(1).UserID));
}

void DrawingSubmission::TrackDone(GameData* game, const std::string& opponent) {
    const std::string milliseconds = std::to_string(millisecondsBetween(startTime, endTime));
    XTracker::GetTracker()->LogCount(
        "yon_qst", "game_draw", "done", game->GetGameKey().c_str(), milliseconds.c_str(), opponent.c_str(),
        static_cast<int>(game->GetCurrentStreak()), nullptr, game->GetIsRandom() ? "random" : "friends");
}

// Looks among the regular games first, then at the active random game. Null means the game is
// gone, and the callers then skip its part.
GameData* DrawingSubmission::SentGame() const {
    if (!sent) return nullptr;
    if (GameData* game = GameDataManager::GetInstance()->GetGameData(sent->gameKey)) return game;
    GameData* randomGame = activeRandomGame();
    return randomGame && randomGame->GetGameKey() == sent->gameKey ? randomGame : nullptr;
}

void DrawingSubmission::OnStored(const ServerBlob& stored) {
    GameData* game = SentGame();
    // The slot keeps the blob it sent; its next send is compared against the revision stored now.
    if (game && game->GetLocalUser()->drawingBlob)
        game->GetLocalUser()->drawingBlob->SetRevision(stored.GetRevision());
    const std::string length = std::to_string(sent->trackLength);
    const int elapsed = static_cast<int>(Util::GetElapsedTimeSinceLaunch() - sent->saveStartTime);
    XTracker::GetTracker()->LogCount("load_time", "sending_drawing", game ? length.c_str() : nullptr, nullptr,
                                     nullptr, nullptr, elapsed);
    if (game) SpreadToStrangers(game);
    Spinner::GetInstance()->HideSpinner();
    // An id of -1 means that no event is running for drawings.
    if (KDEventsManager::_KDEvent_Drawing_ID != -1) {
        KDEventsManager::AddWordDrawn(KDEventsManager::_KDEvent_Drawing_ID);
        KDEventsManager::RefreshWordsForNextSurfacing();
    }
    ShowSentPopup();
    if (game) {
        // The order matters: the advance is put back if needed, then the game is saved, and only
        // then can the auto-recovery file be considered for deletion.
        KeepAdvance(game);
        SaveSentGame(game);
        ForgetKeptDrawingOnceTurnKept();
    }
    // Comes last because the steps above still read sent.
    Finish();
}

void DrawingSubmission::ForgetKeptDrawingOnceTurnKept() {
    const bool wasEmpty = keptDrawings.empty();
    keptDrawings.push_back(KeptDrawing{sent->gameKey, sent->autosaveNumber, sent->randomGame});
    ForgetKeptDrawingsOfKeptTurns();
    // If the list was not empty, the per-frame check is already running. If it is empty now, the
    // first pass found the turn kept and no check is needed.
    if (!wasEmpty || keptDrawings.empty()) return;
    cocos2d::Director::getInstance()->getScheduler()->schedulePerFrame(
        [this](float) { ForgetKeptDrawingsOfKeptTurns(); }, this, 0, false);
}

// Until the change is kept, the file remains the player's way back to the drawing. Entries still
// waiting are stepped over and looked at again in the next frame.
void DrawingSubmission::ForgetKeptDrawingsOfKeptTurns() {
    auto turnKept = [](const KeptDrawing& kept) {
        return kept.randomGame ? VirusGameManager::GetInstance()->IsVGameChangeKept(kept.gameKey)
                               : GameDataManager::GetInstance()->IsGameChangeKept(kept.gameKey);
    };
    for (auto kept = keptDrawings.begin(); kept != keptDrawings.end();) {
        if (!turnKept(*kept)) {
            ++kept;
            continue;
        }
        DrawingAutoRecovery::deleteAutosave(kept->gameKey, kept->number);
        kept = keptDrawings.erase(kept);
    }
    if (keptDrawings.empty()) cocos2d::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

void DrawingSubmission::ShowSentPopup() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    SentDrawingPopup* popup = scene ? SentDrawingPopup::create() : nullptr;
    if (popup) scene->addChild(popup, SentDrawingPopup::kZOrder, SentDrawingPopup::kTag);
}

void DrawingSubmission::SaveSentGame(GameData* game) {
    if (sent->randomGame) {
        VirusGameManager::GetInstance()->SaveVGame(game, true);
        return;
    }
    GameDataManager::GetInstance()->SaveGame(game, true);
}

// Another device of the same player stored a drawing in this slot first.
void DrawingSubmission::OnConflict() {
    // The record is restored before Finish, which drops the snapshot it is read from.
    RestoreRecord(SentGame());
    Spinner::GetInstance()->HideSpinner();
    Game::ShowMultipleLoginError();
    Finish();
    if (GameboardModel* model = gameboard()) model->setState(GameboardModel::STATE_MAIN, true, false);
}

// Every retry failed: the drawing stays in its auto-recovery file, the record as it was.
void DrawingSubmission::OnGaveUp() {
    saver.Abandon();
    RestoreRecord(SentGame());
    Spinner::GetInstance()->HideSpinner();
    ErrorPopup::ShowServerErrorMessage("errors.save_drawing", &Game::OnUnrecoverableError);
    Finish();
}

void DrawingSubmission::RestoreRecord(GameData* game) {
    if (!game || !sent) return;
    // The blob goes in after the record is read, so that the slot ends up with the one from before
    // the send. It is moved out of the snapshot, so this works once per send.
    ReadRecord(game, sent->recordBefore);
    game->GetLocalUser()->drawingBlob = std::move(sent->slotBlobBefore);
}

// A login during the send reloads the record from the server, without this turn: the turn the stored
// drawing belongs to is put in again before the record is saved.
void DrawingSubmission::KeepAdvance(GameData* game) {
    // If the send led to turn 7 and the game still says 7, nothing was reloaded. If it says 6,
    // recordAfter is read in again, and the slot's blob is set aside meanwhile because it carries
    // the revision just stored.
    if (game->GetTotalTurns() == sent->turnsAfter) return;
    std::unique_ptr<ServerBlob> slotBlob = std::move(game->GetLocalUser()->drawingBlob);
    ReadRecord(game, sent->recordAfter);
    game->GetLocalUser()->drawingBlob = std::move(slotBlob);
}

// The record's fields from the copy; its revision stays the one last read from the server.
void DrawingSubmission::ReadRecord(GameData* game, const std::string& json) {
    // Taken before the read and put back after it: a game at revision 12 stays at 12, whatever the
    // copy was made under.
    const uint64_t revision = game->GetRevision();
    rapidjson::Document copy;
    copy.Parse(json.c_str());
    game->ReadFromBlob(nullptr, copy);
    game->SetRevision(revision);
}

// A sent drawing spreads to strangers while the game's streak is short, and only from random matches
// unless the configuration lets every game spread.
void DrawingSubmission::SpreadToStrangers(GameData* game) {
    // The limit itself still counts as short, and the longest streak decides, not the current one:
    // with a limit of 5, a game whose best was 5 spreads and one with 6 does not.
    if (game->GetLongestStreak() > static_cast<uint32_t>(GameConstants::GetViralGameCreationStreakLimit()))
        return;
    if (!game->GetIsRandom() && GameConstants::IsRestrictedViralGameCreationToRandomMatchOnly()) return;
    VirusGameManager::GetInstance()->CreateVGamesAtServer(game);
}

// The drawing's one send is over; another needs a new drawing (Reset).
void DrawingSubmission::Finish() {
    VirusGameManager::GetInstance()->EndActiveVGame(true);
    GameDataManager::GetInstance()->SetActiveGameID("");
    sent.reset();
}

void DrawingSubmission::Reset() {
    // The saver is stopped before the snapshot goes, since OnStored reads sent without testing it.
    // Drawings waiting in keptDrawings are left alone, so their files are still cleared later.
    saver.Abandon();
    sent.reset();
    sending = false;
}
