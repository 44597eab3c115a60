#pragma once

#include "game/view/screens/AbstractScreen.h"

namespace cocos2d::ui {
class ScrollView;
}

// The language screen: the language list on the scribble background, scrolling.
class LanguageSelectionScene : public AbstractScreen {
public:
    static LanguageSelectionScene* create();
    static AbstractScreen* createScreen() { return create(); }
    bool init() override;
    void backButtonHandler(cocos2d::Ref* sender) override;

private:
    cocos2d::ui::ScrollView* _scrollView = nullptr;
};
