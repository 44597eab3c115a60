#pragma once

#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The timed mode's entry row on the main screen: the trophy (or, while a special event runs, the event's
// icon), the mode's name and a line under it; a tap opens the challenge hub. Its content size is the
// row's; the row grows downwards from the origin. Made anew whenever the event may have changed.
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
    bool showsEvent() const { return m_event; }
    // The event icon's address; empty without an event.
    const std::string& getIconURL() const { return m_iconURL; }

private:
    MenuPopup* m_popup = nullptr;
    int m_rowTag = -1;
    bool m_event = false;
    std::string m_iconURL;
};
