// Temporary stand-in while the board base is not merged.
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"

GameboardGuessingScreen::Links& GameboardGuessingScreen::GetLinks() {
    static Links links;
    return links;
}
GameboardGuessingScreen* GameboardGuessingScreen::create() { return nullptr; }
GameboardGuessingScreen::~GameboardGuessingScreen() = default;
bool GameboardGuessingScreen::init() { return true; }
void GameboardGuessingScreen::screenWillAppear() {}
void GameboardGuessingScreen::screenDidAppear() {}
void GameboardGuessingScreen::screenWillDisappear() {}
void GameboardGuessingScreen::screenDidDisappear() {}
void GameboardGuessingScreen::backButtonHandler(cocos2d::Ref*) {}
void GameboardGuessingScreen::showSuccess() {}
void GameboardGuessingScreen::showFail() {}
void GameboardGuessingScreen::OnTapToStart() {}
void GameboardGuessingScreen::drawingComplete(bool) {}
GuessingControls* GameboardGuessingScreen::getGuessingControls() { return nullptr; }
void GameboardGuessingScreen::showCorrectGuess() {}
void GameboardGuessingScreen::showIncorrectGuess() {}
void GameboardGuessingScreen::showBuyBombPopup() {}
void GameboardGuessingScreen::showGiveUpPopup() {}
void GameboardGuessingScreen::showGuessLaterPopup() {}
void GameboardGuessingScreen::enableRecallButton(bool) {}
void GameboardGuessingScreen::setInteractionsEnable(bool) {}
void GameboardGuessingScreen::revealPurchasedLetter() {}
void GameboardGuessingScreen::onLocalGuessingCommand(GuessingCommand*) {}
void GameboardGuessingScreen::OnPopupClosed(void*) {}
