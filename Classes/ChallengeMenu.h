#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The timed mode's entry row on the main screen: the trophy, the mode's name and a line under it; a tap
// opens the challenge hub. Its content size is the row's; the row grows downwards from the origin.
class ChallengeMenu : public cocos2d::Layer, public IMenuCallback {
public:
    // The load-time timer the start screen stops when it is shown.
    static constexpr const char* kLoadTimer = "BlitzquizLeaderboard";

    static ChallengeMenu* create();
    ~ChallengeMenu() override;
    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getRowTag() const { return m_rowTag; }
    MenuPopup* getPopup() const { return m_popup; }

private:
    MenuPopup* m_popup = nullptr;
    int m_rowTag = -1;
};
