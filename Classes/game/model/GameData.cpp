/*
 * Keeps the state of a two-player game and moves it between memory and its JSON blob. Reading
 * first checks that the integers fit their fields and only then fills them, so a refused record
 * stays as it was. During play the score, time and guess handlers credit the player whose turn it
 * is, in a lifetime and a streak block, so they have to run before the turn advances. The pending
 * markers and the turn together decide the game mode. Expiry counts from the last move, and the
 * nudge lives in a blob of its own, whose replies come back through a callback.
 */
#include "game/model/GameData.h"

#include <algorithm>

#include "CommandManager.h"
#include "FacebookImpl.h"
#include "GameConstants.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "PushNotificationManager.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "YondelServer.h"
#include "game/model/GameListState.h"
#include "game/model/KeyHelpers.h"
#include "game/model/UserData.h"

namespace {

constexpr uint32_t kMaxStreak = 19999;
constexpr int kSecondsPerDay = 86400;
// Fits checks these names before any field is written. A new member read as an int32 belongs here
// too, or its misfit would not refuse the record up front.
const char* const kInt32Members[] = {"GameType",
                                     "GameStartingType",
                                     "CreationTime",
                                     "LastMoveTime",
                                     "StreakStartTime",
                                     "LastStreak",
                                     "CurrentStreak",
                                     "CurrentScore",
                                     "TotalTurns",
                                     "LongestStreak",
                                     "HighestScore",
                                     "CurrentPlayer",
                                     "PendingGuessTrackPlayer",
                                     "PendingDrawingPlayer"};
// The order must match the pointer array in StatsBlock::Read and the value array in
// StatsBlock::Write, since all three are walked by one index.
const char* const kStatsDoubles[] = {"TotalGuessTime", "TotalGuesses",  "CorrectGuesses",
                                     "WrongGuesses",   "TotalDrawTime", "TotalDrawings"};

// Keeps the low byte and then caps it at 2, so 3 gives 2, -1 gives 255 and then 2, and 257 gives
// 1.
uint8_t PlayerNumber(int value) {
    const auto low = static_cast<uint8_t>(value & 0xFF);
    return low > 2 ? 2 : low;
}

// Converting a double outside the uint32_t range is undefined, so such a number refuses the
// record. The lower bound is above -1 because the reader raises negatives to 0: -0.5 passes and is
// stored as 0. Elements that are no numbers pass, as the reader skips them.
bool WordChoiceFits(const rapidjson::Value& element) {
    if (!element.IsNumber()) return true;
    const double value = element.GetDouble();
    return value > -1.0 && value < 4294967296.0;
}

uint32_t Capped(uint32_t streak) {
    return streak > kMaxStreak ? kMaxStreak : streak;
}

}  // namespace

// One set serves all games. It is built on the first call, and a change made through the reference
// reaches every record at once.
GameData::Links& GameData::GetLinks() {
    static Links links;
    return links;
}

bool GameData::SocialClientLoggedIn() {
    return FacebookImpl::GetInstance()->GetIsLoggedIn();
}

void GameData::SendSocialNotification(uint64_t socialId, bool nudge) {
    FacebookImpl::GetInstance()->SendA2uNotification(socialId, nudge);
}

// --- StatsBlock ---

void GameData::StatsBlock::Read(const rapidjson::Value& v) {
    RecordJson::ReadInt(v, "Points", Points);
    double* doubles[] = {&TotalGuessTime, &TotalGuesses,  &CorrectGuesses,
                         &WrongGuesses,   &TotalDrawTime, &TotalDrawings};
    for (size_t i = 0; i < 6; ++i) RecordJson::ReadDouble(v, kStatsDoubles[i], *doubles[i]);
    // Cleared before the array is looked up, so a block without ColorChoices ends with no colours
    // instead of keeping those of an earlier read.
    ColorChoices.clear();
    const rapidjson::Value* colors = RecordJson::Find(v, "ColorChoices");
    if (colors == nullptr || !colors->IsArray()) return;
    for (const auto& element : colors->GetArray()) {
        const rapidjson::Value* color = RecordJson::Find(element, "Color");
        const rapidjson::Value* count = RecordJson::Find(element, "Count");
        // StatsFit has already refused a pair with a value of the wrong kind when the read comes
        // through GameData, which leaves incomplete pairs to be skipped here.
        if (color == nullptr || count == nullptr || !color->IsUint() || !count->IsUint()) continue;
        // The colour keeps its low 16 bits, so 65537 becomes 1, while the count is kept whole.
        ColorChoices.push_back({static_cast<uint16_t>(color->GetUint() & 0xFFFF), count->GetUint()});
    }
}

void GameData::StatsBlock::Write(RecordJson::Writer& w) const {
    w.StartObject();
    w.Key("Points");
    w.Int(Points);
    const double doubles[] = {TotalGuessTime, TotalGuesses,  CorrectGuesses,
                              WrongGuesses,   TotalDrawTime, TotalDrawings};
    for (size_t i = 0; i < 6; ++i) {
        w.Key(kStatsDoubles[i]);
        w.Double(doubles[i]);
    }
    w.Key("ColorChoices");
    w.StartArray();
    for (const ColorChoice& choice : ColorChoices) {
        w.StartObject();
        w.Key("Color");
        w.Uint(choice.Color);
        w.Key("Count");
        w.Uint(choice.Count);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// Adds up the use counts, not the number of different colours. The sum wraps at 16 bits: counts of
// 65000 and 1000 make 66000, which is returned as 464.
uint16_t GameData::StatsBlock::GetTotalColorsUsed() const {
    uint32_t total = 0;
    for (const ColorChoice& choice : ColorChoices) total += choice.Count;
    return static_cast<uint16_t>(total & 0xFFFF);
}

void GameData::StatsBlock::ClearStreakPart() {
    TotalGuessTime = TotalGuesses = CorrectGuesses = WrongGuesses = TotalDrawTime = TotalDrawings = 0;
    ColorChoices.clear();
}

// --- User ---

GameData::User::User() = default;
// Defined here, where ServerBlob is a complete type; the header only declares it, and the
// unique_ptr members need the full type to delete their blobs.
GameData::User::~User() = default;

void GameData::User::Read(const rapidjson::Value& v) {
    RecordJson::ReadUint64(v, "UserID", UserID);
    RecordJson::ReadInt(v, "LastScore", LastScore);
    const rapidjson::Value* lifetime = RecordJson::Find(v, "LifetimeStats");
    if (lifetime != nullptr && lifetime->IsObject()) LifetimeStats.Read(*lifetime);
    const rapidjson::Value* streak = RecordJson::Find(v, "StreakStats");
    if (streak != nullptr && streak->IsObject()) StreakStats.Read(*streak);
    RecordJson::ReadString(v, "DrawingKey", DrawingKey);
    RecordJson::ReadString(v, "GuessTrackKey", GuessTrackKey);
    RecordJson::ReadString(v, "LastGuessComment", LastGuessComment);
    RecordJson::ReadString(v, "LastDrawComment", LastDrawComment);
}

// Only the keys of the drawing and the guess are written. The blobs, the track buffers and the
// registry pointer exist in memory alone.
void GameData::User::Write(RecordJson::Writer& w) const {
    w.StartObject();
    w.Key("UserID");
    w.Uint64(UserID);
    w.Key("LifetimeStats");
    LifetimeStats.Write(w);
    w.Key("StreakStats");
    StreakStats.Write(w);
    RecordJson::WriteString(w, "DrawingKey", DrawingKey);
    RecordJson::WriteString(w, "GuessTrackKey", GuessTrackKey);
    w.Key("LastScore");
    w.Int(LastScore);
    RecordJson::WriteString(w, "LastGuessComment", LastGuessComment);
    RecordJson::WriteString(w, "LastDrawComment", LastDrawComment);
    w.EndObject();
}

namespace {

// A null or empty blob leaves the buffer alone, so bytes from an earlier call remain. The
// reference is to the user's own buffer: changes made through it last until a later call finds
// blob data and overwrites them.
std::vector<unsigned char>& CopyTrack(const ServerBlob* blob, std::vector<unsigned char>& track) {
    if (blob != nullptr && !blob->GetData().empty()) track = blob->GetData();
    return track;
}

}  // namespace

std::vector<unsigned char>& GameData::User::GetDrawingTrack() {
    return CopyTrack(drawingBlob.get(), drawingTrack);
}

std::vector<unsigned char>& GameData::User::GetGuessTrack() {
    return CopyTrack(guessBlob.get(), guessTrack);
}

// --- Reading and writing ---

GameData::GameData() {
    // Callback has no other way to reach the game when it must create a missing blob. The pointer
    // stays right because a GameData cannot be copied.
    _nudge.game = this;
}
GameData::~GameData() = default;

// Mirrors what StatsBlock::Read does. What the reader skips, such as a non-object or a pair
// lacking Color or Count, passes; a pair with both present but one negative or fractional refuses
// the whole record.
bool GameData::StatsFit(const rapidjson::Value& v) {
    if (!v.IsObject()) return true;
    if (RecordJson::Int32Misfit(v, "Points")) return false;
    const rapidjson::Value* colors = RecordJson::Find(v, "ColorChoices");
    if (colors == nullptr || !colors->IsArray()) return true;
    for (const auto& element : colors->GetArray()) {
        const rapidjson::Value* color = RecordJson::Find(element, "Color");
        const rapidjson::Value* count = RecordJson::Find(element, "Count");
        if (color == nullptr || count == nullptr) continue;
        if (!color->IsUint() || !count->IsUint()) return false;
    }
    return true;
}

bool GameData::UserFits(const rapidjson::Value& v) {
    if (!v.IsObject()) return true;
    if (RecordJson::Uint64Misfit(v, "UserID") || RecordJson::Int32Misfit(v, "LastScore")) return false;
    for (const char* name : {"LifetimeStats", "StreakStats"}) {
        const rapidjson::Value* stats = RecordJson::Find(v, name);
        if (stats != nullptr && !StatsFit(*stats)) return false;
    }
    return true;
}

// Has to look at everything ReadFromBlob converts, because no field may change before the answer
// is known. Word choices after the fourth and players after the second go unchecked, as the reader
// ignores them.
bool GameData::Fits(const rapidjson::Value& v) {
    if (!v.IsObject()) return false;
    for (const char* name : kInt32Members) {
        if (RecordJson::Int32Misfit(v, name)) return false;
    }
    if (RecordJson::Uint64Misfit(v, "revision")) return false;
    const rapidjson::Value* choices = RecordJson::Find(v, "WordChoices");
    if (choices != nullptr && choices->IsArray()) {
        for (rapidjson::SizeType i = 0; i < choices->Size() && i < 4; ++i) {
            if (!WordChoiceFits((*choices)[i])) return false;
        }
    }
    const rapidjson::Value* players = RecordJson::Find(v, "Players");
    if (players != nullptr && players->IsArray()) {
        for (rapidjson::SizeType i = 0; i < players->Size() && i < 2; ++i) {
            if (!UserFits((*players)[i])) return false;
        }
    }
    return true;
}

bool GameData::ReadFromBlob(const ServerBlob* blob) {
    if (blob == nullptr) return false;
    rapidjson::Document document;
    if (!RecordJson::Parse(*blob, document)) return false;
    return ReadFromBlob(blob, document);
}

bool GameData::ReadFromBlob(const ServerBlob* blob, const rapidjson::Value& v) {
    if (!Fits(v)) return false;
    // A revision inside the JSON wins over the blob's own. With neither, the record keeps the
    // revision it had.
    const rapidjson::Value* revision = RecordJson::Find(v, "revision");
    if (revision != nullptr && revision->IsUint64()) {
        _revision = revision->GetUint64();
    } else if (blob != nullptr) {
        _revision = static_cast<uint64_t>(blob->GetRevision());
    }
    // Zeroed first so that no choice of an earlier read survives: an array of 7 and a string gives
    // 7, 0, 0, 0.
    _wordChoices.fill(0);
    const rapidjson::Value* choices = RecordJson::Find(v, "WordChoices");
    if (choices != nullptr && choices->IsArray()) {
        for (rapidjson::SizeType i = 0; i < choices->Size() && i < 4; ++i) {
            const rapidjson::Value& element = (*choices)[i];
            if (element.IsNumber())
                _wordChoices[i] = static_cast<uint32_t>(std::max(0.0, element.GetDouble()));
        }
    }
    ReadScalars(v);
    ReadPlayerNumbers(v);
    const rapidjson::Value* players = RecordJson::Find(v, "Players");
    if (players != nullptr && players->IsArray()) {
        for (rapidjson::SizeType i = 0; i < players->Size() && i < 2; ++i) {
            // Array position decides the slot: index 0 fills slot 1 and index 1 fills slot 2. An
            // element that is no object leaves its slot unchanged.
            if ((*players)[i].IsObject()) GetUser(static_cast<int>(i) + 1).Read((*players)[i]);
        }
    }
    return true;
}

void GameData::ReadScalars(const rapidjson::Value& v) {
    RecordJson::ReadBool(v, "IsRandom", _isRandom);
    // The JSON holds this unsigned field as an int32. The temporary starts from the present value,
    // so whatever ReadInt leaves untouched is stored back unchanged.
    int32_t gameType = static_cast<int32_t>(_gameType);
    RecordJson::ReadInt(v, "GameType", gameType);
    _gameType = static_cast<uint32_t>(gameType);
    RecordJson::ReadInt(v, "GameStartingType", _gameStartingType);
    RecordJson::ReadInt(v, "CreationTime", _creationTime);
    RecordJson::ReadInt(v, "LastMoveTime", _lastMoveTime);
    // The two arrays run in step, and the fields take the same detour through int32 as the game
    // type.
    uint32_t* unsignedFields[] = {&_streakStartTime, &_lastStreak, &_currentStreak, &_currentScore};
    const char* unsignedNames[] = {"StreakStartTime", "LastStreak", "CurrentStreak", "CurrentScore"};
    for (size_t i = 0; i < 4; ++i) {
        int32_t value = static_cast<int32_t>(*unsignedFields[i]);
        RecordJson::ReadInt(v, unsignedNames[i], value);
        *unsignedFields[i] = static_cast<uint32_t>(value);
    }
    RecordJson::ReadInt(v, "TotalTurns", _totalTurns);
    for (auto [name, field] :
         {std::pair{"LongestStreak", &_longestStreak}, {"HighestScore", &_highestScore}}) {
        int32_t value = static_cast<int32_t>(*field);
        RecordJson::ReadInt(v, name, value);
        *field = static_cast<uint32_t>(value);
    }
    RecordJson::ReadString(v, "LastWordLanguage", _lastWordLanguage);
    RecordJson::ReadString(v, "LastPlaybackWordLanguage", _lastPlaybackWordLanguage);
    // Capped after reading, so a stored streak of 25000 becomes 19999. The longest streak is taken
    // as it stands.
    _currentStreak = Capped(_currentStreak);
    _lastStreak = Capped(_lastStreak);
}

void GameData::ReadPlayerNumbers(const rapidjson::Value& v) {
    for (auto [name, field] : {std::pair{"CurrentPlayer", &_currentPlayer},
                               {"PendingGuessTrackPlayer", &_pendingGuessTrackPlayer},
                               {"PendingDrawingPlayer", &_pendingDrawingPlayer}}) {
        const rapidjson::Value* member = RecordJson::Find(v, name);
        // A member that is missing or no int keeps the field's old value; others are brought into
        // 0 to 2.
        if (member != nullptr && member->IsInt()) *field = PlayerNumber(member->GetInt());
    }
    // After a read somebody always has the turn, even when a new record meets JSON without
    // CurrentPlayer. The pending markers may stay 0, which means that nobody's track waits.
    if (_currentPlayer == 0) _currentPlayer = 1;
}

// Writes just the members that come before Players; ToJson adds the rest. Moving a line here
// changes the member order of the stored text.
void GameData::WriteScalars(RecordJson::Writer& w) const {
    w.Key("CreationTime");
    w.Int(_creationTime);
    w.Key("LastMoveTime");
    w.Int(_lastMoveTime);
    w.Key("StreakStartTime");
    w.Int(static_cast<int32_t>(_streakStartTime));
    w.Key("IsRandom");
    w.Bool(_isRandom);
    w.Key("GameType");
    w.Int(static_cast<int32_t>(_gameType));
    w.Key("GameStartingType");
    w.Int(_gameStartingType);
}

// The revision, the game key and the deleted mark are not part of the text, so they must be
// carried separately.
std::string GameData::ToJson() const {
    rapidjson::StringBuffer buffer;
    RecordJson::Writer w(buffer);
    w.StartObject();
    WriteScalars(w);
    w.Key("Players");
    w.StartArray();
    // Both slots are written even when one has no player, because the reader tells them apart by
    // position.
    _user1.Write(w);
    _user2.Write(w);
    w.EndArray();
    const std::pair<const char*, int32_t> numbers[] = {
        {"CurrentPlayer", _currentPlayer},
        {"LastStreak", static_cast<int32_t>(_lastStreak)},
        {"CurrentStreak", static_cast<int32_t>(_currentStreak)},
        {"CurrentScore", static_cast<int32_t>(_currentScore)},
        {"TotalTurns", _totalTurns},
        {"LongestStreak", static_cast<int32_t>(_longestStreak)},
        {"HighestScore", static_cast<int32_t>(_highestScore)},
        {"PendingGuessTrackPlayer", _pendingGuessTrackPlayer},
        {"PendingDrawingPlayer", _pendingDrawingPlayer}};
    for (const auto& [name, value] : numbers) {
        w.Key(name);
        w.Int(value);
    }
    // An unset language goes out as en_us while the field itself stays unset, so a record read
    // back from its own text can differ here.
    RecordJson::WriteString(w, "LastWordLanguage", _lastWordLanguage.empty() ? "en_us" : _lastWordLanguage);
    RecordJson::WriteString(w, "LastPlaybackWordLanguage",
                            _lastPlaybackWordLanguage.empty() ? "en_us" : _lastPlaybackWordLanguage);
    w.Key("WordChoices");
    w.StartArray();
    for (uint32_t choice : _wordChoices) w.Uint(choice);
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void GameData::WriteToBlob(ServerBlob* blob) const {
    if (blob == nullptr) return;
    blob->SetRevision(static_cast<long long>(_revision));
    blob->SetData(ToJson());
}

// --- Players and turn ---

GameData::User* GameData::GetLocalUser() {
    // Never null: when neither slot holds the local id, slot 2 is returned.
    return _user1.UserID == GameSettings::GetMobileUserID() ? &_user1 : &_user2;
}

// Takes the opposite slot by the same test, so the two getters give different slots for the same
// local id.
GameData::User* GameData::GetOtherUser() {
    return _user1.UserID == GameSettings::GetMobileUserID() ? &_user2 : &_user1;
}

bool GameData::GetIsLocalPlayersTurn() const {
    // Needed because GetUser maps every number but 2 to slot 1, so without it a game with no turn
    // would count as player 1's.
    if (_currentPlayer == 0) return false;
    return GetUser(_currentPlayer).UserID == GameSettings::GetMobileUserID();
}

UserData* GameData::GetNonLocalPlayer() {
    const auto& lookUp = GetLinks().userData;
    for (User* slot : {&_user1, &_user2}) {
        // Each slot looked at gets its registry pointer refreshed. The search stops at the first
        // record that is not the local player's, so with the opponent in slot 1, slot 2 keeps its
        // old pointer. Null comes back when no look-up is plugged in or the opponent has no
        // record.
        slot->userRecord = lookUp ? lookUp(slot->UserID) : nullptr;
        if (slot->userRecord != nullptr && slot->userRecord->GetUserID() != GameSettings::GetMobileUserID())
            return slot->userRecord;
    }
    return nullptr;
}

void GameData::SetCurrentPlayer(int p) {
    // The cast turns a negative number into a huge one, so -1 ends as 2, just like 3. A 0 is kept
    // and means no one's turn.
    _currentPlayer = static_cast<unsigned>(p) > 2 ? 2 : static_cast<uint8_t>(p);
}

int GameData::GetGameMode() const {
    // The order of the tests matters: an empty second slot comes first, then a waiting guess
    // track, which hides a waiting drawing. On player 1's turn, with both markers at 2, the mode
    // is 3; once the guess marker is cleared it is 2.
    if (_user2.UserID == 0) return 5;
    // A marker that names the current player gives 1, since that player made the track.
    if (_pendingGuessTrackPlayer != 0) return _pendingGuessTrackPlayer != _currentPlayer ? 3 : 1;
    if (_pendingDrawingPlayer != 0 && _pendingDrawingPlayer != _currentPlayer) return 2;
    return 1;
}

void GameData::AdvanceTurn() {
    _totalTurns += 1;
    // Goes 1, 2, 1, and a game with no turn starts at 1. The pending markers stay: after player 1
    // saves a drawing and the turn passes to 2, the drawing marker differs from the turn, and
    // GetGameMode gives 2 if no guess track waits.
    const int next = _currentPlayer + 1;
    _currentPlayer = next > 2 ? 1 : static_cast<uint8_t>(next);
}

void GameData::OnCurrentPlayerSavedDrawing() {
    // Must run before AdvanceTurn, or the marker would name the wrong player.
    if (_currentPlayer != 0) _pendingDrawingPlayer = _currentPlayer;
}

void GameData::OnCurrentPlayerSavedGuessTrack() {
    if (_currentPlayer != 0) _pendingGuessTrackPlayer = _currentPlayer;
}

void GameData::SetPendingGuessTrackPlayer(unsigned p) {
    _pendingGuessTrackPlayer = p > 2 ? 2 : static_cast<uint8_t>(p);
}

void GameData::ClearPendingGuessTrackPlayer() {
    // The copy lets ResetPendingPlayerData undo the clearing. A second clear in a row copies the
    // 0, and nothing is left to restore.
    _savedPendingGuessTrackPlayer = _pendingGuessTrackPlayer;
    _pendingGuessTrackPlayer = 0;
}

void GameData::ResetPendingPlayerData() {
    // Only the guess track marker returns; the drawing marker is cleared without a copy.
    _pendingGuessTrackPlayer = _savedPendingGuessTrackPlayer;
}

void GameData::ClearPendingDrawingPlayer() {
    _pendingDrawingPlayer = 0;
}

// The pointer refers into the user's own string and is good only until that key changes or the
// game is destroyed.
const char* GameData::GetLocalPlayerDrawingKey() {
    return GetLocalUser()->DrawingKey.c_str();
}

const char* GameData::GetLocalPlayerGuessTrackKey() {
    return GetLocalUser()->GuessTrackKey.c_str();
}

void GameData::SetLastWordLanguage(const char* language) {
    _lastWordLanguage = language != nullptr ? language : "";
}

void GameData::SetLastPlaybackWordLanguage(const char* language) {
    _lastPlaybackWordLanguage = language != nullptr ? language : "";
}

// --- Score, statistics and streak ---

GameData::User* GameData::CurrentUser() {
    return _currentPlayer == 0 ? nullptr : &GetUser(_currentPlayer);
}

// As in the handlers below, both blocks take the same amount. They drift apart because a streak
// change clears the streak block while the lifetime block keeps growing. With no one's turn,
// nothing is counted.
void GameData::OnGuessTimeElapsed(double seconds) {
    if (User* user = CurrentUser()) {
        user->LifetimeStats.TotalGuessTime += seconds;
        user->StreakStats.TotalGuessTime += seconds;
    }
}

void GameData::OnDrawTimeElapsed(double seconds) {
    if (User* user = CurrentUser()) {
        user->LifetimeStats.TotalDrawTime += seconds;
        user->StreakStats.TotalDrawTime += seconds;
    }
}

void GameData::OnPlayerDrew() {
    if (User* user = CurrentUser()) {
        user->LifetimeStats.TotalDrawings += 1;
        user->StreakStats.TotalDrawings += 1;
    }
}

void GameData::OnPlayerGuessedWrong() {
    User* user = CurrentUser();
    if (user == nullptr) return;
    // Each guess raises the total and one of the two outcomes, so correct and wrong guesses keep
    // adding up to the total in both blocks.
    for (StatsBlock* stats : {&user->LifetimeStats, &user->StreakStats}) {
        stats->TotalGuesses += 1;
        stats->WrongGuesses += 1;
    }
}

void GameData::OnPlayerGuessedCorrect() {
    User* user = CurrentUser();
    if (user == nullptr) return;
    for (StatsBlock* stats : {&user->LifetimeStats, &user->StreakStats}) {
        stats->TotalGuesses += 1;
        stats->CorrectGuesses += 1;
    }
}

void GameData::OnPlayerScored(unsigned points) {
    User* user = CurrentUser();
    if (user == nullptr) return;
    user->LifetimeStats.Points += static_cast<int32_t>(points);
    user->StreakStats.Points += static_cast<int32_t>(points);
    // LastScore is replaced while the other sums grow.
    user->LastScore = static_cast<int32_t>(points);
    // The game's score is shared by both players, and the highest score follows it: from 40 with a
    // best of 45, 10 points make both 50.
    _currentScore += points;
    if (_currentScore > _highestScore) _highestScore = _currentScore;
}

// Clears the slot of the player whose turn it is and leaves the other player's block alone, so the
// streak functions depend on being called during the right turn.
void GameData::ClearStreakStats() {
    if (User* user = CurrentUser()) user->StreakStats.ClearStreakPart();
}

void GameData::GameDataResetStreak() {
    // Drops the old streak altogether, where OnStreakBegin remembers it. From a streak of 7 this
    // leaves last 0 and current 1, and OnStreakBegin leaves last 7 and current 1.
    _lastStreak = 0;
    _currentStreak = 1;
    _streakStartTime = static_cast<uint32_t>(YondelServer::GetNow());
    ClearStreakStats();
}

void GameData::OnStreakBegin() {
    _lastStreak = _currentStreak;
    _currentStreak = 1;
    _streakStartTime = static_cast<uint32_t>(YondelServer::GetNow());
    ClearStreakStats();
}

void GameData::OnStreakContinued() {
    const uint32_t old = _currentStreak;
    _lastStreak = Capped(old);
    // A streak of 7 becomes last 7 and current 8; at 19999 both stay at 19999. The start time is
    // kept, since the same streak goes on.
    _currentStreak = old + 1 > kMaxStreak ? kMaxStreak : old + 1;
    if (_currentStreak > _longestStreak) _longestStreak = _currentStreak;
    ClearStreakStats();
}

// --- Expiration ---

uint32_t GameData::GetExpirationDate() const {
    const unsigned period = _isRandom ? GameConstants::GetGameExpirationRandomSeconds()
                                      : GameConstants::GetGameExpirationNotRandomSeconds();
    // With no move made this is merely the period counted from 0, so GetSecondsBeforeExpiration
    // handles that case by itself.
    return static_cast<uint32_t>(_lastMoveTime) + period;
}

long long GameData::GetSecondsBeforeExpiration() const {
    // A game without a move has its full period left, however long ago it was created.
    if (_lastMoveTime == 0) {
        return _isRandom ? GameConstants::GetGameExpirationRandomSeconds()
                         : GameConstants::GetGameExpirationNotRandomSeconds();
    }
    // Widened to 64 bits before subtracting, so a date 30 seconds past gives -30 and not a huge
    // unsigned number.
    return static_cast<long long>(GetExpirationDate()) - YondelServer::GetNow();
}

bool GameData::IsExpired() const {
    if (!GameConstants::IsGameExpirationEnabled()) return false;
    // Games last played before the minimum date do not expire, whatever time they have left.
    if (static_cast<uint32_t>(_lastMoveTime) < GameConstants::GetGameExpirationMinimumDate()) return false;
    // Exactly 0 seconds left already counts as expired.
    return GetSecondsBeforeExpiration() < 1;
}

bool GameData::IsForDelete() const {
    // An expired game needs no list entry. Otherwise the mark in the local game list decides, and
    // a missing list or entry means no. The game's own deleted flag is not asked.
    if (IsExpired()) return true;
    GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    const GameListState::Entry* entry = list != nullptr ? list->GetEntry(_gameKey.c_str()) : nullptr;
    return entry != nullptr && entry->markedForDelete;
}

void GameData::SendUpdateGame() {
    CommandManager* commands = CommandManager::GetInstance();
    // One command goes to each slot's user id, the local player's included.
    for (const User* slot : {&_user1, &_user2})
        commands->SendUpdateGameCommand(slot->UserID, _gameKey.c_str(), static_cast<int>(_gameType));
}

// --- Nudges ---

bool GameData::NudgeInfo::IsNudgeAvailable(const GameData* g) const {
    if (g == nullptr) return false;
    // The day runs from the latest of creation, last move and last nudge, so a move also postpones
    // the next nudge. The default nudge time of -1 loses to any real time, and if none is
    // positive, no nudge is offered.
    const int32_t latest = std::max({g->_creationTime, g->_lastMoveTime, LastNudgeTime});
    if (latest < 1) return false;
    // The same as at least 86400 seconds: with the latest time at 1000, a nudge is available from
    // 87400 on.
    return static_cast<long long>(YondelServer::GetNow()) - latest > kSecondsPerDay - 1;
}

void GameData::NudgeInfo::SendNudge(GameData* g) {
    if (g == nullptr || !IsNudgeAvailable(g)) return;
    // Set before SaveBlob so that the stored text carries it. It also makes a second call right
    // afterwards fail the availability test, without waiting for the server's reply.
    LastNudgeTime = YondelServer::GetNow();
    SaveBlob(g);
    UserData* opponent = g->GetNonLocalPlayer();
    if (opponent != nullptr) PushNotificationManager::SendNudgeNotification(opponent->GetUserID());
    NotifyOnSocialNetwork(g, opponent);
}

// An opponent idle for long also hears of the nudge through the social network, when it is linked.
void GameData::NudgeInfo::NotifyOnSocialNetwork(const GameData* g, const UserData* opponent) {
    const auto& links = GetLinks();
    if (!GameSettings::GetA2uMode() || !GameSettings::GetA2uNudgeNotify()) return;
    // Either link may be empty, and calling an empty std::function throws, so both are tested
    // before use.
    if (!links.socialLoggedIn || !links.socialLoggedIn() || !links.sendA2uNotification) return;
    // Counted from the last move, not from the last nudge; an idle time equal to the interval is
    // enough.
    const long long idle = static_cast<long long>(YondelServer::GetNow()) - g->_lastMoveTime;
    if (idle < GameConstants::GetA2UNudgeNotificationInterval()) return;
    if (opponent == nullptr || opponent->GetFacebookID() == 0) return;
    links.sendA2uNotification(opponent->GetFacebookID(), true);
}

bool GameData::NudgeInfo::ReadFromBlob(const rapidjson::Value& v, const ServerBlob& blob) {
    // Both numbers are checked before either field is written, so a refusal changes nothing.
    if (RecordJson::Uint64Misfit(v, "revision") || RecordJson::Int32Misfit(v, "LastNudgeTime")) return false;
    const rapidjson::Value* rev = RecordJson::Find(v, "revision");
    revision =
        rev != nullptr && rev->IsUint64() ? rev->GetUint64() : static_cast<uint64_t>(blob.GetRevision());
    const rapidjson::Value* last = RecordJson::Find(v, "LastNudgeTime");
    // A missing time becomes 0, and then the game's own times alone decide when the next nudge is
    // due.
    LastNudgeTime = last != nullptr && last->IsInt() ? last->GetInt() : 0;
    return true;
}

bool GameData::NudgeInfo::ReadFromBlob(const ServerBlob& blob) {
    rapidjson::Document document;
    if (!RecordJson::Parse(blob, document) || !document.IsObject()) return false;
    return ReadFromBlob(document, blob);
}

void GameData::NudgeInfo::WriteToBlob(ServerBlob& blob) const {
    blob.SetRevision(static_cast<long long>(revision));
    blob.SetData("{\"LastNudgeTime\":" + std::to_string(LastNudgeTime) + "}");
}

void GameData::NudgeInfo::SaveBlob(GameData* g) {
    if (g == nullptr) return;
    const std::string key = KeyHelpers::NudgeKeyFromGameKey(g->_gameKey);
    if (key.empty()) return;
    // Only ever raised here: a later move replaces the nudge time, an earlier one leaves it.
    LastNudgeTime = std::max(g->_lastMoveTime, LastNudgeTime);
    auto* blob = new ServerBlob(key.c_str(), "");
    WriteToBlob(*blob);
    // If the server does not know the key, the reply reaches Callback as an invalid key error, and
    // the blob is created there.
    YondelServer::StoreBlob(blob, this, nullptr);
}

void GameData::NudgeInfo::CreateBlob(GameData* g) {
    if (g == nullptr) return;
    const std::string key = KeyHelpers::NudgeKeyFromGameKey(g->_gameKey);
    if (key.empty()) return;
    // Unlike in SaveBlob, the time comes solely from the game's creation and last move.
    LastNudgeTime = std::max(g->_creationTime, g->_lastMoveTime);
    auto* blob = new ServerBlob(key.c_str(), "");
    WriteToBlob(*blob);
    blob->SetPermissions("everyone");
    YondelServer::CreateBlob(blob, this, nullptr);
}

void GameData::NudgeInfo::LoadBlob(GameData* g, const rapidjson::Value& loginReply) {
    // The login reply is used once. The flag falls only after a successful read, so a reply
    // without this game's entry leaves a later one free to fill it.
    if (g == nullptr || !notLoaded) return;
    const std::string key = KeyHelpers::NudgeKeyFromGameKey(g->_gameKey);
    if (key.empty()) return;
    const rapidjson::Value* nudges = RecordJson::Find(loginReply, "nudges");
    const rapidjson::Value* entry = nudges != nullptr ? RecordJson::Find(*nudges, key.c_str()) : nullptr;
    if (entry == nullptr) return;
    // Serves only to supply the revision when the entry has none of its own.
    const ServerBlob fresh(key.c_str(), "");
    if (ReadFromBlob(*entry, fresh)) notLoaded = false;
}

// Each nudge record hears only the replies of its own blob calls.
void GameData::NudgeInfo::Callback(YondelServerOp* op, const void* /*context*/) {
    if (op == nullptr || op->blob == nullptr) return;
    ServerBlob& blob = *op->blob;
    // An unknown key is told apart from other failures because it is the one that leads to
    // creating the blob; the rest end without a change.
    const bool missing = op->result == 3 && op->errorCode == YondelServer::ErrorInvalidKey;
    switch (op->operation) {
        case OP_CREATE_BLOB:
            if (op->result != 1) return;
            // Must come before the two calls below: the cache should store the blob with this
            // revision, and ReadFromBlob takes it from the blob, as the nudge text holds none.
            blob.SetRevision(1);
            ServerBlobCache::GetInstance()->SaveBlob(&blob);
            ReadFromBlob(blob);
            return;
        case OP_STORE_BLOB:
            if (missing) return CreateBlob(game);
            if (op->result != 1) return;
            // The revision from the reply goes onto the blob before it is cached. The text is this
            // record's own, so it is not read back.
            blob.SetRevision(op->revision);
            ServerBlobCache::GetInstance()->SaveBlob(&blob);
            return;
        case OP_READ_BLOB:
            if (missing) return CreateBlob(game);
            if (op->result != 1) return;
            // A blob that was read is cached as it came, and its nudge time then replaces the one
            // in memory.
            ServerBlobCache::GetInstance()->SaveBlob(&blob);
            ReadFromBlob(blob);
            return;
        default:
            return;
    }
}
