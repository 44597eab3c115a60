/*
 * Turns the host application's match JSON into the fields, moves and tracks a turn needs, and
 * writes the streak data back as JSON. processMatchJSON reads the plain fields first, then the
 * moves; classifyMoves picks the latest relevant moves and their addresses, and fetchTracks loads
 * the tracks from those addresses. Player ids and moves are appended, so an object that already
 * held a match needs reset() before the next one is read.
 */
#include "game/model/MatchData.h"

#include <boost/crc.hpp>

#include <cstdlib>
#include <sstream>

#include "Helpers/TRQBridgeGameToApp.h"
#include "Helpers/TRQJson.h"
#include "Helpers/lkjson/Boolean.h"
#include "Helpers/lkjson/Number.h"
#include "Helpers/lkjson/Object.h"
#include "Helpers/lkjson/Root.h"
#include "Helpers/lkjson/String.h"
#include "game/model/DebugModel.h"

namespace {

constexpr int kDebugGuessWordId = 10;

int Truncated(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

int StreakOf(const TRQJsonObject& data, const char* name) {
    const double value = data.getNumber(name);
    // Below 1, and what is no number at all (0 times a huge power reads as none), is a streak of 1.
    return value >= 1 ? Truncated(value) : 1;
}

std::vector<unsigned char> ToBytes(const std::vector<char>& bytes) {
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

}  // namespace

// The three move pointers point into moves, so they are nulled together with it.
void MatchData::clearMoves() {
    moves.clear();
    ownLastDrawingMove = opponentLastDrawingMove = opponentLastGuessMove = nullptr;
}

void MatchData::reset() {
    const double keptTimestamp = modTimestamp;
    clearMoves();
    *this = MatchData();
    // A default object has streaks of 0, for which getGameDataJSON writes "{}"; after a reset they
    // count as 1 and are written out.
    lastStreak = 1;
    currentStreak = 1;
    modTimestamp = keptTimestamp;
}

void MatchData::processMatchJSON(const char* text) {
    // The text "test" fills the three tracks with generated data and leaves the other fields
    // alone.
    if (text != nullptr && std::string(text) == "test") {
        DebugModel debug;
        opponentGuessTrack = ToBytes(debug.generateGuessTrack(kDebugGuessWordId, true));
        opponentDrawingTrack = ToBytes(debug.generateDrawTrack());
        ownDrawingTrack = ToBytes(debug.generateDrawTrack());
        return;
    }
    boost::shared_ptr<TRQJsonObject> root = TRQJson::parseJsonStringWithRootObject(text != nullptr ? text : "");
    // Null or unparsable text is treated as an empty object, so the code below needs no null
    // check.
    if (!root) root = TRQJson::createJsonObject();
    updateVersion = Truncated(root->getNumber("updateVersion"));
    creator = root->getString("creator");
    if (const auto ids = root->getArray("playerIds")) {
        for (const auto& value : ids->getValues()) {
            if (const auto* id = boost::any_cast<std::string>(&value)) playerIds.push_back(*id);
        }
    }
    currentTurn = root->getString("currentTurn");
    moveCount = Truncated(root->getNumber("moveCount"));
    modTimestamp = root->getNumber("modTimestamp");
    if (const auto data = root->getObject("data")) {
        lastStreak = StreakOf(*data, "lastStreak");
        currentStreak = StreakOf(*data, "currentStreak");
        playbackSeen = Truncated(data->getNumber("playbackSeen"));
        isTutorial = data->getBool("isTutorial");
        locale = data->getString("locale");
        guessComplete = data->getBool("guessComplete");
    } else {
        lastStreak = currentStreak = 1;
        playbackSeen = 0;
        isTutorial = guessComplete = false;
        locale.clear();
        // Without a data object the timestamp read above is dropped as well.
        modTimestamp = 0;
    }
    const std::string currentUser = TRQBridgeGameToApp::getBridge()->getCurrentUserId();
    if (const auto list = root->getArray("moves")) {
        for (int i = 0; i < list->size(); ++i) {
            moves.push_back(std::make_unique<MoveData>());
            moves.back()->processJsonObject(list->getObject(i));
        }
    }
    // The order matters: classifying needs the complete move list, and fetching needs the
    // addresses that classifying sets.
    classifyMoves(currentUser);
    fetchTracks();
}

// Later moves overwrite earlier ones, so the last fitting move in the list wins. The local
// player's own guesses are passed over.
void MatchData::classifyMoves(const std::string& currentUser) {
    for (const auto& move : moves) {
        // Guards the front() calls below, which need at least one attachment.
        if (move->attachmentUrls.empty()) continue;
        const bool own = move->creator == currentUser;
        if (move->type == "draw" && own) {
            ownDrawingAddress = move->attachmentUrls.front();
            ownLastDrawingMove = move.get();
        } else if (move->type == "draw") {
            opponentDrawingAddress = move->attachmentUrls.front();
            opponentLastDrawingMove = move.get();
        } else if (move->type == "guess" && !own) {
            opponentGuessAddress = move->attachmentUrls.front();
            opponentLastGuessMove = move.get();
        }
    }
}

void MatchData::fetchTracks() {
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    const std::pair<const std::string*, std::vector<unsigned char>*> tracks[] = {
        {&ownDrawingAddress, &ownDrawingTrack},
        {&opponentDrawingAddress, &opponentDrawingTrack},
        {&opponentGuessAddress, &opponentGuessTrack}};
    for (const auto& [address, track] : tracks) {
        // No address means no request, and the track keeps what it held.
        if (address->empty()) continue;
        try {
            *track = bridge->getTrack(*address);
        } catch (...) {
            // The host failed to give the track: the turn goes on without it.
            track->clear();
        }
    }
}

std::string MatchData::getGameDataJSON() const {
    // Both streaks are 0 in an object that has been neither reset nor filled from JSON.
    if (currentStreak == 0 && lastStreak == 0) return "{}";
    auto* object = new lkjson::Object();
    object->linkValue("lastStreak", new lkjson::Number(lastStreak));
    object->linkValue("currentStreak", new lkjson::Number(currentStreak));
    object->linkValue("playbackSeen", new lkjson::Number(playbackSeen));
    object->linkValue("guessComplete", new lkjson::Boolean(guessComplete));
    if (isTutorial) object->linkValue("isTutorial", new lkjson::Boolean(true));
    object->setString("locale", locale);
    lkjson::Root root;
    root.linkValue(object);
    std::ostringstream text;
    root.print(text, false);
    return text.str();
}

uint32_t MatchData::Crc32(const std::string& bytes) {
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.size());
    return crc.checksum();
}

uint32_t MatchData::getUniqueValueForMatch() const {
    // Two moves share a turn number: move counts 1 and 2 give 1, 3 and 4 give 2. The sum is made
    // in long long so that the largest int cannot overflow. An id containing "RANDOM" takes a
    // std::rand() number instead, so its value can differ from call to call.
    const long long turn = matchId.find("RANDOM") != std::string::npos
                               ? std::rand()
                               : (static_cast<long long>(moveCount) + 1) / 2;
    // With 3 moves and the id "m7" the checksum is taken over "2m7".
    return Crc32(std::to_string(turn) + matchId);
}
