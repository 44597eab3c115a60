// What the login flow reports to the tracker on a first run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EmailCreateEvent.h"
#include "EventManager.h"
#include "GameSettings.h"
#include "LoginFixture.h"
#include "PreLoginExperimentVariantEvent.h"
#include "XTracker.h"

namespace gametest {
namespace {

using LoginTrackingTest = LoginFixture;

// The position of the first call whose JSON holds all the parts, or -1.
int Find(const std::deque<std::string>& calls, const std::vector<std::string>& parts) {
    // The parts may stand in any order within a call, but all must be in the same one. An empty
    // list of parts would match the first call.
    for (size_t i = 0; i < calls.size(); ++i) {
        if (std::all_of(parts.begin(), parts.end(),
                        [&](const std::string& part) { return calls[i].find(part) != std::string::npos; })) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST_F(LoginTrackingTest, AFirstRunReportsTheInstallTheVisitAndTheAccount) {
    // Set before start-up and too large for 32 bits, where it would shrink to 2820130825; the full
    // digits are looked for in the mapping below.
    GameSettings::SetXID(20000000009ULL);
    ColdStart();
    PreLoginExperimentVariantEvent experiments;
    EventManager::GetInstance()->FireEvent(&experiments);
    ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    // Reaching the login screen must not use up the first run; the flag is expected to fall only
    // once the account is in.
    ASSERT_TRUE(GameSettings::IsFirstRun());
    XTracker::GetTracker()->ClearLoggedCounts();
    EmailCreateEvent create(std::string("first@example.test"), std::string("First"));
    EventManager::GetInstance()->FireEvent(&create);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    // Leaves a few frames for reports made just after the state changes.
    PumpFrames(5);

    const auto& calls = XTracker::GetTracker()->GetLoggedCalls();
    const int installCount = Find(calls, {"\"counter\":\"yon_instl\"", "\"class\":\""});
    const int install = Find(calls, {"Track.logInstall", "\"channel\":\"itunes\""});
    const int visit = Find(calls, {"Track.logVisit", "\"isActive\":true"});
    // Anchors the order checks: Find gives -1 for a missing call, and an install at 0 would pass
    // as later than that. With this at 0 or above, both following comparisons also prove their
    // calls exist.
    EXPECT_GE(installCount, 0);
    EXPECT_GT(install, installCount);
    EXPECT_GT(visit, install);
    EXPECT_GE(Find(calls, {"Track.logAssociate", "\"attribute\":\"snuid_device_mapping\"",
                           "\"value3\":\"20000000009\""}),
              0);
    EXPECT_GE(Find(calls, {"Track.logAssociate", "\"attribute\":\"uid_mappings\""}), 0);
    EXPECT_FALSE(GameSettings::IsFirstRun());
}

}  // namespace
}  // namespace gametest
