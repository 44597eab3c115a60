#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class Popup;

// The choice of the timed mode's leaderboard period: last week, this week, this month or all time, the
// period shown in another colour. Choosing another period asks the manager for its board, whose arrival
// rebuilds the leaderboard; the current one only closes the popup.
class LeaderboardSelectionPopup : public cocos2d::Layer, public IMenuCallback {
public:
    // The leaderboard periods, as the manager numbers them.
    static constexpr int kPeriodCount = 4;

    static LeaderboardSelectionPopup* create();
    ~LeaderboardSelectionPopup() override;
    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    // The manager tells the period of every board it is asked for.
    static void SetCurrentType(int type);
    static int GetCurrentType() { return sCurrentType; }

    int getHeaderTag() const { return m_headerTag; }
    // The row of a period; -1 for another value.
    int getPeriodTag(int type) const;
    Popup* getBuilder() const { return m_builder; }

private:
    LeaderboardSelectionPopup() = default;
    void close();
    void choose(int type);

    static int sCurrentType;

    Popup* m_builder = nullptr;
    int m_headerTag = -1;
    // Row tags by period.
    int m_periodTags[kPeriodCount] = {-1, -1, -1, -1};
    bool m_closing = false;
};
