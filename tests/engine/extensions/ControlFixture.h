#pragma once

#include <string>
#include <utility>
#include <vector>

#include "2d/LabelProtocol.h"
#include "2d/Node.h"
#include "engine/ui/UIFixture.h"
#include "extensions/Control.h"

// A title of a fixed size that remembers the text it was given: layouts can be checked in whole
// points without depending on font metrics.
class FixedLabel : public cocos2d::Node, public cocos2d::LabelProtocol {
public:
    static FixedLabel* create(const std::string& text, float width, float height) {
        auto* label = new FixedLabel();
        label->init();
        label->_text = text;
        label->setContentSize(cocos2d::Size(width, height));
        label->autorelease();
        return label;
    }
    void setString(const std::string& text) override { _text = text; }
    const std::string& getString() const override { return _text; }

private:
    std::string _text;
};

// A target that records every action call as (action name, event number).
class Recorder : public cocos2d::Ref {
public:
    void onFirst(cocos2d::Ref*, cocos2d::extension::Control::EventType event) { record("first", event); }
    void onSecond(cocos2d::Ref*, cocos2d::extension::Control::EventType event) { record("second", event); }

    std::vector<std::pair<std::string, int>> calls;

    std::vector<int> events() const {
        std::vector<int> numbers;
        for (const auto& call : calls) numbers.push_back(call.second);
        return numbers;
    }

private:
    void record(const char* name, cocos2d::extension::Control::EventType event) {
        calls.emplace_back(name, static_cast<int>(event));
    }
};

inline cocos2d::extension::Control::EventType events(int bits) {
    return static_cast<cocos2d::extension::Control::EventType>(bits);
}
