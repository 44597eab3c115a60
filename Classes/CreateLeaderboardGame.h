#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class YesNoPopup;

// The question asked from a friend's row of the timed-mode leaderboard: start a game with this friend?
// The answer goes once to the callback, the friend's social id for yes (as the pointer's value), null
// for no; then the popup goes. It takes every touch while shown.
class CreateLeaderboardGame : public cocos2d::Layer, public IMenuCallback {
public:
    static CreateLeaderboardGame* create(std::string name, uint64_t socialId);
    ~CreateLeaderboardGame() override;
    bool init() override;
    void SetCallback(std::function<void(void*)> callback) { m_callback = std::move(callback); }
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    const std::string& getQuestion() const { return m_question; }
    YesNoPopup* getBuilder() const { return m_builder; }

private:
    CreateLeaderboardGame(std::string name, uint64_t socialId);

    YesNoPopup* m_builder = nullptr;
    std::string m_name;
    uint64_t m_socialId = 0;
    std::function<void(void*)> m_callback;
    std::string m_question;
};
