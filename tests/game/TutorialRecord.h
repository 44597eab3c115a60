#pragma once

#include <map>
#include <string>

#include "GameSettings.h"
#include "ServerBlob.h"
#include "Tutorial.h"
#include "UserManager.h"
#include "game/model/UserData.h"

namespace gametest {

// The local player's user record as a login leaves it, holding the tutorial popups he has seen. Stores
// of the record that mark a popup seen are counted, not sent: the screens under test have no server.
class TutorialRecord {
public:
    // The player when the screen under test has none.
    static constexpr unsigned long long kPlayer = 77;

    // For the local player the screen set up, else for kPlayer.
    void Install(unsigned seenMask = 0) {
        const unsigned long long local = GameSettings::GetMobileUserID();
        const unsigned long long player = local != 0 ? local : kPlayer;
        if (UserManager::GetInstance()->GetUserData(player) == nullptr) {
            // Read as another player's record: the local player's would be stored at once.
            GameSettings::SetMobileUserID(0);
            ServerBlob blob("login", "");
            blob.SetData("{\"users\":{\"" + std::to_string(player) + "\":{\"UserName\":\"tutee\"}}}");
            UserManager::GetInstance()->LoadUserDataFromLoginResponse(&blob);
            registered = true;
        }
        GameSettings::SetMobileUserID(player);
        UserData::GetLinks().saveLocalUser = [this] {
            const unsigned mask = SeenMask();
            stores += mask != storedMask ? 1 : 0;
            for (int bit = 0; bit < 32; ++bit) {
                const unsigned flag = 1u << bit;
                if ((mask & flag) != 0 && (storedMask & flag) == 0) ++storesOf[flag];
            }
            storedMask = mask;
        };
        See(seenMask);
    }
    void Remove() {
        UserData::GetLinks().saveLocalUser = nullptr;
        GameSettings::SetMobileUserID(0);
        if (registered) UserManager::GetInstance()->Reset();
        registered = false;
    }
    // A popup seen in an earlier session: in the record, no store now.
    void See(unsigned mask) {
        Tutorial::SetTutorialPopupSeen(mask);
        stores = 0;
        storesOf.clear();
        storedMask = SeenMask();
    }
    static unsigned SeenMask() {
        unsigned mask = 0;
        for (int bit = 0; bit < 32; ++bit) mask |= Seen(1u << bit) ? 1u << bit : 0u;
        return mask;
    }
    static bool Seen(unsigned mask) { return Tutorial::HasSeenTutorialPopup(mask); }

    // Stores of the record that marked a popup seen (other changes of the record are not counted).
    int stores = 0;
    // The same by popup bit.
    std::map<unsigned, int> storesOf;

private:
    bool registered = false;
    unsigned storedMask = 0;
};

}  // namespace gametest
