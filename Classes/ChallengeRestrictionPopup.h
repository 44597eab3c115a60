#pragma once

#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// Refuses a timed run while too many turns wait: says how many games to play first; its Okay returns to
// the start state.
class ChallengeRestrictionPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static ChallengeRestrictionPopup* create(const std::string& pendingGames);
    ~ChallengeRestrictionPopup() override;

    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    int getOkayTag() const { return m_okayTag; }
    const std::string& getBody() const { return m_body; }

private:
    bool initWith(const std::string& pendingGames);

    Popup* m_builder = nullptr;
    std::string m_body;
    int m_okayTag = -1;
};
