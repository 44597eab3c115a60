#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/model/AbstractModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/WordListItem.h"

namespace cocos2d {
class Ref;
}
class AbstractGameboardController;
class DrawingRecorder;
class GuessingRecorder;
class UserData;

// The app-wide screen state machine and the shared state of the drawing and guessing boards. Every
// move between screens is a setState: it ends the current state's controller, keeps the back
// history, starts the new state's controller and posts "GameboardNotification_ModelStateChange".
class GameboardModel : public AbstractModel {
public:
    enum State : int32_t {
        STATE_NONE = 0,
        STATE_DRAWING = 1,
        STATE_GUESSING = 2,
        STATE_PLAYBACK = 3,
        STATE_FEED_PLAYBACK = 4,
        STATE_FREE_DRAW = 5,
        STATE_DAILY_GUESS = 6,
        STATE_DAILY_DRAW = 7,
        STATE_QUEUED_GUESS = 8,
        STATE_GUESS_CHALLENGE = 9,
        STATE_WORD_SELECT = 10,
        STATE_BLITZQUIZ_START = 11,
        STATE_BLITZQUIZ = 12,
        STATE_BLITZQUIZ_RESULTS = 13,
        STATE_LOGIN = 14,
        STATE_MAIN = 15,
        STATE_GAME_START = 16,
        STATE_LANGUAGE_SELECTION = 17,
        STATE_BADGE_COMPLETION = 18,
        STATE_BADGES = 19,
        STATE_COIN_SHOP = 20,
        STATE_BOMB_SHOP = 21,
        STATE_FB_INVITE = 22,
        STATE_ACCOUNT_SETTINGS = 23,
        STATE_CHALLENGE_DASHBOARD = 24,
        STATE_NO_ADS = 25,
    };

    static constexpr const char* kStateChangeNotification = GameboardNotificationNames::ModelStateChange;

    // The state number that a "GameboardNotification_ModelStateChange" carries in place of its object.
    static State stateFromNotification(cocos2d::Ref* object);

    // The registry's factory: constructs and initialises the model.
    static AbstractModel* create();

    GameboardModel();
    ~GameboardModel() override;
    GameboardModel(const GameboardModel&) = delete;
    GameboardModel& operator=(const GameboardModel&) = delete;

    GameboardModel* init();

    // Installs the controller of a state, taking over its creation reference (a controller already
    // installed for the state is released).
    void setController(State state, AbstractGameboardController* controller);
    AbstractGameboardController* getController(State state) const;

    // A change asked for from inside the ending controller's end() waits until the change in
    // progress has finished, so that two controllers are never active at once.
    void setState(State state, bool animate, bool pushHistory);
    // The back action of every pushed screen: the newest history entry, or the main screen when the
    // history is empty or its newest entry is the state before the first login screen.
    void navigateBack();
    void popPreviousState();
    // True in the current state when the newest history entries, newest first, equal the flow.
    bool isStateFlowMatch(State state, const std::vector<State>& flow) const;
    // Connectivity came back: a game start under way is restarted with the same start mode.
    void OnNetworkConnected();

    float getDrawingRecorderUsagePercentage() const;
    void increaseDrawingRecorderCapacity();
    void setCurrentTool(int tool);
    void setCurrentToolSize(int size);
    void updateBrushesMap();
    void clearBrushesMap();
    void setWhiteCoverage(float coverage) { m_whiteCoverage = coverage; }
    double calculateDrawingRating() const;

    State getState() const { return m_state; }
    AbstractGameboardController* getCurrentController() const { return m_currentController; }
    const std::vector<State>& getStateHistory() const { return m_stateHistory; }
    // The state the last change left, whether or not it went into the history.
    State getPreviousState() const { return m_previousState; }
    DrawingRecorder* getDrawingRecorder() const { return m_drawingRecorder; }
    GuessingRecorder* getGuessingRecorder() const { return m_guessingRecorder; }

    UserData* getLocalUser() const { return m_localUser; }
    UserData* getOtherUser() const { return m_otherUser; }
    // The records are the callers'; the model only shows them.
    void setLocalUser(UserData* user) { m_localUser = user; }
    void setOtherUser(UserData* user) { m_otherUser = user; }

    const WordListItem& getWordItem() const { return m_wordItem; }
    void setWordItem(const WordListItem& item) { m_wordItem = item; }
    const std::string& getWord() const { return m_word; }
    void setWord(const std::string& word) { m_word = word; }
    // The word of the drawing being replayed, as its track names it.
    const std::string& getPlaybackWord() const { return m_playbackWord; }
    void setPlaybackWord(const std::string& word) { m_playbackWord = word; }
    const std::string& getCategory() const { return m_category; }
    void setCategory(const std::string& category) { m_category = category; }
    int32_t getWordValue() const { return m_wordValue; }
    void setWordValue(int32_t value) { m_wordValue = value; }
    int32_t getWordDifficulty() const { return m_wordDifficulty; }
    void setWordDifficulty(int32_t difficulty) { m_wordDifficulty = difficulty; }
    // The special category the word was picked from; -1 when none.
    int32_t getSelectedWordCategory() const { return m_selectedWordCategory; }
    void setSelectedWordCategory(int32_t category) { m_selectedWordCategory = category; }

    int32_t getResult() const { return m_result; }
    void setResult(int32_t result) { m_result = result; }
    bool getReturningFromShop() const { return m_returningFromShop; }
    void setReturningFromShop(bool returning) { m_returningFromShop = returning; }

    int32_t getCurrentTool() const { return m_currentTool; }
    int32_t getCurrentToolSize() const { return m_currentToolSize; }
    const std::map<int32_t, std::map<int32_t, bool>>& getBrushesMap() const { return m_brushesMap; }
    float getWhiteCoverage() const { return m_whiteCoverage; }

private:
    static constexpr size_t kStateCount = STATE_NO_ADS + 1;

    struct StateRequest {
        State state;
        bool animate;
        bool pushHistory;
    };

    void changeState(State state, bool animate, bool pushHistory);
    void clearWord();

    AbstractGameboardController* m_currentController = nullptr;
    std::array<AbstractGameboardController*, kStateCount> m_controllers{};
    DrawingRecorder* m_drawingRecorder = nullptr;
    GuessingRecorder* m_guessingRecorder = nullptr;
    // The blank records shown until callers hand in real ones.
    std::unique_ptr<UserData> m_blankLocalUser;
    std::unique_ptr<UserData> m_blankOtherUser;
    UserData* m_localUser = nullptr;
    UserData* m_otherUser = nullptr;
    WordListItem m_wordItem;
    std::string m_word;
    std::string m_playbackWord;
    std::string m_category;
    int32_t m_wordValue = 0;
    int32_t m_wordDifficulty = 0;
    int32_t m_selectedWordCategory = -1;
    State m_state = STATE_NONE;
    State m_previousState = STATE_NONE;
    std::vector<State> m_stateHistory;
    int32_t m_result = 0;
    bool m_returningFromShop = false;
    std::map<int32_t, std::map<int32_t, bool>> m_brushesMap;
    int32_t m_currentTool = 0;
    int32_t m_currentToolSize = 0;
    float m_whiteCoverage = 0.0f;
    // Set while the current controller's end() runs.
    bool m_endingController = false;
    std::deque<StateRequest> m_deferredStates;
};
