#pragma once

#include <functional>
#include <string>

namespace cocos2d {
class Node;
}

// What the main screen's challenge row and the challenge hub know of the special event, plugged in at
// start-up. An empty member answers as if there were no event: not enabled, nothing to enable, no icon,
// the hub's event position 2, the "Challenges" part not completed, no event menu.
struct SpecialEventLinks {
    static constexpr int kDefaultPosition = 2;

    static SpecialEventLinks& Get();

    std::function<bool()> enabled;
    // Enables the event when the player meets its requirements.
    std::function<void()> enableIfMet;
    // The running event's icon file name.
    std::function<std::string()> iconFile;
    // The experiment's position of the event on a surface ("guess" for the hub).
    std::function<int(const std::string& surface)> position;
    std::function<bool()> challengesCompleted;
    // The hub's event menu, made once by the hub (which keeps it), and its refresh when the hub shows.
    std::function<cocos2d::Node*()> createEventMenu;
    std::function<void(cocos2d::Node* menu)> refreshEventMenu;

    static bool Enabled();
    static void EnableIfMet();
    static std::string IconFile();
    static int Position(const std::string& surface);
    static bool ChallengesCompleted();
    static cocos2d::Node* CreateEventMenu();
    static void RefreshEventMenu(cocos2d::Node* menu);
};
