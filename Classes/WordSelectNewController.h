#pragma once

#include <cstdint>

#include "game/model/gameboard/controller/AbstractGameboardController.h"

class WordSelectNewScreen;

// The controller of the word choice that opens a drawing turn. It owns the seed of the word offer and
// keeps it while the player goes back and forth; a submitted guess, a picked word or a tapped special
// category makes the next entry draw a new one. A bought refresh replaces it with the screen's new one.
class WordSelectNewController : public AbstractGameboardController {
public:
    // The caller holds the creation reference (GameboardModel::setController takes it over).
    static WordSelectNewController* create();
    WordSelectNewController();
    ~WordSelectNewController() override;

    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;

    void onWordSelect(cocos2d::Ref* sender);
    void onSpecialCategorySelect(cocos2d::Ref* sender);
    void onWordListRefreshed(cocos2d::Ref* sender);
    void onEventWordListRefreshed(cocos2d::Ref* sender);
    using AbstractGameboardController::onLocaleChange;
    void onLocaleChange(cocos2d::Ref* sender);

    // The word-choice screen stores itself here whenever it is about to appear.
    void setScreen(WordSelectNewScreen* screen);
    WordSelectNewScreen* getScreen() const { return _screen; }
    uint32_t getOfferSeed() const { return _offerSeed; }
    bool needsNewOffer() const { return _newOffer; }

private:
    WordSelectNewScreen* _screen = nullptr;
    uint32_t _offerSeed = 0;
    bool _newOffer = true;
    // A start that found no screen yet (its push waits for a slide to end) fills the screen when it appears.
    bool _populateOnAppear = false;
};
