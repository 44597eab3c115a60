/*
 * Runs the screen state machine and holds what the drawing and guessing boards share. setState()
 * passes each request to changeState(), which ends the running controller, updates word, history
 * and state, starts the next controller and then notifies listeners. navigateBack() and
 * OnNetworkConnected() take the same path. Separately, the tool setters mark pairs of tool and
 * size in a map that entering the drawing state resets and calculateDrawingRating() reads. init()
 * has to run before use, since it creates the recorders.
 */
#include "game/model/gameboard/GameboardModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"
#include "game/model/GameStartModel.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

// The ids of the drawing tool registry: pencil, highlighter, texture brush, pattern fill, pixel,
// light peg and scatter.
constexpr int32_t kToolIds[] = {1, 2, 3, 4, 10, 11, 12};

// The word survives every move out of word choice, drawing, guessing, the timed board or the bomb
// shop, and every move into the bomb shop.
bool keepsWord(GameboardModel::State from, GameboardModel::State to) {
    // Going from drawing to the coin shop keeps the word but coming back clears it, while a detour
    // through the bomb shop keeps it both ways. Entering the same state again keeps it too.
    if (from == to || to == GameboardModel::STATE_BOMB_SHOP) return true;
    switch (from) {
        case GameboardModel::STATE_DRAWING:
        case GameboardModel::STATE_GUESSING:
        case GameboardModel::STATE_WORD_SELECT:
        case GameboardModel::STATE_BLITZQUIZ:
        case GameboardModel::STATE_BOMB_SHOP:
            return true;
        default:
            return false;
    }
}

// Integer division where a zero divisor gives 0.
int32_t ratio(int32_t numerator, int32_t denominator) {
    // Truncates as integers do: 5 over 6 gives 0, 7 over 6 gives 1.
    return denominator == 0 ? 0 : numerator / denominator;
}

}  // namespace

GameboardModel::State GameboardModel::stateFromNotification(cocos2d::Ref* object) {
    return static_cast<State>(GameboardNotificationObjects::readState(object));
}

AbstractModel* GameboardModel::create() {
    auto* model = new GameboardModel();
    return model->init();
}

// The raw pointers are taken from the blank records, which works because the header declares the
// owning members first.
GameboardModel::GameboardModel()
    : m_blankLocalUser(UserData::create()),
      m_blankOtherUser(UserData::create()),
      m_localUser(m_blankLocalUser.get()),
      m_otherUser(m_blankOtherUser.get()) {}

GameboardModel::~GameboardModel() {
    delete m_guessingRecorder;
    delete m_drawingRecorder;
    for (AbstractGameboardController*& controller : m_controllers) {
        if (controller) controller->release();
        controller = nullptr;
    }
}

GameboardModel* GameboardModel::init() {
    // Earlier recorders are not freed here, so init() may run only once per model.
    m_guessingRecorder = new GuessingRecorder();
    m_drawingRecorder = new DrawingRecorder();
    m_currentController = nullptr;
    clearBrushesMap();
    return this;
}

void GameboardModel::setController(State state, AbstractGameboardController* controller) {
    if (state < 0 || static_cast<size_t>(state) >= kStateCount) return;
    AbstractGameboardController*& slot = m_controllers[state];
    if (slot == controller) return;
    // Only a controller that is running hands its place over; an empty slot is no running controller
    // (else the first one installed would be ended before it ever started).
    if (slot && m_currentController == slot) m_currentController = controller;
    // Done after the running pointer has moved on, since this release may destroy the old
    // controller.
    if (slot) slot->release();
    slot = controller;
}

AbstractGameboardController* GameboardModel::getController(State state) const {
    if (state < 0 || static_cast<size_t>(state) >= kStateCount) return nullptr;
    return m_controllers[state];
}

void GameboardModel::setState(State state, bool animate, bool pushHistory) {
    if (m_endingController) {
        m_deferredStates.push_back({state, animate, pushHistory});
        return;
    }
    changeState(state, animate, pushHistory);
    // If the end() of state A asks for C during a move to B, B is entered in full and then left
    // for C. Each request is removed before it runs, because a start() inside it may call
    // setState(), whose own loop empties the same queue.
    while (!m_deferredStates.empty()) {
        const StateRequest request = m_deferredStates.front();
        m_deferredStates.pop_front();
        changeState(request.state, request.animate, request.pushHistory);
    }
}

void GameboardModel::changeState(State state, bool animate, bool pushHistory) {
    const State old = m_state;
    if (m_currentController) {
        m_endingController = true;
        // end() still finds the old state, the old controller and the word, which change only
        // after it returns.
        m_currentController->end();
        m_endingController = false;
    }
    if (!keepsWord(old, state)) clearWord();

    AbstractGameboardController* controller = getController(state);
    m_currentController = controller;
    if (state == STATE_DRAWING) {
        m_currentTool = 1;
        // A size of -1 keeps updateBrushesMap() from marking tool 1 before a size is chosen.
        m_currentToolSize = -1;
        clearBrushesMap();
    }

    // Earlier entries of the state being entered go, so that going back does not lead through it
    // again. From badges to main with history main, coin shop, a pushing change leaves coin shop,
    // badges.
    m_stateHistory.erase(std::remove(m_stateHistory.begin(), m_stateHistory.end(), state),
                         m_stateHistory.end());
    if (pushHistory) m_stateHistory.push_back(old);
    m_previousState = old;
    m_state = state;
    m_result = 0;

    // State, history and result are settled by now, so start() can read them, and a result it sets
    // is not wiped. A state without a controller is still entered.
    if (controller) {
        controller->setGameboardModel(this);
        controller->start(animate);
    }
    // A controller's start may itself have changed the state: the recorder keeps the state asked
    // for here, the notification carries the state current by now.
    if (m_drawingRecorder) m_drawingRecorder->setGameState(state);
    // When start() has moved on, the nested change has already posted, so listeners can hear of
    // the same state twice.
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        kStateChangeNotification, GameboardNotificationObjects::wrapState(m_state));
}

void GameboardModel::navigateBack() {
    // The entry is only read here; changeState() takes it out of the history on entering that
    // state.
    const State entry = m_stateHistory.empty() ? STATE_NONE : m_stateHistory.back();
    setState(entry == STATE_NONE ? STATE_MAIN : entry, true, false);
}

void GameboardModel::popPreviousState() {
    if (!m_stateHistory.empty()) m_stateHistory.pop_back();
}

bool GameboardModel::isStateFlowMatch(State state, const std::vector<State>& flow) const {
    // The length test keeps std::equal from reading past the history. With history main, word
    // select, the flow word select, main matches; an empty flow matches as well.
    if (state != m_state || flow.size() > m_stateHistory.size()) return false;
    return std::equal(flow.begin(), flow.end(), m_stateHistory.rbegin());
}

void GameboardModel::OnNetworkConnected() {
    // The null test matters: with no game start controller installed, getController() also gives
    // null and the two would compare equal.
    if (!m_currentController || m_currentController != getController(STATE_GAME_START)) return;
    const State remembered = m_state;
    auto* startModel = Model::sharedModel()->get<GameStartModel>(Model::GAME_START);
    const int32_t mode = startModel ? startModel->getMode() : 0;
    setState(STATE_NONE, false, false);
    // Written back between the two changes, so the restarted controller finds the mode that was
    // read before end() ran.
    if (startModel) startModel->setMode(mode);
    // This pushes STATE_NONE, which navigateBack() turns into the main screen.
    setState(remembered, true, true);
}

float GameboardModel::getDrawingRecorderUsagePercentage() const {
    return std::min(m_drawingRecorder->getUsagePercentage(), 1.0f);
}

void GameboardModel::increaseDrawingRecorderCapacity() {
    if (m_drawingRecorder) m_drawingRecorder->increaseRecorderCapacity();
}

void GameboardModel::setCurrentTool(int tool) {
    m_currentTool = tool;
    updateBrushesMap();
}

void GameboardModel::setCurrentToolSize(int size) {
    m_currentToolSize = size;
    updateBrushesMap();
}

void GameboardModel::updateBrushesMap() {
    // A tool or size missing from the map gets a new entry here, which adds to the totals the
    // rating counts.
    if (m_currentTool >= 1 && m_currentToolSize >= 1) m_brushesMap[m_currentTool][m_currentToolSize] = true;
}

void GameboardModel::clearBrushesMap() {
    m_brushesMap.clear();
    for (int32_t tool : kToolIds) {
        for (int i = 0; i < DrawingToolSize::getNumberOfToolSizes(); ++i) {
            // Unused pairs are stored as false rather than left out, so that the rating can count
            // them in its totals.
            m_brushesMap[tool][DrawingToolSize::getNormalizedSize(i)] = false;
        }
    }
}

double GameboardModel::calculateDrawingRating() const {
    int32_t tools = 0, usedTools = 0, usedSizes = 0, sizesOfUsedTools = 0;
    for (const auto& [tool, sizes] : m_brushesMap) {
        const auto used = static_cast<int32_t>(
            std::count_if(sizes.begin(), sizes.end(), [](const auto& size) { return size.second; }));
        ++tools;
        usedSizes += used;
        if (used > 0) {
            ++usedTools;
            sizesOfUsedTools += static_cast<int32_t>(sizes.size());
        }
    }
    cocos2d::log("totalBrushes:%i/%i     totalSizes:%i/%i", usedTools, tools, usedSizes, sizesOfUsedTools);

    const int32_t a = ratio(usedSizes - 1, tools - 1);
    const int32_t b = ratio(usedTools - 1, sizesOfUsedTools - 1);
    // 6.389... is e^2 - 1, so that a = 1 gives ln(e^2) / 2 = 1.
    const double sizeTerm = std::log(a * 6.3890560989306495 + 1) * 0.5;
    const float r = static_cast<float>(m_drawingRecorder ? m_drawingRecorder->getCommandCount() : 0) / 10000;
    const double pi = std::numbers::pi;
    // 500 commands give r = 0.05 and a term near 0.006. Above 1000 commands the term stays at its
    // value for r = 0.1, about 0.024.
    const double commandTerm = r > 0.1f ? (std::cos(1.1 * pi) + 1) * 0.5 : (std::cos((r + 1) * pi) + 1) * 0.5;
    return b / 10.0 + b / 10.0 + commandTerm * 0.5 + sizeTerm / 5 + (1 - m_whiteCoverage) / 5;
}

// The item keeps its text and other fields and loses only its flag, so isValid has to be checked
// before getWordItem() is used. The playback word, value and difficulty stay as they were.
void GameboardModel::clearWord() {
    m_word.clear();
    m_category.clear();
    m_wordItem.isValid = false;
}
