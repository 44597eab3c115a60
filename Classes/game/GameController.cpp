/*
 * Starts the game module, turns a URL from the host side into a screen and board state, and passes
 * return requests back to the native app. launch runs the InitializeGame command, whose success
 * leads to processPendingGameURL; from there processGameURL picks a handler by the URL's first
 * segment. Return requests store their arguments in members, and returnToNativeAfterPause reads
 * returnMode to choose the bridge call.
 */
#include "game/GameController.h"

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "Helpers/TRQAsyncResponder.h"
#include "Helpers/TRQBridgeAppToGame.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "Helpers/TRQCommandController.h"
#include "UserManager.h"
#include "base/Log.h"
#include "game/InitializeGame.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/view/GameView.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace {

constexpr size_t kMaxIdLength = 64;
const char kProcessLog[] = "GameController/processGameUrl";

// Empty segments are dropped, so "/match//abc/" gives "match" and "abc". After a trailing slash
// begin equals the size; find then returns npos and the loop ends without adding anything.
std::vector<std::string> splitAtSlashes(const std::string& url) {
    std::vector<std::string> segments;
    size_t begin = 0;
    while (begin <= url.size()) {
        const size_t slash = url.find('/', begin);
        const size_t end = slash == std::string::npos ? url.size() : slash;
        if (end > begin) segments.push_back(url.substr(begin, end - begin));
        if (slash == std::string::npos) break;
        begin = slash + 1;
    }
    return segments;
}

// The URL comes from outside the game: an id is only taken when it is plain text of bounded length.
bool isSafeMatchId(const std::string& id) {
    if (id.empty() || id.size() > kMaxIdLength) return false;
    // The unsigned char parameter matters: isalnum is undefined for negative values, which a plain
    // char holding a non-ASCII byte could be.
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) != 0 || c == '_' || c == '-' || c == ':';
    });
}

// Nine digits is the cap because 999999999 fits a 32-bit int while ten digits may not. Signs and
// spaces are refused, "007" gives 7, and id is left untouched on failure.
bool parseWordId(const std::string& text, int& id) {
    if (text.empty() || text.size() > 9) return false;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) return false;
    id = std::atoi(text.c_str());
    return true;
}

GameboardModel* board() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

void rejectURL(const std::string& url) {
    cocos2d::log("Game URL \"%s\" names no usable game; showing the blank screen", url.c_str());
}

}  // namespace

GameController* GameController::sharedController() {
    static GameController* controller = new GameController();
    return controller;
}

void GameController::launch() {
    auto responder = TRQAsyncResponder::create(this, &GameController::onGameInitialized);
    TRQCommandController::sharedController()->execute<InitializeGame>(responder);
}

void GameController::onGameInitialized(void*) {
    processPendingGameURL();
}

void GameController::processPendingGameURL() {
    // A URL that arrives before the view has started stays in place, so a later call can still
    // open it.
    if (TRQBridgeAppToGame::pendingGameURL.empty() || !GameView::sharedView()->getIsStarted()) return;
    const std::string url = TRQBridgeAppToGame::pendingGameURL;
    processGameURL(url);
    TRQBridgeAppToGame::pendingGameURL.clear();
}

void GameController::processGameURL(const std::string& url) {
    // The blank screen comes first, so a URL that is rejected or has no segments leaves nothing of
    // the previous screen showing.
    ScreenManager::sharedManager()->setScreen(ScreenID::BLANK, false);
    TRQBridgeGameToApp::getBridge()->beginPerformanceLog(kProcessLog);
    const std::vector<std::string> segments = splitAtSlashes(url);
    if (!segments.empty()) {
        UserData* local = UserManager::GetInstance()->GetLocalUserData();
        if (local != nullptr) board()->setLocalUser(local);
        const std::string& kind = segments[0];
        if (kind == "match") {
            openMatch(segments);
        } else if (kind == "create") {
            openCreate(segments);
        } else if (kind == "debug") {
            ScreenManager::sharedManager()->setScreen(ScreenID::BRIDGE_TEST_PANEL, false);
        } else {
            rejectURL(url);
        }
    }
    TRQBridgeGameToApp::getBridge()->completePerformanceLog(kProcessLog, "");
}

// Expects match/<id> and ignores further segments. A bare "match" returns early and leaves the
// blank screen up.
void GameController::openMatch(const std::vector<std::string>& segments) {
    if (segments.size() < 2) return;
    const std::string& matchId = segments[1];
    if (!isSafeMatchId(matchId)) {
        rejectURL("match/" + matchId);
        return;
    }
    auto* match = Model::sharedModel()->get<MatchData>(Model::MATCH_DATA);
    // The reset has to come before the id and the JSON are filled in, since the player list and
    // the moves are read from this object below.
    match->reset();
    match->matchId = matchId;
    match->processMatchJSON(TRQBridgeGameToApp::getBridge()->getMatchData(matchId).c_str());
    const std::string localId = UserManager::GetInstance()->GetLocalUserId();
    for (const std::string& playerId : match->playerIds) {
        // The local player and ids without user data are passed over; if nobody remains, the
        // board's other user is not set here.
        if (playerId == localId) continue;
        UserData* other = UserManager::GetInstance()->GetUserData(playerId);
        if (other != nullptr) board()->setOtherUser(other);
    }
    // Word select is the default, for instance when only the local player has drawn. If the
    // opponent has also guessed and playbackSeen is 0, playback wins, even when an opponent
    // drawing is waiting. Once playbackSeen is no longer 0, that drawing leads to guessing, unless
    // guessComplete is set.
    GameboardModel::State state = GameboardModel::STATE_WORD_SELECT;
    if (!match->moves.empty()) {
        bool ownDrawing = false, opponentGuess = false, opponentDrawing = false;
        for (const auto& move : match->moves) {
            const bool own = move->creator == localId;
            if (move->type == "draw" && own) ownDrawing = true;
            if (move->type == "guess" && !own) opponentGuess = true;
            if (move->type == "draw" && !own) opponentDrawing = true;
        }
        if (opponentGuess && ownDrawing && match->playbackSeen == 0) {
            state = GameboardModel::STATE_PLAYBACK;
        } else if (opponentDrawing && !match->guessComplete) {
            state = GameboardModel::STATE_GUESSING;
        }
    }
    board()->setState(state, false, true);
}

void GameController::openCreate(const std::vector<std::string>& segments) {
    int wordId = 0;
    // The word id is checked before the board changes, so a bad one leaves the state alone. A bare
    // "create" passes and opens free draw without setting a word.
    if (segments.size() >= 2 && !parseWordId(segments[1], wordId)) {
        rejectURL("create/" + segments[1]);
        return;
    }
    board()->setState(GameboardModel::STATE_FREE_DRAW, false, true);
    if (segments.size() >= 2) {
        board()->setWordItem(Model::sharedModel()->get<WordListModel>(Model::WORD_LIST)->getWordById(wordId, 0));
    }
}

void GameController::returnToNativeMenu() {
    if (returnPending) return;
    // The flag must be set before the call below, because returnToNativeAfterPause does nothing
    // without it.
    returnPending = true;
    returnMode = 0;
    returnToNativeAfterPause();
}

void GameController::returnToNativeAndSubmitAndShareMove(const std::string& id, Bytes* bytes,
                                                         const std::string& text1, const std::string& text2,
                                                         const std::string& text3, const std::string& text4,
                                                         bool flag) {
    if (returnPending) return;
    moveId = id;
    // Only the pointer is kept, so the buffer must stay valid until the bridge call, which is made
    // before this method returns.
    moveBytes = bytes;
    moveText1 = text1;
    moveText2 = text2;
    moveText3 = text3;
    moveText4 = text4;
    moveShareFlag = flag;
    returnPending = true;
    returnMode = 1;
    returnToNativeAfterPause();
}

// Shares moveBytes, moveText1 and moveText4 with the submit path and overwrites them; the other
// move fields keep their old values, which mode 2 does not read.
void GameController::returnToNativeAndShareMedia(const std::string& media1, const std::string& media2,
                                                 Bytes* bytes, const std::string& text1, const std::string& text4) {
    if (returnPending) return;
    mediaText1 = media1;
    mediaText2 = media2;
    moveBytes = bytes;
    moveText1 = text1;
    moveText4 = text4;
    returnPending = true;
    returnMode = 2;
    returnToNativeAfterPause();
}

void GameController::returnToNativeAfterPause() {
    if (!returnPending) return;
    // Cleared before the bridge is called, so a new return request made from within that call is
    // not turned away.
    returnPending = false;
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    Bytes empty;
    // A null buffer is passed on as an empty one, since the bridge calls are given an object and
    // not a pointer.
    Bytes& bytes = moveBytes != nullptr ? *moveBytes : empty;
    switch (returnMode) {
        case 0:
            bridge->returnToMenu();
            break;
        case 1:
            bridge->returnToSubmitAndShareMove(moveId, bytes, moveText1, moveText2, moveText3, moveText4,
                                               moveShareFlag);
            break;
        case 2:
            bridge->returnToShareMedia(mediaText1, mediaText2, bytes, moveText1, moveText4);
            break;
        default:
            break;
    }
}

// Goes straight to the bridge and neither checks nor sets returnPending.
void GameController::returnToNativeAndShowInterstitial(const std::string& text) {
    TRQBridgeGameToApp::getBridge()->returnToMenuAndShowInterstitial(text);
}
