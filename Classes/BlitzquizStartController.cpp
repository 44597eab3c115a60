/*
 * Runs the state in which the timed mode's start screen is shown. start() pushes the screen and
 * end() marks the state as left; m_active, set between the two, gates both the back button and the
 * play button. A play tap then does nothing when the main and bonus challenges are both completed,
 * puts up a restriction popup, or loads the mode and switches the gameboard model to it.
 */
#include "BlitzquizStartController.h"

#include <string>

#include "2d/Scene.h"
#include "BlitzquizConstants.h"
#include "BlitzquizManager.h"
#include "ChallengeRestrictionPopup.h"
#include "GameListManager.h"
#include "TitleBar.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/model/GameListState.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

void BlitzquizStartController::start(bool) {
    AbstractGameboardController::start(true);
    m_active = true;
    ScreenManager::sharedManager()->pushScreen(ScreenID::BLITZQUIZ_START, true);
    BlitzquizManager::GetInstance()->ClearNextDrawingBlob();
}

void BlitzquizStartController::end() {
    m_active = false;
    AbstractGameboardController::end();
}

void BlitzquizStartController::onBackButton(cocos2d::Ref*) {
    if (!m_active || m_gameboardModel == nullptr) return;
    m_gameboardModel->setState(GameboardModel::STATE_CHALLENGE_DASHBOARD, true, false);
}

// The games to play first are counted from the same list the restriction is decided on, so the number
// shown is never 0. Only the shown start screen starts a run: a second tap finds the state left.
void BlitzquizStartController::OnContinueClicked() {
    if (!m_active) return;
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    // A completed main challenge skips the entry check: only the bonus challenge can still be
    // played then.
    if (manager->IsCurrentChallengeCompleted()) {
        if (manager->IsCurrentBonusChallengeCompleted()) return;
    } else if (manager->IsEntryRequirementsFailed()) {
        const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
        const int waiting = list != nullptr ? list->CountYourTurnGames() : 0;
        // With 7 games waiting and active_games at 5, popup and tracker both get "2".
        const std::string pending =
            std::to_string(waiting - manager->GetChallengeEntryRestriction().active_games);
        cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
        if (ChallengeRestrictionPopup* popup = ChallengeRestrictionPopup::create(pending); popup && scene) {
            // A node already under this tag goes first, so repeated taps replace the popup instead
            // of stacking it.
            scene->removeChildByTag(TitleBar::kMenuTag);
            scene->addChild(popup, TitleBar::kMenuZOrder, TitleBar::kMenuTag);
        }
        XTracker::GetTracker()->LogCount(manager->GetCounterName(),
                                         manager->GetCurrentChallengeLeaderboardId().c_str(), "draw_popup",
                                         pending.c_str());
        return;
    }
    manager->SetAndLoadBlitzquizMode();
    if (m_gameboardModel != nullptr) m_gameboardModel->setState(GameboardModel::STATE_BLITZQUIZ, true, true);
}
