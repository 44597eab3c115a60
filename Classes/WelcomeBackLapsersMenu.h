#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class ImageCachingCompleteEvent;
class MenuPopup;
class UserData;

// The card that greets a player back after a long absence: up to three opponents of the player's
// your-turn games who played recently, each leading straight into that game; without one, a quick
// match with someone new. Built again whenever a profile picture arrives.
class WelcomeBackLapsersMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr const char* kQuickMatchCode = "-987";
    static constexpr int kMaxOpponents = 3;
    static constexpr int kZOrder = 5;
    static constexpr int kTag = 4;

    // A recently active opponent exists.
    static bool canShowPopup();
    static WelcomeBackLapsersMenu* create();
    ~WelcomeBackLapsersMenu() override;

    bool init() override;
    void Clear();
    void OnImageCachingCompleteEvent(ImageCachingCompleteEvent* event);
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    MenuPopup* GetMenuPopup() const { return popup.get(); }
    int GetHeaderTag() const { return headerTag; }
    // The row built for the opponent, -1 when none was.
    int GetRowOf(uint64_t userId) const;
    int GetQuickMatchRow() const;
    cocos2d::Node* GetDimLayer() const { return dimLayer; }

private:
    WelcomeBackLapsersMenu();
    static std::vector<UserData*> RecentOpponents();
    void buildQuickMatch();
    void buildWelcomeBack(const std::vector<UserData*>& opponents);
    void addOpponentRow(UserData* opponent, bool last);
    void openGameOf(const std::string& code);
    void close();

    int headerTag = -1;
    std::map<uint64_t, std::string> rowCodes;
    std::map<uint64_t, int> rowsByUser;
    std::unique_ptr<MenuPopup> popup;
    cocos2d::Node* dimLayer = nullptr;
    bool answered = false;
};
