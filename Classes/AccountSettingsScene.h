#pragma once

#include <functional>

#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class Label;
namespace ui {
class ScrollView;
}
}  // namespace cocos2d
class CustomButton;
class ModifyAccountMenu;
class ModifyPasswordMenu;
class EmailUpdateClickedEvent;
class LogoutClickedEvent;
class CloseAccntSettingsMenuEvent;

// The account settings screen: the user name, the login address and the password of the account,
// Save, Cancel and Log out, and the build line. It talks to no server: Save fires the update that the
// login manager sends, Log out asks first and then fires the logout events. A typed password is kept
// only in its fields, which are emptied whenever the screen is shown or left.
class AccountSettingsScene : public AbstractScreen {
public:
    // Services of other parts, plugged in at start-up.
    struct Links {
        // Keeps the social-network id of the player about to log out, for the tracker.
        std::function<void()> keepSocialId;
    };
    static Links& GetLinks();

    static AccountSettingsScene* create();
    static AbstractScreen* createScreen() { return create(); }
    bool init() override;
    void doLayout();
    void screenWillAppear() override;
    void screenDidAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;

    void OnSaveButtonClicked(cocos2d::Ref* sender);
    void OnCancelButtonClicked(cocos2d::Ref* sender);
    void OnLogoutButtonClicked(cocos2d::Ref* sender);
    void callbackfunc(EmailUpdateClickedEvent* event);
    void callbackfunc(LogoutClickedEvent* event);
    void callbackfunc(CloseAccntSettingsMenuEvent* event);

    ModifyAccountMenu* GetAccountSection() const { return _account; }
    ModifyPasswordMenu* GetPasswordSection() const { return _password; }
    CustomButton* GetSaveButton() const { return _save; }
    CustomButton* GetCancelButton() const { return _cancel; }
    CustomButton* GetLogoutButton() const { return _logout; }
    cocos2d::Label* GetBuildLine() const { return _buildLine; }

protected:
    AccountSettingsScene() = default;
    ~AccountSettingsScene() override;

private:
    static bool OffersOptIn();
    void addBackground();
    void addButtons();
    void addScrollView();
    void emptyPasswords();

    ModifyAccountMenu* _account = nullptr;
    ModifyPasswordMenu* _password = nullptr;
    cocos2d::ui::ScrollView* _scrollView = nullptr;
    CustomButton* _save = nullptr;
    CustomButton* _cancel = nullptr;
    CustomButton* _logout = nullptr;
    cocos2d::Node* _optIn = nullptr;
    cocos2d::Label* _buildLine = nullptr;
    bool _registered = false;
};
