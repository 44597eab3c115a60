#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/NotificationCenter.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"

namespace gameboard_test {

// A state's controller that writes "start <n>" and "end <n>" into a shared trace, becomes active as
// concrete controllers do, and can run an extra step inside its start or end.
class FakeGameboardController : public AbstractGameboardController {
public:
    FakeGameboardController(int number, std::vector<std::string>* trace) : m_number(number), m_trace(trace) {}

    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        m_active = true;
        m_trace->push_back("start " + std::to_string(m_number) + (animate ? " animated" : ""));
        if (onStart) onStart();
    }
    void end() override {
        m_active = false;
        m_trace->push_back("end " + std::to_string(m_number));
        if (onEnd) onEnd();
    }
    void setScreen(AbstractGameboardScreen* screen) { m_screen = screen; }

    std::function<void()> onStart;
    std::function<void()> onEnd;

private:
    int m_number;
    std::vector<std::string>* m_trace;
};

// Counts "GameboardNotification_ModelStateChange" posts and the states they carry.
class StateChangeCounter : public cocos2d::Ref {
public:
    StateChangeCounter() {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, callfuncO_selector(StateChangeCounter::onChange), GameboardModel::kStateChangeNotification,
            nullptr);
    }
    ~StateChangeCounter() override {
        cocos2d::__NotificationCenter::getInstance()->removeObserver(
            this, GameboardModel::kStateChangeNotification);
    }
    void onChange(cocos2d::Ref* object) { states.push_back(GameboardModel::stateFromNotification(object)); }

    std::vector<int> states;
};

}  // namespace gameboard_test
