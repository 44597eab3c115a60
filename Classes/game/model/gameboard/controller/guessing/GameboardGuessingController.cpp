/*
 * Runs a turn in which the player guesses the word of an opponent's drawing while that drawing is
 * replayed. start() loads the track into the parser and leaves the board paused; the tap-to-start
 * notification lifts the pause, and from then on update() steps the replay and the recorder.
 * Guesses, bombs and popups arrive as notifications, and m_outcomeDecided lets only the first of a
 * right guess, a give-up or a guess-later through. A right guess hurries the replay to its end and
 * is scored after a short delay, a give-up is scored at once, and a guess-later leaves without
 * scoring. Scoring updates the game record first, then hands the guess track to a per-game saver,
 * whose reply credits the player and saves the game.
 */
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"

#include <algorithm>
#include <cstring>

#include "AdManager.h"
#include "CurrencyManager.h"
#include "FacebookImpl.h"
#include "FreeBombPopup.h"
#include "Game.h"
#include "GameDataManager.h"
#include "Helpers/KDBridgeGameToApp.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "NetworkInfo.h"
#include "RevisionedSaver.h"
#include "ServerBlob.h"
#include "SocialShareHelper.h"
#include "UserManager.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/GameData.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/canvas/GLDrawingSurface.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"

namespace names = GameboardNotificationNames;

namespace {

using Handler = void (GameboardGuessingController::*)(cocos2d::Ref*);

// Divides the drawing's length to give the replay speed, so between the two limits below every
// drawing takes about 8 seconds to replay: 24000 ms gives speed 3, 40000 ms gives speed 5.
constexpr double kMillisecondsPerSpeedStep = 8000.0;
constexpr float kMinReplaySpeed = 2.0f;
constexpr float kMaxReplaySpeed = 6.0f;
// Seconds between a right guess and its scoring when the canvas had already reported the whole
// drawing as played; the next constant is used when the canvas finishes after the guess.
constexpr float kConfirmAfterIdle = 1.0f;
constexpr float kConfirmAfterCatchUp = 2.0f;
// Seconds of drawing asked for per fast-play frame. The step is also marked as hurried, which
// leaves the frame's work budget to limit how much is drawn.
constexpr float kFastPlayStep = 0.16f;
constexpr int kResultNone = 0;
constexpr int kResultWon = 1;
constexpr const char* kNoBombs = "show_buy_bomb_popup";
constexpr const char* kRandomBucket = "virus";
// A guess looks its word up outside any special category.
constexpr int kNoSelectedCategory = -1;

cocos2d::__NotificationCenter* notifications() {
    return cocos2d::__NotificationCenter::getInstance();
}

cocos2d::Scheduler* scheduler() {
    return cocos2d::Director::getInstance()->getScheduler();
}

// The match's streaks; a blank one stands in while the registry has none.
MatchData* matchData() {
    if (auto* match = Model::sharedModel()->get<MatchData>(Model::MATCH_DATA)) return match;
    static MatchData blank;
    return &blank;
}

// The letter pool of the current rack, empty without a rack model.
std::string letterPool() {
    auto* rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK);
    return rack != nullptr ? rack->_poolText : std::string();
}

// One row per notification; the constructor registers from this table and the destructor
// unregisters from it, so a new notification belongs here to be covered by both.
struct Observation {
    const char* name;
    Handler handler;
    // Registered with the controller itself as the sender filter.
    bool selfFiltered;
};

// A row with a null handler needs an entry of the same name in the constructor's list of private
// handlers. Without one, a null member pointer would be registered and called when the
// notification is posted.
const Observation kObservations[] = {
    {names::TapToStart, &GameboardGuessingController::onIntroComplete, false},
    {names::SubmitGuess, nullptr, false},
    {names::PlayedCompleteDrawing, nullptr, true},
    {names::DrawingPlaybackDone, &GameboardGuessingController::onDrawingPlaybackDone, false},
    {names::ConsumeCurrency, nullptr, false},
    {names::TilePressed, nullptr, true},
    {names::RecallButtonEnable, nullptr, true},
    {names::RecallButtonDisable, nullptr, true},
    {names::ShowGiveUpPopup, nullptr, true},
    {names::ShowGuessLaterPopup, nullptr, true},
    {names::Pass, &GameboardGuessingController::onPass, false},
    {names::GuessLater, nullptr, true},
    {names::SocialShareClicked, nullptr, true},
    {names::DoneAnimation, nullptr, false},
};

// Text for the give-up log only. Codes 0 and 1 both read as "easy", although pointsFor gives them
// 1 and 2 points.
const char* difficultyName(int code) {
    switch (code) {
        case 2:
            return "medium";
        case 3:
            return "hard";
        case 4:
            return "special";
        default:
            return "easy";
    }
}

// Points of a right guess by the drawing's difficulty code.
int pointsFor(int difficulty, int wordValue) {
    switch (difficulty) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        // Only this code pays the word's own value; the others pay a fixed 1 to 3 points, and a
        // code outside 0 to 3, such as 4, pays 1.
        case 3:
            return wordValue;
        default:
            return 1;
    }
}

}  // namespace

// Both flags are class-wide because RestartFreeBombWait and OfferFreeBomb work for whatever target
// they are given. This one is true while an idle wait is running, not only once it has run out.
bool GameboardGuessingController::IsUserInactiveDuringGuess = false;
bool GameboardGuessingController::IsFreeBombPopupShown = false;

// Replaceable hooks for the error dialogs raised by the guess track store. A hook that is set is
// called in place of the built-in dialog; see storeFor.
GameboardGuessingController::Links& GameboardGuessingController::GetLinks() {
    static Links links;
    return links;
}

// Returns a plain new object that has not been put in the autorelease pool, unlike the usual
// cocos2d create(), so the caller holds the first reference.
GameboardGuessingController* GameboardGuessingController::create() {
    return new GameboardGuessingController();
}

GameboardGuessingController::GameboardGuessingController() : m_parser(new DrawingParser()) {
    // Handlers that are private members are bound here; the table above names the public ones.
    const std::pair<const char*, Handler> privateHandlers[] = {
        {names::SubmitGuess, &GameboardGuessingController::onSubmitGuess},
        {names::PlayedCompleteDrawing, &GameboardGuessingController::OnPlayedCompleteDrawing},
        {names::ConsumeCurrency, &GameboardGuessingController::onConsume},
        {names::TilePressed, &GameboardGuessingController::OnTilePressed},
        {names::RecallButtonEnable, &GameboardGuessingController::OnRecallButtonEnable},
        {names::RecallButtonDisable, &GameboardGuessingController::OnRecallButtonDisable},
        {names::ShowGiveUpPopup, &GameboardGuessingController::giveUpPressed},
        {names::ShowGuessLaterPopup, &GameboardGuessingController::guessLaterPressed},
        {names::GuessLater, &GameboardGuessingController::onGuessLater},
        {names::SocialShareClicked, &GameboardGuessingController::OnSocialShareClicked},
        {names::DoneAnimation, &GameboardGuessingController::onAnimationDone},
    };
    for (const Observation& observation : kObservations) {
        Handler handler = observation.handler;
        // Compares the text of the names, not their pointers. Rows without a match keep the
        // handler given in the table.
        for (const auto& [name, bound] : privateHandlers)
            if (std::strcmp(name, observation.name) == 0) handler = bound;
        // With a sender filter, a notification posted on behalf of another board controller does
        // not reach this one, though both observe the same name.
        notifications()->addObserver(this, static_cast<cocos2d::SEL_CallFuncO>(handler), observation.name,
                                     observation.selfFiltered ? this : nullptr);
    }
    // Needed for guess tracks scored while offline: the connectivity event is what sends them
    // later.
    NetworkInfo::AddNetworkInfoEventListener(this);
}

// The notification centre and the scheduler keep bare pointers to their targets, so each
// registration has to go before the object does, or the next post or tick would call into freed
// memory.
GameboardGuessingController::~GameboardGuessingController() {
    NetworkInfo::RemoveNetworkInfoEventListener(this);
    scheduler()->unscheduleAllForTarget(this);
    for (const Observation& observation : kObservations)
        notifications()->removeObserver(this, observation.name);
    delete m_parser;
}

// Length divided by 8000, held between 2 and 6. A 10000 ms drawing gives 1.25 and is raised to 2;
// a 60000 ms one gives 7.5 and is lowered to 6, so it replays in about 10 seconds.
float GameboardGuessingController::replaySpeedFor(double drawingMilliseconds) {
    const float speed = static_cast<float>(drawingMilliseconds / kMillisecondsPerSpeedStep);
    return std::clamp(speed, kMinReplaySpeed, kMaxReplaySpeed);
}

// An ordinary game takes precedence, with the random one as fallback. The result can be null when
// neither manager has an active game, so callers check it.
GameData* GameboardGuessingController::turnGame() const {
    if (GameData* game = GameDataManager::GetInstance()->GetActiveGameData()) return game;
    return VirusGameManager::GetInstance()->GetActiveVGameData();
}

// Looks at the random manager alone, while turnGame prefers an ordinary game, so the two agree
// only as long as both kinds are not active together.
bool GameboardGuessingController::isRandomTurn() const {
    return VirusGameManager::GetInstance()->GetActiveVGameData() != nullptr;
}

GameboardGuessingScreen* GameboardGuessingController::guessingScreen() const {
    return dynamic_cast<GameboardGuessingScreen*>(m_screen);
}

// Either resumes a turn that the shop covered or sets up a fresh one. The fresh path fills the
// parser first, then the model from the parser, and only then shows the screen, so the screen
// opens on the new word.
void GameboardGuessingController::start(bool animate) {
    if (m_gameboardModel && m_gameboardModel->getReturningFromShop()) {
        // Back from the bomb shop: the turn goes on where it was left.
        m_active = true;
        // Pushed without resetting any turn flag, parser position or recording, since end() left
        // all of them waiting.
        ScreenManager::sharedManager()->pushScreen(ScreenID::GAMEBOARD_GUESSING, animate);
        setPause(false);
        return;
    }
    AbstractGameboardController::start(animate);
    m_totalTime = 0;
    m_recorder = m_gameboardModel ? m_gameboardModel->getGuessingRecorder() : nullptr;
    m_active = true;
    // The replay stands still until onIntroComplete clears this; update() returns early while it
    // is set.
    m_paused = true;
    m_turnEnded = m_guessedCorrectly = m_started = m_resultsShown = false;
    m_fastPlay = m_correctGuessPending = m_surfaceIdleSeen = m_drawingDone = false;
    m_outcomeDecided = false;

    GameData* game = turnGame();
    if (game != nullptr) {
        GameData::User* opponent = game->GetOtherUser();
        const std::vector<unsigned char>& track = opponent->GetDrawingTrack();
        // The track is stored as unsigned bytes while the parser takes plain char, hence the copy.
        // Word, category, difficulty and drawing time are read from the parser, so this has to
        // come before those reads.
        m_parser->setData(std::vector<char>(track.begin(), track.end()));
        const unsigned long long socialId =
            opponent->userRecord != nullptr ? opponent->userRecord->GetFacebookID() : 0;
        // An opponent who plays is no longer one to invite.
        FacebookImpl* social = FacebookImpl::GetInstance();
        if (socialId != 0 && social->GetIsLoggedIn()) social->RemoveFBId(socialId);
    }
    // Has to follow setData, because the speed depends on the length of the track just loaded.
    m_replaySpeed = replaySpeedFor(m_parser->getDrawingTimeInMS());
    if (m_recorder) m_recorder->reset();

    if (m_gameboardModel) {
        // From here on the guess check, the scoring and the tracking read the word and its value
        // from the model, not from the parser.
        m_gameboardModel->setWord(m_parser->getWord());
        m_gameboardModel->setCategory(m_parser->getCategory());
        m_gameboardModel->setWordValue(m_parser->getDifficulty());
        m_gameboardModel->setWordDifficulty(m_parser->getDifficultyClass());
        if (auto* words = Model::sharedModel()->get<WordListModel>(Model::WORD_LIST))
            m_gameboardModel->setWordItem(
                words->getWordById(static_cast<int>(m_parser->getMetaNumber("wordId")), kNoSelectedCategory));
    }
    if (auto* rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK)) rack->fetchStarRevealCost();
    if (m_gameboardModel)
        TRQBridgeGameToApp::getBridge()->setStringPropertyForCurrentUser(
            "lastWordGuessed", m_gameboardModel->getWordItem().word);
    ScreenManager::sharedManager()->setScreen(ScreenID::GAMEBOARD_GUESSING, animate);

    const std::string key = game ? game->GetGameKey() : "";
    const std::string coins = std::to_string(CurrencyManager::GetInstance()->getCoinCount());
    const std::string bombs = std::to_string(CurrencyManager::GetInstance()->getBombCount());
    XTracker::GetTracker()->LogCount("yon_qst", "game_guess", "game_start", key.c_str(), coins.c_str(),
                                     bombs.c_str(), 0);
    // Dropping an earlier registration first lets start() run again without end() in between and
    // still leaves a single update per frame.
    scheduler()->unscheduleUpdate(this);
    scheduler()->scheduleUpdate(this, 0, false);
}

// Called both when the shop covers the board and when the turn is really left; the model's flag
// tells them apart. In the shop case the update stays scheduled but does nothing, as the
// controller is paused and inactive.
void GameboardGuessingController::end() {
    if (m_gameboardModel && m_gameboardModel->getReturningFromShop()) {
        // Only covered by the shop: the replay and the recording wait.
        setPause(true);
        m_active = false;
        return;
    }
    m_active = false;
    scheduler()->unscheduleUpdate(this);
    if (m_recorder) m_recorder->stopRecording();
}

void GameboardGuessingController::update(float dt) {
    if (!m_active || m_paused || m_pausedForTrash) return;
    if (m_totalTime == 0) clampDeltaTime(dt);
    m_totalTime = static_cast<int32_t>(static_cast<float>(m_totalTime) + dt);
    // Normal speed applies only while the turn is open and not hurried. Once a right guess is made
    // or scored, each frame goes through runFastPlay, which also opens the result scene when the
    // replay runs out.
    if (!m_turnEnded && !m_fastPlay) {
        processPlayback(dt);
    } else {
        runFastPlay();
    }
    // Runs after the playback step and only in unpaused frames, so the recorded guess times leave
    // out time spent in the shop or before the start tap.
    if (m_recorder) m_recorder->update(dt);
}

// The rest of the drawing in order, as much of it as a frame's work allows, so that a long drawing
// finishes in a few frames and no drawing freezes the board.
void GameboardGuessingController::runFastPlay() {
    // Makes the step below exactly 0.16 seconds instead of a multiple of it; setFastPlay(false)
    // works the normal speed out again from the drawing.
    m_replaySpeed = 1.0f;
    if (m_parser->getIsPlaying()) {
        processPlayback(kFastPlayStep, true);
        // Checked again because a track error inside processPlayback can take the player off the
        // board. A replay still going is picked up on the next frame.
        if (!m_active || m_parser->getIsPlaying()) return;
    }
    // Fast play may finish before the delayed guessCorrect has run. Until then m_guessedCorrectly
    // is false and the frames pass without a result; after it, the result is shown once, guarded
    // by both the model's result and m_resultsShown.
    const bool won = m_gameboardModel && m_gameboardModel->getResult() == kResultNone && m_guessedCorrectly &&
                     !m_resultsShown;
    if (!won) return;
    m_gameboardModel->setResult(kResultWon);
    showGameResultsScreen(0.0f);
    m_resultsShown = true;
}

// Advances a parser and passes what it yields to a screen, using no controller state, so the
// caller supplies everything. Returns false once the parser finds the track invalid, and in that
// case nothing is drawn from the step.
bool GameboardGuessingController::StepReplay(DrawingParser& parser, float seconds, bool hurried,
                                             bool fastPlay, bool fastCommands,
                                             AbstractGameboardScreen* screen) {
    DrawingParser::Commands commands;
    parser.step(seconds, commands, hurried || fastPlay, DrawingParser::kFrameWork);
    if (!parser.getIsValid()) return false;
    if (!commands.empty() && screen != nullptr) screen->processRemoteDrawingCommands(commands, fastCommands);
    // Posted on every fast-play step, even one that yields no commands, so the canvas hears of
    // fast play also when the parser has already run dry.
    if (fastPlay) notifications()->postNotification(GLDrawingSurface::kStartFastPlay);
    return true;
}

void GameboardGuessingController::processPlayback(float dt, bool hurried) {
    if (StepReplay(*m_parser, m_replaySpeed * dt, hurried, m_fastPlay, m_turnEnded || m_fastPlay,
                   guessingScreen()))
        return;
    notifyDrawingProcessorError();
    scheduler()->unscheduleAllForTarget(this);
    // The host's message does nothing here: the board's error dialog tells the player, and leads
    // to the main screen, whether the track was cut short or is otherwise unreadable.
    if (m_screen) m_screen->processDrawingError();
}

void GameboardGuessingController::processGuessingCommand(GuessingCommand* command) {
    if (m_recorder) m_recorder->recordCommand(command);
}

// Opens the turn: playback, recording and the free bomb wait all begin here. The rack's letters
// are recorded as the first command, so the recording holds the starting tiles ahead of any move.
void GameboardGuessingController::onIntroComplete(cocos2d::Ref*) {
    if (!m_active) return;
    m_paused = false;
    m_started = true;
    if (m_recorder && m_gameboardModel) {
        m_recorder->startRecording(m_replaySpeed);
        m_recorder->recordMetaData("word", m_gameboardModel->getWord());
        m_recorder->recordMetaData("wordId", static_cast<double>(m_gameboardModel->getWordItem().id));
        const std::string pool = letterPool();
        m_recorder->recordMetaData("tiles", pool);
        GuessingCommand setTiles(GuessingCommand::SET_TILES);
        setTiles.tiles = pool;
        m_recorder->recordCommand(&setTiles);
    }
    if (GameboardGuessingScreen* screen = guessingScreen()) screen->OnTapToStart();
    IsFreeBombPopupShown = false;
    StartFreeBombTimer();
    trackAction("start", false);
}

// Checks a guess and, if right, closes the turn to other outcomes. Without a connection the guess
// is dropped with no reply to the player, and a wrong one leaves the turn open for another try.
void GameboardGuessingController::onSubmitGuess(cocos2d::Ref* object) {
    if (!m_active || m_outcomeDecided || !NetworkInfo::IsConnected() || !m_gameboardModel) return;
    const char* guess = GameboardNotificationObjects::readGuess(object);
    if (guess == nullptr) return;
    m_correctGuessPending = false;
    const std::string& word = m_gameboardModel->getWord();
    const int itemId = m_gameboardModel->getWordItem().id;
    if (!GameboardNotificationObjects::guessSpells(guess, word)) {
        if (GameboardGuessingScreen* screen = guessingScreen()) screen->showIncorrectGuess();
        trackAction("incorrect", true);
        KDBridgeGameToApp::getBridge()->setWordGuessed(itemId, false);
        logGuess("incorrect:" + word);
        return;
    }
    // Set before the delayed scoring, so a give-up, a guess-later or a second guess arriving in
    // the one or two seconds between is ignored.
    m_outcomeDecided = true;
    IsUserInactiveDuringGuess = false;
    setFastPlay(true);
    if (GameboardGuessingScreen* screen = guessingScreen()) screen->showCorrectGuess();
    m_correctGuessPending = true;
    // Scoring needs both a right guess and a fully played canvas, in either order. If the canvas
    // was done first, it is confirmed here after 1 second; otherwise m_correctGuessPending makes
    // OnPlayedCompleteDrawing confirm it after 2.
    if (m_surfaceIdleSeen) confirmCorrectGuess(kConfirmAfterIdle);
    logGuess("correct:" + word);
}

void GameboardGuessingController::logGuess(const std::string& phylum) {
    GameData* game = turnGame();
    const std::string key = game ? game->GetGameKey() : "";
    const std::string streakStart = game ? std::to_string(game->GetStreakStartTime()) : "1";
    XTracker::GetTracker()->LogCount("yon_qst", "game_guess", phylum.c_str(), key.c_str(), "0",
                                     streakStart.c_str(), 0);
}

// Remembers that the canvas is done even when no guess is pending, so a right guess made later
// need not wait for another such notification.
void GameboardGuessingController::OnPlayedCompleteDrawing(cocos2d::Ref*) {
    m_surfaceIdleSeen = true;
    if (m_correctGuessPending) confirmCorrectGuess(kConfirmAfterCatchUp);
}

void GameboardGuessingController::confirmCorrectGuess(float delay) {
    // A repeat count of 0 makes the timer fire once, with the delay passed as its interval. The
    // cast selects the overload that takes a float, as the scheduler requires.
    scheduler()->schedule(static_cast<cocos2d::SEL_SCHEDULE>(&GameboardGuessingController::guessCorrect),
                          this, delay, 0, 0.0f, false);
    // Reported before guessCorrect raises the streak, so the tracked turn value is the streak the
    // player had when guessing.
    trackAction("correct", true);
    if (m_gameboardModel)
        KDBridgeGameToApp::getBridge()->setWordGuessed(m_gameboardModel->getWordItem().id, true);
    // Clearing both flags uses up the pair; a further canvas notification would otherwise schedule
    // the scoring a second time.
    m_correctGuessPending = false;
    m_surfaceIdleSeen = false;
}

// Scores the right guess. The streak moves only in the guessing state: a current streak of 4
// becomes the last streak and 5 the current one.
void GameboardGuessingController::guessCorrect(float) {
    if (m_gameboardModel && m_gameboardModel->getState() == GameboardModel::STATE_GUESSING) {
        MatchData* match = matchData();
        match->lastStreak = match->currentStreak;
        match->currentStreak += 1;
    }
    m_turnEnded = true;
    // Must be set before onSubmitTest, which passes it on as the outcome. It also allows
    // runFastPlay to show the result scene.
    m_guessedCorrectly = true;
    m_drawingDone = true;
    onSubmitTest();
    if (matchData()->isTutorial) trackTutorialAction("6_guess_letters/clicked");
}

// The turn's one outcome goes into the record at once, connected or not; the store of its guess
// track follows, and waits for the connection when there is none.
void GameboardGuessingController::onSubmitTest() {
    if (!m_active) return;
    GameData* game = turnGame();
    if (game == nullptr) return;
    std::vector<char> track;
    if (m_gameboardModel) m_recorder = m_gameboardModel->getGuessingRecorder();
    // Taken before the outcome is applied, so the track holds everything recorded up to this
    // moment and nothing after it.
    if (m_recorder) track = m_recorder->getGuessForSubmit();
    // Comes before the store because the store's reply saves this same game, which by then has to
    // carry the score and the streak.
    applyOutcome(*game, m_guessedCorrectly);
    storeGuessTrack(*game, track);
}

// Writes the result into the game in memory; nothing is sent from here. For example, a right guess
// at difficulty 1 scores 2 points and continues the streak, while a miss scores 0.
void GameboardGuessingController::applyOutcome(GameData& game, bool correct) {
    const int wordValue = m_gameboardModel ? m_gameboardModel->getWordValue() : 0;
    const int difficulty = m_gameboardModel ? m_gameboardModel->getWordDifficulty() : 0;
    if (correct) {
        game.OnPlayerScored(static_cast<unsigned>(pointsFor(difficulty, wordValue)));
        game.OnPlayerGuessedCorrect();
        game.OnStreakContinued();
    } else {
        // The give-up began the streak already.
        game.OnPlayerScored(0);
        game.OnPlayerGuessedWrong();
    }
    // The recorder counts seconds and the game takes milliseconds: 12.5 becomes 12500. Without a
    // recorder the time is 0.
    const double elapsedMs = m_recorder ? m_recorder->getElapsedTime() * 1000.0 : 0.0;
    game.OnGuessTimeElapsed(elapsedMs);
    if (!isRandomTurn()) game.OnCurrentPlayerSavedGuessTrack();
    game.ClearPendingDrawingPlayer();
    if (UserData* local = UserManager::GetInstance()->GetLocalUserData()) local->IncrementTurnCounter();
}

GameboardGuessingController::GuessTrackStore& GameboardGuessingController::storeFor(
    const std::string& gameKey) {
    // Creates the entry on first use and keeps it, so later turns of the same game go through the
    // same saver. Several games can have stores open at once.
    GuessTrackStore& store = m_stores[gameKey];
    if (store.saver) return store;
    RevisionedSaver::Owner owner;
    // The key is captured by value because the reply may come after another game has become the
    // active one.
    owner.stored = [this, gameKey](const ServerBlob& stored) { onGuessTrackStored(gameKey, stored); };
    owner.conflict = [](const ServerBlob&) {
        if (GetLinks().showMultipleLoginError) return GetLinks().showMultipleLoginError();
        Game::ShowMultipleLoginError();
    };
    // Only once every retry is used up; the scored turn stays and goes out again after the new login.
    owner.gaveUp = [] {
        if (GetLinks().showSaveError) return GetLinks().showSaveError();
        ErrorPopup::ShowServerErrorMessage("errors.save_guess_track", Game::OnUnrecoverableError);
    };
    store.saver = std::make_unique<RevisionedSaver>(std::move(owner));
    return store;
}

bool GameboardGuessingController::hasStoreWaiting() const {
    for (const auto& [gameKey, store] : m_stores)
        if (store.waiting) return true;
    return false;
}

// Prepares the guess track for saving under the game's key, along with what the reply will need:
// the kind of game, the outcome and the award. These are kept in the store because the model may
// hold another word by the time the reply arrives.
void GameboardGuessingController::storeGuessTrack(GameData& game, const std::vector<char>& track) {
    GameData::User* local = game.GetLocalUser();
    GameData::User* other = game.GetOtherUser();
    if (local == nullptr || other == nullptr) return;
    GuessTrackStore& store = storeFor(game.GetGameKey());
    store.random = isRandomTurn();
    store.correct = m_guessedCorrectly;
    store.awardAmount = m_gameboardModel ? m_gameboardModel->getWordValue() : 0;
    store.awardOpponent = other->UserID;
    auto blob =
        std::make_unique<ServerBlob>(game.GetLocalPlayerGuessTrackKey(), store.random ? kRandomBucket : "");
    blob->SetData(track.data(), static_cast<int>(track.size()));
    // Continues from the revision of the last known track, so the save counts as its successor and
    // not as a conflicting copy.
    if (local->guessBlob) blob->SetRevision(local->guessBlob->GetRevision());
    // The game keeps its own copy because the original is moved into the store. Its revision is
    // brought up to date by onGuessTrackStored.
    local->guessBlob = std::make_unique<ServerBlob>(*blob);
    // Replaces a track still waiting for the same game, so only the newest goes out.
    store.waiting = std::move(blob);
    if (NetworkInfo::IsConnected()) sendWaitingStores();
}

void GameboardGuessingController::sendWaitingStores() {
    // Moving the blob out leaves nothing waiting, so later connectivity events do not send the
    // same track again.
    for (auto& [gameKey, store] : m_stores)
        if (store.waiting) store.saver->Save(std::move(store.waiting));
}

// Any change to a working connection counts, including one between two kinds of network; with
// nothing waiting it has no effect.
void GameboardGuessingController::OnConnectivityChanged(NetworkInfo::ConnectionTypes type) {
    if (type != NetworkInfo::CONNECTION_NONE) sendWaitingStores();
}

// Finishes a turn once the server holds its track: takes over the new revision, credits a right
// guess, then saves the game. A random turn is looked up as the active random game, not by key,
// and if no game is found nothing is credited or saved.
void GameboardGuessingController::onGuessTrackStored(const std::string& gameKey, const ServerBlob& stored) {
    const GuessTrackStore& store = m_stores[gameKey];
    GameData* game = store.random ? VirusGameManager::GetInstance()->GetActiveVGameData()
                                  : GameDataManager::GetInstance()->GetGameData(gameKey);
    if (game == nullptr) return;
    // The next save starts from this number; keeping the old one would make it look out of date to
    // the server.
    if (GameData::User* local = game->GetLocalUser(); local->guessBlob)
        local->guessBlob->SetRevision(stored.GetRevision());
    if (store.correct) CurrencyManager::GetInstance()->OnCorrectGuess(store.awardAmount, store.awardOpponent);
    if (store.random) {
        VirusGameManager::GetInstance()->SaveVGame(game, false);
        return;
    }
    GameDataManager::GetInstance()->SaveGame(game, false);
}

// Replies of the store come to the saver; nothing else is asked of the server through this slot.
void GameboardGuessingController::Callback(YondelServerOp*, const void*) {}

// Only shows the question; the turn goes on until the Pass notification reaches onPass.
void GameboardGuessingController::giveUpPressed(cocos2d::Ref*) {
    if (!m_active || m_outcomeDecided) return;
    IsUserInactiveDuringGuess = false;
    if (GameboardGuessingScreen* screen = guessingScreen()) screen->showGiveUpPopup();
}

void GameboardGuessingController::onPass(cocos2d::Ref*) {
    if (!m_active || m_outcomeDecided) return;
    if (GameData* game = turnGame()) {
        // Read before onPassConfirm, since giving up begins a new streak and the log should hold
        // the one being lost.
        const std::string streak = std::to_string(game->GetCurrentStreak());
        const int difficulty = m_gameboardModel ? m_gameboardModel->getWordDifficulty() : 0;
        const std::string word = m_gameboardModel ? m_gameboardModel->getWord() : "";
        XTracker::GetTracker()->LogCount("yon_qst", "game_guess", "giveup", game->GetGameKey().c_str(),
                                         difficultyName(difficulty), word.c_str(),
                                         static_cast<int>(game->GetCurrentStreak()));
    }
    onPassConfirm("");
}

void GameboardGuessingController::onPassConfirm(const std::string&) {
    trackOnPassConfirmed();
    GuessingCommand giveUpCommand(GuessingCommand::GIVE_UP);
    // Recorded before giveUp(), which takes the track for submission; afterwards the give-up would
    // be absent from it.
    processGuessingCommand(&giveUpCommand);
    giveUp();
    trackAction("pass", false);
}

// Ends the turn as a miss. With a current streak of 7, the last streak becomes 7 and the current
// one restarts at 1, not 0.
void GameboardGuessingController::giveUp() {
    m_outcomeDecided = true;
    if (m_gameboardModel && m_gameboardModel->getState() == GameboardModel::STATE_GUESSING) {
        MatchData* match = matchData();
        match->lastStreak = match->currentStreak;
        match->currentStreak = 1;
        if (GameData* game = turnGame()) game->OnStreakBegin();
    }
    // Stops the frame update and the free bomb timer together, so neither the fast play that
    // m_turnEnded would start nor a popup comes up over the losing scene.
    scheduler()->unscheduleAllForTarget(this);
    m_turnEnded = true;
    onSubmitTest();
    onShowLose();
}

void GameboardGuessingController::guessLaterPressed(cocos2d::Ref*) {
    if (!m_active || m_outcomeDecided) return;
    IsUserInactiveDuringGuess = false;
    if (GameboardGuessingScreen* screen = guessingScreen()) screen->showGuessLaterPopup();
}

// Leaves the turn unresolved: no score, no streak change and no track store, because onSubmitTest
// is not called. The flags only keep late notifications from deciding it on the way out.
void GameboardGuessingController::onGuessLater(cocos2d::Ref*) {
    if (!m_active || m_outcomeDecided) return;
    m_outcomeDecided = true;
    m_turnEnded = true;
    if (m_gameboardModel) m_gameboardModel->setState(GameboardModel::STATE_MAIN, true, true);
}

// Serves two requests under one notification: the one marked with kNoBombs opens the purchase
// popup, and anything else, including an object of another type, spends a bomb and reveals a
// letter.
void GameboardGuessingController::onConsume(cocos2d::Ref* object) {
    if (!m_active) return;
    StartFreeBombTimer();
    auto* request = dynamic_cast<GameboardNotification*>(object);
    if (request != nullptr && request->action == kNoBombs) {
        // The restart just above may have set this flag, so it is cleared again to keep a free
        // bomb offer from covering the purchase popup.
        IsUserInactiveDuringGuess = false;
        if (GameboardGuessingScreen* screen = guessingScreen()) screen->showBuyBombPopup();
        return;
    }
    GameData* game = turnGame();
    const std::string key = game ? game->GetGameKey() : "";
    XTracker::GetTracker()->LogCount("yon_qst", "game_guess", "bomb_used", key.c_str());
    CurrencyManager::GetInstance()->ConsumeBomb(1);
    if (GameboardGuessingScreen* screen = guessingScreen()) screen->revealPurchasedLetter();
}

// Each tile press counts as activity and starts the idle wait over.
void GameboardGuessingController::OnTilePressed(cocos2d::Ref*) {
    if (!m_active || m_guessedCorrectly) return;
    StartFreeBombTimer();
}

void GameboardGuessingController::OnRecallButtonEnable(cocos2d::Ref*) {
    if (!m_active) return;
    if (GameboardGuessingScreen* screen = guessingScreen()) screen->enableRecallButton(true);
}

void GameboardGuessingController::OnRecallButtonDisable(cocos2d::Ref*) {
    if (!m_active) return;
    if (GameboardGuessingScreen* screen = guessingScreen()) screen->enableRecallButton(false);
}

void GameboardGuessingController::OnSocialShareClicked(cocos2d::Ref*) {
    if (!m_active) return;
    setFastPlay(true);
    SocialShareHelper::DoSocialShare(SocialShareGuess, nullptr);
}

// Drops the running wait and starts it from zero. A delay of 0 or less, a disallowed ad or a popup
// already shown this turn leaves no wait running and the idle flag false.
void GameboardGuessingController::RestartFreeBombWait(cocos2d::Ref* target, cocos2d::SEL_SCHEDULE selector,
                                                      bool allowed) {
    if (scheduler()->isScheduled(selector, target)) scheduler()->unschedule(selector, target);
    IsUserInactiveDuringGuess = false;
    const int delay = AdManager::getAdColonyGuessDelay();
    if (delay <= 0 || !allowed || IsFreeBombPopupShown) return;
    // Repeats because a tick can come to nothing, with the drawing unfinished or no ad ready: a
    // delay of 30 tries at 30 seconds, again at 60, and so on until activity restarts it.
    scheduler()->schedule(selector, target, static_cast<float>(delay), cocos2d::REPEAT_FOREVER, 0.0f, false);
    IsUserInactiveDuringGuess = true;
}

// Returns true when the offer counts as made, after which no new wait starts until the next turn
// resets the shown flag. The idle flag is tested too, because other popups and a right guess clear
// it without stopping the timer.
bool GameboardGuessingController::OfferFreeBomb() {
    if (!AdManager::IsBombAdAvailable() || !IsUserInactiveDuringGuess) return false;
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene != nullptr) {
        if (FreeBombPopup* popup = FreeBombPopup::create())
            scene->addChild(popup, FreeBombPopup::kZOrder, FreeBombPopup::kTag);
    }
    IsFreeBombPopupShown = true;
    return true;
}

void GameboardGuessingController::StartFreeBombTimer() {
    RestartFreeBombWait(this,
                        static_cast<cocos2d::SEL_SCHEDULE>(&GameboardGuessingController::ShowFreeBombPopup),
                        AdManager::canShowW2EDelayedGuessAd());
}

void GameboardGuessingController::ShowFreeBombPopup(float) {
    if (!m_drawingDone || m_guessedCorrectly) return;
    // The timer keeps repeating after an offer; clearing m_drawingDone makes its later ticks
    // return early.
    if (OfferFreeBomb()) m_drawingDone = false;
}

// Marks in the recording the moment the drawing was complete, and opens the way for the free bomb
// offer, which waits for m_drawingDone.
void GameboardGuessingController::onDrawingPlaybackDone(cocos2d::Ref* sender) {
    if (!m_recorder) return;
    AbstractGameboardController::onDrawingPlaybackDone(sender);
    GuessingCommand finished(GuessingCommand::DRAWING_FINISHED);
    processGuessingCommand(&finished);
    m_drawingDone = true;
}

void GameboardGuessingController::onAnimationDone(cocos2d::Ref*) {
    if (!m_active || !m_gameboardModel) return;
    GameData* game = turnGame();
    // Mode 1 is used when no game is active any more.
    continueByGameMode(game ? game->GetGameMode() : 1);
}

// Builds action, word value and streak separated by slashes, with the time added on request:
// "correct" at streak 4 and time 12 ends in "/4/12".
void GameboardGuessingController::trackAction(const std::string& action, bool withTime) {
    const std::string text = action + "/" + getTrackingWordValue() + "/" + getTrackingTurnValue();
    const std::string timed = withTime ? text + "/" + std::to_string(m_totalTime) : text;
    TRQBridgeGameToApp::getBridge()->trackAction(timed, 0);
}

void GameboardGuessingController::trackAction(const std::string& action, const std::string& value) {
    AbstractGameboardController::trackAction(
        action + "/" + getTrackingWordValue() + "/" + getTrackingTurnValue(), value);
}

std::string GameboardGuessingController::getTrackingTurnValue() {
    // The streak at the time of the call, so its place relative to a streak change matters: "pass"
    // is tracked after giveUp() and carries the restarted streak.
    return std::to_string(matchData()->currentStreak);
}

void GameboardGuessingController::setFastPlay(bool fastPlay) {
    AbstractGameboardController::setFastPlay(fastPlay);
    // Fast play sets the speed to 1, so leaving it has to restore the speed that suits this
    // drawing.
    if (!fastPlay) m_replaySpeed = replaySpeedFor(m_parser->getDrawingTimeInMS());
}

bool GameboardGuessingController::setConfirmationStrings() {
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    m_confirmationTitle = bridge->getLocalizedString("Game", "DAILYGUESS_QUIT_ALERT");
    m_confirmationOk = bridge->getLocalizedString("Game", "COMMON_BACK");
    m_confirmationCancel = bridge->getLocalizedString("Game", "COMMON_CANCEL");
    return true;
}
