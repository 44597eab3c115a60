/*
 * Passes both calls on to the local user's record, and takes a missing record as nothing seen and
 * nothing to mark.
 */
#include "Tutorial.h"

#include "UserManager.h"
#include "game/model/UserData.h"

bool Tutorial::HasSeenTutorialPopup(unsigned mask) {
    const UserData* local = UserManager::GetInstance()->GetLocalUserData();
    return local != nullptr && local->HasSeenTutorialPopup(mask);
}

void Tutorial::SetTutorialPopupSeen(unsigned mask) {
    if (UserData* local = UserManager::GetInstance()->GetLocalUserData()) local->SetTutorialPopupSeen(mask);
}
