/*
 * Turns the game view's background on as this empty screen is about to appear and off as it
 * leaves.
 */
#include "game/view/screens/BlankScreen.h"

#include "game/view/GameView.h"

AbstractScreen* BlankScreen::create() {
    auto* screen = new BlankScreen();
    screen->init();
    screen->autorelease();
    return screen;
}

void BlankScreen::screenWillAppear() {
    GameView::sharedView()->setBGVisible(true);
}

void BlankScreen::screenWillDisappear() {
    GameView::sharedView()->setBGVisible(false);
}
