#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace cocos2d {
class Event;
class Label;
class MenuItemFont;
class MenuItemImage;
class Sprite;
class Touch;
}  // namespace cocos2d
class CustomButton;
class TitleBarIsChangingEvent;

// The strip across the top of most screens. A screen makes one with createBar and switches on the
// parts it wants; taps go to the gameboard state machine or open the about and settings menus over
// the running scene. The double bar shows the coin and bomb counters; a turning spinner stands in for
// the bomb count while it is not known.
class TitleBar : public cocos2d::Layer {
public:
    enum BarType { SINGLE = 0, DOUBLE = 1, SINGLE_SHADOW = 2, DOUBLE_ALT = 3 };

    // A seam for tests, which open and close a tray without the main screen.
    struct Links {
        // Whether the node is the main screen with its news tray or its watch-to-earn tray open.
        // Default: MainScene's own answer.
        std::function<bool(cocos2d::Node* node)> isMainSceneTrayOpen = IsMainSceneTrayOpen;
    };
    static bool IsMainSceneTrayOpen(cocos2d::Node* node);

    static constexpr const char* kSpinnerName = "spinnerChild";
    static constexpr int kMenuTag = 10;
    static constexpr int kMenuZOrder = 5;

    static Links& GetLinks();

    static TitleBar* createBar(BarType type);

    void ShowLogo();
    virtual void ShowBombs(bool showShopButtons, bool forceSpinner);
    virtual void ShowCoins(bool showShopButtons);
    void Layout();
    void UpdateCoinsLabel();
    void UpdateBombsLabel();
    void removeBombSpinner();
    void SetButtonsTouch(bool enabled);
    void ShowTimer(bool visible);
    void SetTimerText(const std::string& text);
    void ShowBackButton();
    void ShowAboutButton();
    void ShowSettingsButton();
    void EnableBackButton(bool enabled);
    void ShowBadgeCounter(const std::string& text);
    void ShowTitleText(const std::string& text);

    void backButtonCallback(cocos2d::Ref* sender);
    void aboutButtonCallback(cocos2d::Ref* sender);
    void settingsButtonCallback(cocos2d::Ref* sender);
    void showCoinShop(cocos2d::Ref* sender);
    void showBombsShop(cocos2d::Ref* sender);
    bool onTouchBeganCallback(cocos2d::Touch* touch, cocos2d::Event* event);
    void ClearBombLabel(TitleBarIsChangingEvent* event);
    void addBombSpinner();

    cocos2d::Sprite* getLogoSprite() const { return logoSprite; }
    cocos2d::Sprite* getTopStrip() const { return topStrip; }
    cocos2d::Sprite* getInfoStrip() const { return infoStrip; }
    CustomButton* getRightButton() const { return rightButton; }
    CustomButton* getBackButton() const { return backButton; }
    CustomButton* getAboutButton() const { return aboutButton; }
    cocos2d::MenuItemFont* getCoinCountItem() const { return coinCountItem; }
    cocos2d::MenuItemFont* getBombCountItem() const { return bombCountItem; }
    cocos2d::Label* getTimerLabel() const { return timerLabel; }
    cocos2d::Label* getCoinLabel() const { return coinLabel; }
    cocos2d::Label* getBombLabel() const { return bombLabel; }
    cocos2d::Label* getBombLabelHolder() const { return bombLabelHolder; }
    CustomButton* getBombPlusButton() const { return bombPlusButton; }
    CustomButton* getCoinPlusButton() const { return coinPlusButton; }
    CustomButton* getBombHitButton() const { return bombHitButton; }
    CustomButton* getCoinHitButton() const { return coinHitButton; }

protected:
    TitleBar() = default;
    ~TitleBar() override;

private:
    void buildDoubleBar(const cocos2d::Size& visible);
    void buildSingleBar(const cocos2d::Size& visible, bool withShadow);
    float bandMiddle() const;
    float infoMiddle() const;
    float infoStripHeight() const;
    // True when a tap must be ignored: the bar sits on the main screen with a tray open.
    bool isBlockedByTray();
    void layoutCoins();
    void layoutBombs();
    static CustomButton* makeButton(const std::string& normal, const std::string& selected,
                                    void (TitleBar::*target)(cocos2d::Ref*), TitleBar* bar);

    cocos2d::Sprite* logoSprite = nullptr;
    cocos2d::Sprite* topStrip = nullptr;
    cocos2d::Sprite* infoStrip = nullptr;
    CustomButton* rightButton = nullptr;
    CustomButton* backButton = nullptr;
    CustomButton* aboutButton = nullptr;
    CustomButton* settingsHitButton = nullptr;
    CustomButton* aboutHitButton = nullptr;
    cocos2d::MenuItemFont* coinCountItem = nullptr;
    cocos2d::MenuItemFont* bombCountItem = nullptr;
    cocos2d::Sprite* timerIcon = nullptr;
    cocos2d::Label* timerLabel = nullptr;
    cocos2d::Label* coinLabel = nullptr;
    cocos2d::Label* bombLabel = nullptr;
    cocos2d::Label* bombLabelHolder = nullptr;
    cocos2d::MenuItemImage* coinIcon = nullptr;
    cocos2d::MenuItemImage* bombIcon = nullptr;
    CustomButton* bombPlusButton = nullptr;
    CustomButton* coinPlusButton = nullptr;
    CustomButton* bombHitButton = nullptr;
    CustomButton* coinHitButton = nullptr;
    // The double bar listens for inventory reloads for as long as it exists.
    bool m_listensForInventory = false;
};
