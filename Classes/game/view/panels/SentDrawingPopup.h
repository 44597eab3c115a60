#pragma once

#include <functional>
#include <memory>
#include <string>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

namespace cocos2d {
class EventListenerTouchOneByOne;
class FiniteTimeAction;
class Sprite;
}  // namespace cocos2d
class AppWillEnterForegroundEvent;
class DevicePermissionsChangeEvent;
class Popup;

// Shown once the drawing is stored: tells the player it was sent, offers to share it and to save it
// to the photo library, and alone decides where the game goes next (badge, event reward, the next
// game of the player's turn, or the main screen).
class SentDrawingPopup : public cocos2d::Layer, public IMenuCallback {
public:
    static constexpr int kTag = 12;
    static constexpr int kZOrder = 5;

    // Seams for tests, which script the special event's words part. Start-up (AppDelegate::PlugServices)
    // plugs the events manager; empty: no event drawing, no reward.
    struct Links {
        // Whether the special event's words are all drawn with an event drawing still open.
        std::function<bool()> eventWordsCompleted;
        // Closes the event drawing (its id back to -1) and answers the reward for the drawings.
        std::function<int()> takeEventDrawingReward;
        // Pays the event reward and fills the timed-mode results record (result kind 4).
        std::function<void(int reward)> payEventReward;
    };
    static Links& GetLinks();

    static SentDrawingPopup* create();
    ~SentDrawingPopup() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void onStoragePermissionChange(DevicePermissionsChangeEvent* event);
    void onAppForeground(AppWillEnterForegroundEvent* event);
    void StartSocialShare();
    void StartSocialShareOnlyFacebook();
    void StartSocialShareOnlyNative();
    void OnSocialShareHelperCallback(const std::string& result);
    void StartSaveDrawing();
    void OnSaveScreenShotCallback(bool ok, const std::string& path);
    void OnSaveScreenMessageDelayed(float dt);
    void showErrorMessage(std::string key);
    void hideErrorMessage(void* unused);
    void MoveToNextScreen();

    int getOkayRowTag() const { return okayRowTag; }
    int getHeaderTag() const { return headerTag; }
    bool isShareMode() const { return shareMode; }
    cocos2d::Sprite* getShareIcon() const { return shareIcon; }
    cocos2d::Sprite* getSaveIcon() const { return saveIcon; }
    Popup* getPopupBuilder() const { return popup.get(); }

private:
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event) override;
    void buildRows();
    void buildIcons();
    cocos2d::Sprite* makeIcon(const std::string& frame, const std::string& captionKey, float x, float y);
    void onShareIconTapped(const std::string& streak);
    void onSaveIconTapped(const std::string& streak);
    // Scales the icons and the menu together over the zoom time.
    cocos2d::FiniteTimeAction* scaleShownParts(float scale);
    void chooseNextState();

    int okayRowTag = 0;
    int headerTag = 0;
    std::unique_ptr<Popup> popup;
    cocos2d::Sprite* shareIcon = nullptr;
    cocos2d::Sprite* saveIcon = nullptr;
    bool shareMode = false;
    cocos2d::EventListenerTouchOneByOne* touchListener = nullptr;
    // The popup leaves once: a second tap while it zooms out changes nothing.
    bool leaving = false;
    // A share this popup started has not answered yet: a popup that goes first forgets the answer.
    bool shareOut = false;
};
