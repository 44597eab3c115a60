#pragma once

#include <string>

namespace cocos2d {
class LayerColor;
class Node;
}  // namespace cocos2d

// Where the account popups live: the running scene holds at most one of them, at z-order 5 with tag
// 10; whoever opens the next one removes the one before. Error dialogs share the tag but have their
// own queue, so they are never taken for an account popup nor removed by a hand-over.
class AccountPopups {
public:
    static constexpr int kZOrder = 5;
    static constexpr int kTag = 10;

    // Replaces the account popup on the running scene by the node; nothing without a scene or node.
    static void ShowOnRunningScene(cocos2d::Node* popup);
    // Adds the node over whatever account popup is shown (a message over its dialog).
    static void AddOnRunningScene(cocos2d::Node* popup);
    // The account popup on the running scene, or null.
    static cocos2d::Node* OnRunningScene();
    // Removes every account popup from the running scene; false when there was none.
    static bool RemoveFromRunningScene();
    // Takes the node off its parent; the node itself lives on until the end of the frame, so that a
    // handler of its own may remove it and return through it.
    static void RemoveSafely(cocos2d::Node* node);
    // Puts the login screen's choices back when it is the screen on top.
    static void ShowLoginChoices();
    // For an error dialog of a failed login: its dismissal puts the login choices back (showing the
    // login screen when another screen is on top) unless the player got in meanwhile or an account
    // popup is open.
    static void ChoicesBackOnDismissal(void* unused);
    // A window-sized dimming layer behind a modal popup, added to the layer.
    static cocos2d::LayerColor* AddDimmer(cocos2d::Node* layer);
    static std::string Text(const char* key);
    // Whether the typed address may be sent; when not, tells the player why (a blank address, an
    // address that is not one).
    static bool AcceptsEmail(const std::string& email);
};
