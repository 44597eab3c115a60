#pragma once

#include <string>

#include "2d/Layer.h"

namespace cocos2d {
class Label;
}

// The login popups and screen of this build are plain stand-ins: each shows the text it was made
// with, so that a player (and a test) can see which one is up. The running scene holds at most one
// login popup: it is added at z-order 5 with tag 10, replacing whatever held that tag.
class LoginStandIn : public cocos2d::Layer {
public:
    static constexpr int kZOrder = 5;
    static constexpr int kTag = 10;

    // Replaces the running scene's child that holds the tag by the layer; nothing without a scene.
    static void ShowOnRunningScene(cocos2d::Layer* layer);
    // The layer that holds the tag on the running scene, or null.
    static cocos2d::Node* OnRunningScene();

    const std::string& GetText() const { return _text; }
    void SetText(const std::string& text);

protected:
    bool initWithText(const std::string& text);

private:
    std::string _text;
    cocos2d::Label* _label = nullptr;
};
