#include "Tutorial.h"

#include <gtest/gtest.h>

#include <string>

#include "LoginFixture.h"
#include "UserManager.h"
#include "game/model/UserData.h"

namespace gametest {
namespace {

class TutorialTest : public LoginFixture {
protected:
    // The stores of the player's record the server received that carry the text.
    int RecordStoresWith(const std::string& text) {
        int count = 0;
        for (const auto& call : server->GetReceived()) {
            count += call.target.find("blob/cas") != std::string::npos &&
                     call.body.find(text) != std::string::npos;
        }
        return count;
    }
};

TEST_F(TutorialTest, BeforeLoginNothingIsSeenOrMarked) {
    Tutorial::SetTutorialPopupSeen(4);
    EXPECT_FALSE(Tutorial::HasSeenTutorialPopup(4));
    EXPECT_EQ(UserManager::GetInstance()->GetLocalUserData(), nullptr);
}

// A popup marked seen is saved with the player's record once; any of the asked bits counts as seen.
TEST_F(TutorialTest, APopupMarkedSeenIsStoredOnceAndAnsweredByAnyOfItsBits) {
    Account account = MakeAccount("tutorial@example.test");
    StoreAccount(account);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    server->ClearReceived();

    Tutorial::SetTutorialPopupSeen(8);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RecordStoresWith("\"TutorialSeenMask\":8"), 1);
    EXPECT_TRUE(Tutorial::HasSeenTutorialPopup(4 | 8));
    EXPECT_FALSE(Tutorial::HasSeenTutorialPopup(4));

    Tutorial::SetTutorialPopupSeen(8);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RecordStoresWith("TutorialSeenMask"), 1);
    Tutorial::SetTutorialPopupSeen(4);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RecordStoresWith("\"TutorialSeenMask\":12"), 1);
}

}  // namespace
}  // namespace gametest
