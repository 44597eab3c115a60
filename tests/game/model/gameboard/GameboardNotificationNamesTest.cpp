/*
 * Checks how the gameboard's notification names behave when posted through the cocos2d
 * notification center. Observers register under a name, a post calls them, and the tests record
 * who was called and with which object. The cases cover delivery order, filtering by object,
 * repeated registration, and plain values carried in the object argument. The center is shared by
 * the whole process, so each test unregisters its observers before they go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"

namespace {

namespace names = GameboardNotificationNames;

// A board controller as the vocabulary sees it: registered for the process's life, acting only while
// it is the active one.
class BoardController : public cocos2d::Ref {
public:
    BoardController(std::string name, std::vector<std::string>* trace)
        : m_name(std::move(name)), m_trace(trace) {
        // A null filter accepts posts with or without an object. Registration happens on
        // construction, so the order in which controllers are created is the order in which they
        // hear a post.
        center()->addObserver(this, callfuncO_selector(BoardController::onIntroComplete), names::TapToStart,
                              nullptr);
    }
    // The center does not own its observers, so a controller that is destroyed while still
    // registered would leave a dangling target for the next post.
    ~BoardController() override { center()->removeObserver(this, names::TapToStart); }
    void onIntroComplete(cocos2d::Ref*) {
        // Hearing is recorded before the active check, which lets a test tell a controller that
        // ignored the post from one that was not reached.
        m_trace->push_back("heard " + m_name);
        if (active) m_trace->push_back("acted " + m_name);
    }
    bool active = false;

    static cocos2d::__NotificationCenter* center() { return cocos2d::__NotificationCenter::getInstance(); }

private:
    std::string m_name;
    std::vector<std::string>* m_trace;
};

class Receiver : public cocos2d::Ref {
public:
    void first(cocos2d::Ref* object) { calls.push_back({"first", object}); }
    void second(cocos2d::Ref* object) { calls.push_back({"second", object}); }
    void guess(cocos2d::Ref* object) {
        guesses.emplace_back(GameboardNotificationObjects::readGuess(object));
    }
    void state(cocos2d::Ref* object) { states.push_back(GameboardNotificationObjects::readState(object)); }
    std::vector<std::pair<std::string, cocos2d::Ref*>> calls;
    std::vector<std::string> guesses;
    std::vector<int32_t> states;
};

cocos2d::__NotificationCenter* center() {
    return cocos2d::__NotificationCenter::getInstance();
}

}  // namespace

// The center knows nothing of active controllers. It calls all four, and each decides for itself
// whether to act.
TEST(GameboardNotificationNamesTest, TapToStartReachesEveryControllerInOrderAndOnlyTheActiveOneActs) {
    std::vector<std::string> trace;
    BoardController guessing("guessing", &trace), playback("playback", &trace), drawing("drawing", &trace),
        blitz("blitzquiz", &trace);
    drawing.active = true;
    center()->postNotification(names::TapToStart);
    EXPECT_EQ(trace, (std::vector<std::string>{"heard guessing", "heard playback", "heard drawing",
                                               "acted drawing", "heard blitzquiz"}));
}

TEST(GameboardNotificationNamesTest, FilteredObserverGetsItsFilterOnAnObjectlessPostAndNothingFromOthers) {
    Receiver receiver, other;
    // The receiver serves as its own filter. A post without an object passes and hands over the
    // filter in its place, while a post carrying a different object is dropped, so one call
    // remains.
    center()->addObserver(&receiver, callfuncO_selector(Receiver::first), names::TilePressed, &receiver);
    center()->postNotification(names::TilePressed);
    center()->postNotification(names::TilePressed, &other);
    center()->removeObserver(&receiver, names::TilePressed);
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_EQ(receiver.calls[0].second, &receiver);
}

TEST(GameboardNotificationNamesTest, SecondRegistrationUnderOneNameIsIgnored) {
    Receiver receiver;
    center()->addObserver(&receiver, callfuncO_selector(Receiver::first), names::SubmitGuess, nullptr);
    // The center identifies a registration by target, name and filter, not by selector. This call
    // therefore changes nothing and the first selector stays in force.
    center()->addObserver(&receiver, callfuncO_selector(Receiver::second), names::SubmitGuess, nullptr);
    center()->postNotification(names::SubmitGuess);
    center()->removeObserver(&receiver, names::SubmitGuess);
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_EQ(receiver.calls[0].first, "first");
}

TEST(GameboardNotificationNamesTest, GuessAndStateTravelInPlaceOfTheObjectAndReadBackTyped) {
    Receiver receiver;
    center()->addObserver(&receiver, callfuncO_selector(Receiver::guess), names::SubmitGuess, nullptr);
    center()->addObserver(&receiver, callfuncO_selector(Receiver::state), names::ModelStateChange, nullptr);
    const std::string guess = "KITTEN";
    // The object argument carries the address of the text, not a real Ref, so the string has to
    // live until the post returns. The receiver copies it into a std::string during the call.
    center()->postNotification(names::SubmitGuess, GameboardNotificationObjects::wrapGuess(guess.c_str()));
    // The number itself takes the place of the object pointer. Handlers must read it with
    // readState and must not dereference it.
    center()->postNotification(names::ModelStateChange, GameboardNotificationObjects::wrapState(21));
    center()->removeObserver(&receiver, names::SubmitGuess);
    center()->removeObserver(&receiver, names::ModelStateChange);
    EXPECT_EQ(receiver.guesses, std::vector<std::string>{"KITTEN"});
    EXPECT_EQ(receiver.states, std::vector<int32_t>{21});
    // The model's own reader has to agree with the wrapping helper, so 21 must come back as the
    // bomb shop state.
    EXPECT_EQ(GameboardModel::stateFromNotification(GameboardNotificationObjects::wrapState(21)),
              GameboardModel::STATE_BOMB_SHOP);
}
