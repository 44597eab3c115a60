#pragma once

#include "2d/Layer.h"

// Stand-in for the main screen's suggested players until the social features are built: no rows
// unless a test sets standInItems, then a layer of standInHeight.
class SuggestedPlayersMenu : public cocos2d::Layer {
public:
    static float standInHeight;
    static int standInItems;
    static bool standInRecentlyJoined;

    static SuggestedPlayersMenu* create();
    bool init() override;

    int GetNumItems() const { return standInItems; }
    bool HasRecentlyJoinedFriends() const { return standInRecentlyJoined; }
    // Rebuilds the rows; the main screen then lays itself out again.
    void Repopulate();
    void UpdateSuggestedPlayersOnGameUpdate() {}
    void OnLogout() {}
};
