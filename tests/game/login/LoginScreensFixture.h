#pragma once

#include <string>

#include "2d/Label.h"
#include "LoginFixture.h"
#include "platform/Application.h"
#include "ui/EditBox.h"

class LoginScene;

namespace gametest {

// The application of a test: it opens no web page but notes its address.
class RecordingApplication : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return false; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// The login screen and its popups on the running scene over the loopback server, driven as a player
// drives them: taps on what is shown and text typed into the field under the finger.
class LoginScreensFixture : public LoginFixture {
protected:
    // Cold start up to the login screen, with the configuration's client list and the login-options
    // experiment's variant (-1: no variant received).
    void ReachLoginScreen(const std::string& clientIds = "", int variant = 0);
    LoginScene* Login() const { return ShownLoginScene(); }

    // The label or text link under the root that shows the key's text, when shown.
    cocos2d::Node* ShownText(cocos2d::Node* root, const std::string& key) const {
        return ShownString(root, Text(key));
    }
    cocos2d::Node* ShownString(cocos2d::Node* root, const std::string& text) const;
    cocos2d::ui::EditBox* Field(cocos2d::Node* root, const std::string& hintKey) const;
    // A tap on the middle of the node; then a few frames.
    void Tap(cocos2d::Node* node, int frames = 2);
    void TapText(cocos2d::Node* root, const std::string& key) { Tap(ShownText(root, key)); }
    // Taps the field and types the text into it.
    void Type(cocos2d::Node* root, const std::string& hintKey, const std::string& text);
    // The message dialog or error dialog's button.
    void DismissError();
    cocos2d::Vec2 WindowPoint(cocos2d::Node* node) const;
    // Accounts the server holds for the address: 1 when the password logs in as the stored user.
    bool StoredPasswordLogsIn() const;
};

}  // namespace gametest
