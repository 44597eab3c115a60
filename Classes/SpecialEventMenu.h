#pragma once

#include <map>
#include <string>

#include "2d/Layer.h"
#include "KDEventChallengeItem.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The special event's "Challenges" part on the challenge hub: the event header and one row per
// challenge with its state. Only the challenge in progress is enabled; tapping it starts playing that
// challenge on the timed guessing board. Shows the records as they stood when it was last built.
class SpecialEventMenu : public cocos2d::Layer, public IMenuCallback {
public:
    // Row states shared by both event menus.
    static constexpr int kLocked = 0;
    static constexpr int kInProgress = 1;
    static constexpr int kCompleted = 2;
    // Header texts longer than this many bytes use the smaller font.
    static constexpr size_t kLongRewardText = 55;

    static SpecialEventMenu* create();
    ~SpecialEventMenu() override;

    bool init() override;
    // Rebuilds the rows from the records as they stand now.
    void refreshItemStatus();
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    MenuPopup* getPopup() const { return m_popup; }

    // What both event menus share: the purple header with the event's name, reward and time
    // left, and one row of the event in a given state.
    static void AddHeader(MenuPopup& popup, int reward, bool partCompleted);
    static int AddEventRow(MenuPopup& popup, const std::string& title, const std::string& status, int state,
                           int titleSize, bool drawMenu, _typeClip clip);
    static std::string EventName();

private:
    void addChallengeRows();

    MenuPopup* m_popup = nullptr;
    std::map<int, KDEventChallengeItem> m_rows;
    // A load is on its way: a second tap before the board takes over loads nothing more.
    bool m_loading = false;
};
