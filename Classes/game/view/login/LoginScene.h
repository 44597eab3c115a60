#pragma once

#include "game/ui/IMenuCallback.h"
#include "game/view/screens/AbstractScreen.h"

namespace cocos2d {
class Label;
class Sprite;
namespace ui {
class Text;
}
}  // namespace cocos2d

class CustomButton;
class MenuPopup;

// The screen a player meets when the game cannot log in silently (screen 21): the social network, an
// e-mail account (create one, or log in), or in one layout a guest account, and the links to the
// terms and the privacy policy. It never talks to the server: it fires the account events and opens
// the account popups; the account back-ends do the rest.
class LoginScene : public AbstractScreen, public IMenuCallback {
public:
    static AbstractScreen* createScreen();
    ~LoginScene() override;
    bool init() override;

    // Whether the login-options experiment applies to this client.
    static bool isClientAllowed();

    void screenWillAppear() override;
    void screenWillDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;
    // The back key: true when it closed an account popup.
    bool HandleBack();
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;
    void hideLoginScene();
    void showLoginScene();

    void onFBLoginButtonClick(cocos2d::Ref* sender);
    void onEmailLoginButtonClick(cocos2d::Ref* sender);
    void onGuestLoginButtonClick(cocos2d::Ref* sender);
    void onLoginNowClick(cocos2d::Ref* sender);
    void onTOSClick(cocos2d::Ref* sender);
    void onPrivacyPolicyClick(cocos2d::Ref* sender);
    // What a tap on the e-mail button does.
    void onEmailButtonTapped();

    int GetLoginVariant() const { return _loginVariant; }
    int GetSocialRowTag() const { return _socialRowTag; }
    MenuPopup* GetChoicePopup() const { return _choices; }
    CustomButton* GetEmailButton() const { return _emailButton; }
    cocos2d::Label* GetHaveAccountLabel() const { return _haveAccount; }
    cocos2d::ui::Text* GetLoginNowLink() const { return _loginNow; }
    bool AreChoicesShown() const;

private:
    void BuildChoices();
    void BuildEmailButton();
    void BuildFooter();
    void BuildHaveAccountLine();
    bool ShowsHaveAccountLine() const { return _defaultLocale && _loginVariant > 1; }

    int _socialRowTag = 0;
    MenuPopup* _choices = nullptr;
    CustomButton* _emailButton = nullptr;
    cocos2d::Label* _haveAccount = nullptr;
    cocos2d::ui::Text* _loginNow = nullptr;
    cocos2d::Sprite* _background = nullptr;
    cocos2d::Label* _startText = nullptr;
    bool _defaultLocale = true;
    int _loginVariant = 0;
    bool _guestLoginPending = false;
};
