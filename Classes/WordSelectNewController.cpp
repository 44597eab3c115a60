/*
 * Decides which word offer the screen shows and when a new one is drawn. Notifications and direct
 * calls from the screen set the _newOffer flag, and start turns that flag into a seed. The words
 * are filled in by start itself if a screen is known by then, otherwise by setScreen once the
 * screen appears. Leaving with the back button does not touch the flag, so the same seed is used
 * again on return.
 */
#include "WordSelectNewController.h"

#include "GameDataManager.h"
#include "UserManager.h"
#include "WordSelectNewScreen.h"
#include "base/NotificationCenter.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/WordOfferRandom.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace {

constexpr const char* kWordListRefresh = "WordSelectNotification_WordListRefresh";
constexpr const char* kEventWordListRefresh = "WordSelectNotification_EventWordListRefresh";

struct Observation {
    const char* name;
    void (WordSelectNewController::*handler)(cocos2d::Ref*);
};

// The constructor and destructor both walk this table, so a new entry is registered and removed
// alike. onSpecialCategorySelect is not listed because the screen calls it directly.
const Observation kObservations[] = {
    {GameboardNotificationNames::BackButton, &WordSelectNewController::onBackButton},
    {GameboardNotificationNames::SubmitGuess, &WordSelectNewController::onWordSelect},
    {kWordListRefresh, &WordSelectNewController::onWordListRefreshed},
    {kEventWordListRefresh, &WordSelectNewController::onEventWordListRefreshed},
    {GameboardNotificationNames::LocaleChange, &WordSelectNewController::onLocaleChange},
};

cocos2d::__NotificationCenter* notifications() {
    return cocos2d::__NotificationCenter::getInstance();
}

}  // namespace

WordSelectNewController* WordSelectNewController::create() {
    return new WordSelectNewController();
}

// Observing starts with construction, not with start, so handlers also run while the controller is
// inactive. A null sender accepts the notification from anyone.
WordSelectNewController::WordSelectNewController() {
    for (const Observation& observation : kObservations) {
        notifications()->addObserver(this, static_cast<cocos2d::SEL_CallFuncO>(observation.handler), observation.name,
                                     nullptr);
    }
}

// The centre keeps a plain pointer to its observer, so it must be removed before the object is
// gone.
WordSelectNewController::~WordSelectNewController() {
    for (const Observation& observation : kObservations) notifications()->removeObserver(this, observation.name);
}

void WordSelectNewController::start(bool animate) {
    AbstractGameboardController::start(animate);
    // Set before the push, since the screen may call setScreen during it.
    m_active = true;
    ScreenManager::sharedManager()->pushScreen(ScreenID::WORD_SELECT_NEW, animate);
    if (_newOffer) {
        auto* match = Model::sharedModel()->get<MatchData>(Model::MATCH_DATA);
        const uint32_t unique = match != nullptr ? match->getUniqueValueForMatch() : 0;
        WordOfferRandom::SeedFromClock();
        // Unsigned, so the sum may wrap around without harm.
        _offerSeed = unique + static_cast<uint32_t>(WordOfferRandom::Draw());
        _newOffer = false;
    }
    if (m_gameboardModel != nullptr) {
        // Drops the category left from an earlier choice; the screen sets it again when a special
        // category is tapped.
        m_gameboardModel->setCategory("");
        m_gameboardModel->setSelectedWordCategory(-1);
    }
    _populateOnAppear = _screen == nullptr;
    if (_screen != nullptr) _screen->populateWords(_offerSeed);
}

void WordSelectNewController::end() {
    m_active = false;
    // A screen that appears after the end is then stored but not filled.
    _populateOnAppear = false;
    AbstractGameboardController::end();
}

void WordSelectNewController::onBackButton(cocos2d::Ref*) {
    if (!m_active) return;
    GameDataManager::GetInstance()->SetActiveGameID("");
    if (m_gameboardModel != nullptr) m_gameboardModel->setState(GameboardModel::STATE_MAIN, true, false);
}

void WordSelectNewController::onWordSelect(cocos2d::Ref*) {
    _newOffer = true;
}

void WordSelectNewController::onSpecialCategorySelect(cocos2d::Ref*) {
    _newOffer = true;
}

void WordSelectNewController::onWordListRefreshed(cocos2d::Ref*) {
    // Both ways give a seed different from the one replaced. Without a screen, the new seed waits
    // for the next start.
    _offerSeed = _screen != nullptr ? _screen->refreshWordList() : WordSelectNewScreen::DrawRefreshSeed(_offerSeed);
}

void WordSelectNewController::onEventWordListRefreshed(cocos2d::Ref*) {
    if (_screen != nullptr) _screen->showEventWords(true);
}

void WordSelectNewController::onLocaleChange(cocos2d::Ref*) {
    if (auto* words = Model::sharedModel()->get<WordListModel>(Model::WORD_LIST)) words->loadLocaleWordList("");
    UserManager::GetInstance()->OnLocaleChange();
}

void WordSelectNewController::setScreen(WordSelectNewScreen* screen) {
    _screen = screen;
    m_screen = screen;
    if (!_populateOnAppear || screen == nullptr || !m_active) return;
    // Cleared before filling, so one start fills the screen once.
    _populateOnAppear = false;
    screen->populateWords(_offerSeed);
}
