/*
 * Turns a random game into a normal one by a round trip through a blob: the source is written out,
 * read into a fresh record, and that record gets a new key, type 0 and revision 0. One generated
 * id goes into the game, drawing and guess keys, so the three belong together. The caller owns the
 * record returned, and gets null when the copy cannot be read back.
 */
#include "VGameData.h"

#include <memory>

#include "GameSettings.h"
#include "ServerBlob.h"
#include "Util.h"

namespace {

constexpr unsigned kUniqueIdLength = 24;

// User 42, kind "drawing" and id "Ab3" give "42:drawing_Ab3".
std::string KeyOf(uint64_t user, const char* kind, const std::string& id) {
    return std::to_string(user) + ":" + kind + "_" + id;
}

void RenameSlot(GameData::User& slot, const std::string& id) {
    slot.DrawingKey = KeyOf(slot.UserID, "drawing", id);
    slot.GuessTrackKey = KeyOf(slot.UserID, "guess", id);
    slot.guessBlob.reset();
    slot.drawingTrack.clear();
    slot.guessTrack.clear();
}

// The slot keeps the drawing made in the random game: the conversion stores it under the new key.
void KeepDrawing(const GameData::User& from, GameData::User& to) {
    if (!from.drawingBlob) return;
    to.drawingBlob =
        std::make_unique<ServerBlob>(from.drawingBlob->GetKey().c_str(), from.drawingBlob->GetBucket());
    to.drawingBlob->SetData(from.drawingBlob->GetData().data(),
                            static_cast<int>(from.drawingBlob->GetData().size()));
    to.drawingBlob->SetRevision(from.drawingBlob->GetRevision());
}

}  // namespace

VGameData::VGameData() {
    SetGameType(1);
    SetGameStartingType(1);
}

VGameData::~VGameData() = default;

GameData* VGameData::CreateGameDataFromVGameData(GameData* game) {
    if (game == nullptr) return nullptr;
    const std::string id = Util::GenerateUniqueID(kUniqueIdLength);
    ServerBlob copy(game->GetGameKey().c_str(), "");
    game->WriteToBlob(&copy);
    auto made = std::make_unique<GameData>();
    if (!made->ReadFromBlob(&copy)) return nullptr;
    made->SetGameKey(KeyOf(GameSettings::GetMobileUserID(), "game", id));
    made->SetGameType(0);
    made->SetRevision(0);
    made->SetPendingGuessTrackPlayer(0);
    for (int slot = 1; slot <= 2; ++slot) {
        // A slot with user id 0 holds no player, so it gets no keys and no drawing.
        if (made->GetUser(slot).UserID == 0) continue;
        RenameSlot(made->GetUser(slot), id);
        KeepDrawing(game->GetUser(slot), made->GetUser(slot));
    }
    return made.release();
}
