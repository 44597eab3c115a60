/*
 * Collects touch reports as plain values that a test can compare later. After listen, one callback
 * serves all four touch phases and appends a Report for each event, with the ids, points and
 * previous points at matching indices. Tests read the reports directly or compare their summaries.
 */
#pragma once

#include <string>
#include <vector>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

// Hears every touch report through the director's event dispatcher (fixed priority, so no scene is
// needed) and keeps what each one said.
class TouchRecorder {
public:
    struct Report {
        cocos2d::EventTouch::EventCode code;
        std::vector<int> ids;
        std::vector<cocos2d::Vec2> points;
        std::vector<cocos2d::Vec2> previous;

        // "began: 0 1", for whole-sequence comparisons.
        std::string summary() const {
            // Indexed by the event code's number, so the order has to match the EventCode enum.
            static const char* const names[] = {"began", "moved", "ended", "cancelled"};
            std::string line = names[static_cast<int>(code)];
            line += ":";
            for (int id : ids) line += " " + std::to_string(id);
            return line;
        }
    };

    void listen() {
        auto* listener = cocos2d::EventListenerTouchAllAtOnce::create();
        // The callback holds this, so the recorder must stay alive and in place for as long as the
        // listener is registered.
        auto record = [this](const std::vector<cocos2d::Touch*>& touches, cocos2d::Event* event) {
            Report report{static_cast<cocos2d::EventTouch*>(event)->getEventCode(), {}, {}, {}};
            for (cocos2d::Touch* touch : touches) {
                // Copies the numbers instead of keeping the Touch pointers, so a report does not
                // change when a touch moves on.
                report.ids.push_back(touch->getID());
                report.points.push_back(touch->getLocationInView());
                report.previous.push_back(touch->getPreviousLocationInView());
            }
            reports.push_back(report);
        };
        listener->onTouchesBegan = record;
        listener->onTouchesMoved = record;
        listener->onTouchesEnded = record;
        listener->onTouchesCancelled = record;
        // A negative fixed priority is served before the listeners tied to the scene graph; zero
        // is reserved for those.
        cocos2d::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener,
                                                                                                  -1);
    }

    std::vector<std::string> summaries() const {
        std::vector<std::string> lines;
        for (const Report& report : reports) lines.push_back(report.summary());
        return lines;
    }

    std::vector<Report> reports;
};
